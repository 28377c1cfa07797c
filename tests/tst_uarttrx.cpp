// The serial transceiver on a pseudo-terminal pair: its one device, the settings record, opening
// and closing, sends with their wait, replies matched across chunks, debug logging and bytes
// outside ASCII.
#include "PtyPair.h"
#include "RecordingLogPane.h"
#include "support/uPublic.h"
#include "trx/uUartTrx.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

TrOpenCom Settings(const QString &AsPort, quint32 ABaud = 115200, TFcType AFc = ftNone)
{
    TrOpenCom param;
    param.sComName = AsPort.toLocal8Bit();
    param.BaudRate = ABaud;
    param.FcType = AFc;
    return param;
}

// A query order for AsWord with ACount parameters.
TQueryOrder *AddQuery(TDevice *ADev, const QString &AsWord, int ACount)
{
    TQueryOrder *order = ADev->Orders()->AddQuery(AsWord);
    for (int i = 0; i < ACount; ++i)
        order->Params()->Add();
    order->SetExpand(true);
    return order;
}

} // namespace

class TstUartTrx : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { gbDebug = false; }
    void oneSelectedDeviceAndInertOperations();
    void settingsRecord_data();
    void settingsRecord();
    void openAndCloseThroughSetIsActive();
    void sendsGoOutOnceAndWait();
    void repliesAreHandledDuringTheWait();
    void replyCutInTwoChunksIsStillMatched();
    void unfinishedLineIsJudgedAfterWait();
    void unfinishedLineIsCapped();
    void closedPortFailsWithoutWaiting();
    void debugModeChosenAtWriterCreation();
    void bytesOutsideAsciiSurvive();
    void farEndClosingReportsInactive();
};

void TstUartTrx::oneSelectedDeviceAndInertOperations()
{
    TUartTrx trx;
    ISend &send = trx;
    QCOMPARE(send.GetDevices()->Count(), 1);
    TDevice *dev = send.GetCurrentDev();
    QVERIFY(dev);
    QVERIFY(dev->DbChecked());
    QCOMPARE(send.GetDevices()->GetItem(0), dev);
    QCOMPARE(send.GetDevsRowCaption(), QStringLiteral("下列参数修改后,需重启才能生效。"));

    int newDevs = 0;
    int canReports = 0;
    send.RegisterOnNewDev([&](TDevice *) { ++newDevs; });
    send.RegisterOnCanStatus([&](TDevice *, quint8, quint32) { ++canReports; });
    TDevices other;
    TDevice *stranger = other.Add();
    send.SetCurrentDev(stranger);
    send.Search();
    QCOMPARE(send.GetCurrentDev(), dev);
    QCOMPARE(send.GetDevices()->Count(), 1);
    QVERIFY(!send.GetIsActive());

    // An emptied registry gets its device back.
    send.GetDevices()->Clear();
    TDevice *again = send.GetCurrentDev();
    QVERIFY(again && again->DbChecked());
    QCOMPARE(send.GetDevices()->Count(), 1);
    QCOMPARE(newDevs + canReports, 0);
}

void TstUartTrx::settingsRecord_data()
{
    QTest::addColumn<int>("fc");
    QTest::addColumn<bool>("cts");
    QTest::addColumn<int>("rts");
    QTest::newRow("ftNone") << int(ftNone) << false << int(TRtsControl::RtsDisable);
    QTest::newRow("ftRtcCts") << int(ftRtcCts) << true << int(TRtsControl::RtsEnable);
    // XON/XOFF is offered but runs without any flow control.
    QTest::newRow("ftXonXoff") << int(ftXonXoff) << false << int(TRtsControl::RtsDisable);
}

void TstUartTrx::settingsRecord()
{
    QFETCH(int, fc);
    QFETCH(bool, cts);
    QFETCH(int, rts);
    TUartTrx trx;
    TCommCtrl *comm = trx.Comm();
    // Start from the opposite flow settings so that every change shows.
    comm->SetOutx_CtsFlow(!cts);
    comm->SetRtsControl(TRtsControl::RtsHandshake);

    TrOpenCom param = Settings(QStringLiteral("ttyS7"), 4800, TFcType(fc));
    param.Parity = TParity::Mark;
    param.ByteSize = TByteSize::_7;
    param.StopBits = TStopBits::_2;
    param.iReadIntervalTimeout = 33;
    trx.SetTrxParam(param);
    QCOMPARE(comm->CommName(), QStringLiteral("ttyS7"));
    QCOMPARE(comm->BaudRate(), 4800u);
    QCOMPARE(comm->Parity(), TParity::Mark);
    QCOMPARE(comm->ByteSize(), TByteSize::_7);
    QCOMPARE(comm->StopBits(), TStopBits::_2);
    QCOMPARE(comm->ReadIntervalTimeout(), 33);
    QCOMPARE(comm->Outx_CtsFlow(), cts);
    QCOMPARE(int(comm->RtsControl()), rts);
    QVERIFY(!comm->Outx_XonXoffFlow());
    QVERIFY(!comm->Inx_XonXoffFlow());

    // No record, or a record of another transport, changes nothing.
    trx.SetTrxParam(std::any());
    trx.SetTrxParam(std::any(42));
    QCOMPARE(comm->CommName(), QStringLiteral("ttyS7"));
    QCOMPARE(comm->BaudRate(), 4800u);
    QCOMPARE(comm->ReadIntervalTimeout(), 33);
}

void TstUartTrx::openAndCloseThroughSetIsActive()
{
    NEED_PTY(pty);
    TRecordingLogPane pane;
    TUartTrx trx;
    trx.CreatLogCtrl(&pane);

    // Closing a closed port succeeds and logs the closed line.
    trx.SetTrxParam(Settings(pty.SlavePath()));
    QVERIFY(trx.SetIsActive(false));
    QCOMPARE(pane.View().MessageTexts().value(0), "Serial port " + pty.SlavePath() + " closed");

    QVERIFY(trx.SetIsActive(true));
    QVERIFY(trx.GetIsActive());
    QCOMPARE(pane.View().MessageTexts().value(1), pty.SlavePath() + " (115200,None,_8,_1,20) Opend ");
    QVERIFY(trx.SetIsActive(false));
    QVERIFY(!trx.GetIsActive());

    trx.SetTrxParam(Settings(QStringLiteral("/dev/vireo-no-such-port")));
    QVERIFY(!trx.SetIsActive(true));
    QVERIFY(!trx.GetIsActive());
    QVERIFY(pane.View().MessageTexts().contains(QStringLiteral("/dev/vireo-no-such-port Open Failure ")));
}

void TstUartTrx::sendsGoOutOnceAndWait()
{
    NEED_PTY(pty);
    TUartTrx trx;
    trx.SetTrxParam(Settings(pty.SlavePath()));
    QVERIFY(trx.SetIsActive(true));

    QElapsedTimer clock;
    clock.start();
    QVERIFY(trx.SendStrToDevs(QStringLiteral("AT+VER\r")));
    QVERIFY2(clock.elapsed() >= TUartTrx::SendWaitMs - 10, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received(), QByteArray("AT+VER\r"), 5000);
    pty.Take();

    // Without a device (the configuration-state handshake) the text still goes out.
    QVERIFY(trx.SendStrToDev(nullptr, QStringLiteral("+++")));
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received(), QByteArray("+++"), 5000);
}

void TstUartTrx::repliesAreHandledDuringTheWait()
{
    NEED_PTY(pty);
    TUartTrx trx;
    trx.SetTrxParam(Settings(pty.SlavePath()));
    QVERIFY(trx.SetIsActive(true));
    TDevice *dev = trx.GetCurrentDev();
    TQueryOrder *ver = AddQuery(dev, QStringLiteral("VER"), 1);
    QList<TQueryOrder *> raised;
    trx.RegisterOnRcvQuery([&](TDevice *ADev, TQueryOrder *AOrder) {
        QCOMPARE(ADev, dev);
        raised << AOrder;
    });
    // The module's answer is already on its way when the command goes out.
    QVERIFY(pty.Write("AT+VER\r\n+OK=V2.1.7\r\n"));
    QVERIFY(trx.SendOrderToDev(dev, ver));
    QCOMPARE(raised, QList<TQueryOrder *> {ver});
    QCOMPARE(ver->OrderStatus(), osSuccess);
    QCOMPARE(ver->Params()->GetItem(0)->sParamQueried(), QStringLiteral("V2.1.7"));
}

void TstUartTrx::replyCutInTwoChunksIsStillMatched()
{
    NEED_PTY(pty);
    TRecordingLogPane pane;
    TUartTrx trx;
    trx.CreatLogCtrl(&pane);
    trx.SetTrxParam(Settings(pty.SlavePath(), 9600));
    QVERIFY(trx.SetIsActive(true));
    QCOMPARE(trx.Comm()->ReadIntervalTimeout(), 148);
    TDevice *dev = trx.GetCurrentDev();
    TQueryOrder *baud = AddQuery(dev, QStringLiteral("BAUD"), 1);
    TSaveOrder *save = dev->Orders()->AddSave(QStringLiteral("NAME"), QStringLiteral("LAB"));
    int queries = 0;
    int saves = 0;
    trx.RegisterOnRcvQuery([&](TDevice *, TQueryOrder *AOrder) { queries += AOrder == baud; });
    trx.RegisterOnRcvSave([&](TDevice *, TSaveOrder *AOrder) { saves += AOrder == save; });

    QVERIFY(pty.Write("AT+BAUD\r\n+OK=96"));
    QTRY_COMPARE_WITH_TIMEOUT(pane.View().MessageTexts().filter("+OK=96").size(), 1, 5000);
    QCOMPARE(queries, 0);
    QVERIFY(pty.Write("00\r\nAT+NAME=LAB\r\n+OK\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(queries, 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(saves, 1, 5000);
    QCOMPARE(baud->OrderStatus(), osSuccess);
    QCOMPARE(baud->Params()->GetItem(0)->sParamQueried(), QStringLiteral("9600"));
    QCOMPARE(save->OrderStatus(), osSuccess);
}

void TstUartTrx::unfinishedLineIsJudgedAfterWait()
{
    NEED_PTY(pty);
    TUartTrx trx;
    trx.SetTrxParam(Settings(pty.SlavePath()));
    QVERIFY(trx.SetIsActive(true));
    TQueryOrder *ver = AddQuery(trx.GetCurrentDev(), QStringLiteral("VER"), 1);
    QElapsedTimer clock;
    clock.start();
    // A module that never ends its last line still has it judged, only later.
    QVERIFY(pty.Write("AT+VER\r\n+OK=V2"));
    QTRY_COMPARE_WITH_TIMEOUT(ver->OrderStatus(), osSuccess, 5000);
    QVERIFY(clock.elapsed() >= TUartTrx::LineRestWaitMs);
    QCOMPARE(ver->Params()->GetItem(0)->sParamQueried(), QStringLiteral("V2"));
}

// A device that sends no line end cannot grow the unfinished line without bound: beyond the cap
// its bytes are dropped with one warning per line, and replies after the line end still match.
void TstUartTrx::unfinishedLineIsCapped()
{
    NEED_PTY(pty);
    TRecordingLogPane pane;
    TUartTrx trx;
    trx.CreatLogCtrl(&pane);
    trx.SetTrxParam(Settings(pty.SlavePath()));
    QVERIFY(trx.SetIsActive(true));
    TQueryOrder *ver = AddQuery(trx.GetCurrentDev(), QStringLiteral("VER"), 1);
    auto warnings = [&] {
        int n = 0;
        for (const QString &text : pane.View().MessageTexts())
            n += text.contains(QStringLiteral("仍没有行尾")) ? 1 : 0;
        return n;
    };
    for (int round = 1; round <= 2; ++round) {
        for (int i = 0; i < 50; ++i) {
            QVERIFY(pty.Write(QByteArray(4096, 'x')));
            QTest::qWait(2); // the port reads on this thread
        }
        QTRY_COMPARE_WITH_TIMEOUT(trx.LineRestSize(), qsizetype(TUartTrx::MaxLineRest), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(warnings(), round, 5000);
        QVERIFY(pty.Write("\r\nAT+VER\r\n+OK=V" + QByteArray::number(round) + "\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(ver->Params()->GetItem(0)->sParamQueried(), QStringLiteral("V%1").arg(round), 5000);
        QCOMPARE(ver->OrderStatus(), osSuccess);
        QCOMPARE(trx.LineRestSize(), qsizetype(0));
    }
}

void TstUartTrx::closedPortFailsWithoutWaiting()
{
    TRecordingLogPane pane;
    TUartTrx trx;
    trx.CreatLogCtrl(&pane);
    TDevice *dev = trx.GetCurrentDev();
    TQueryOrder *a = AddQuery(dev, QStringLiteral("VER"), 1);
    AddQuery(dev, QStringLiteral("MAC"), 1);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(!trx.SendStrToDev(dev, QStringLiteral("AT+VER\r")));
    QVERIFY2(clock.elapsed() < TUartTrx::SendWaitMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(pane.View().MessageTexts().value(0), QStringLiteral("Send failure !"));

    trx.SendOrdersToDev(dev, dev->Orders(), 1, 0);
    QCOMPARE(a->OrderStatus(), osWaitResult);
}

void TstUartTrx::debugModeChosenAtWriterCreation()
{
    NEED_PTY(pty);
    TRecordingLogPane pane;
    gbDebug = true;
    TUartTrx trx;
    TRichEditCtrl *log = trx.CreatLogCtrl(&pane);
    QCOMPARE(log->DataHexAscType(), haUnknow);
    gbDebug = false;
    QCOMPARE(log->DataHexAscType(), haUnknow);

    trx.SetTrxParam(Settings(pty.SlavePath()));
    QVERIFY(trx.SetIsActive(true));
    const int before = int(pane.View().MessageTexts().size());
    QVERIFY(trx.SendStrToDevs(QStringLiteral("AT\r")));
    QVERIFY(pty.Write("OK"));
    QTRY_COMPARE_WITH_TIMEOUT(int(pane.View().MessageTexts().size()), before + 4, 5000);
    QCOMPARE(pane.View().MessageTexts().mid(before, 4),
             (QStringList {"41 54 0D ", "AT\n", "4F 4B ", "OK"}));

    TRecordingLogPane pane2;
    TUartTrx later;
    QCOMPARE(later.CreatLogCtrl(&pane2)->DataHexAscType(), haAsc);
}

void TstUartTrx::bytesOutsideAsciiSurvive()
{
    NEED_PTY(pty);
    TUartTrx trx;
    trx.SetTrxParam(Settings(pty.SlavePath()));
    QVERIFY(trx.SetIsActive(true));
    TDevice *dev = trx.GetCurrentDev();
    // A character beyond one byte is refused before anything is sent.
    QVERIFY(!trx.SendStrToDev(dev, QStringLiteral("AT+NAME=Caf\u00e9\u4e2d\r")));
    // One byte per character: U+00E9 is byte E9.
    QVERIFY(trx.SendStrToDev(dev, QStringLiteral("AT+NAME=Caf\u00e9\r")));
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received(), QByteArray("AT+NAME=Caf\xE9\r"), 5000);

    TQueryOrder *name = AddQuery(dev, QStringLiteral("NAME"), 1);
    QVERIFY(pty.Write("AT+NAME\r\n+OK=Caf\xE9\xFF\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(name->OrderStatus(), osSuccess, 5000);
    QCOMPARE(name->Params()->GetItem(0)->sParamQueried(), QStringLiteral("Caf\u00e9\u00ff"));
}

void TstUartTrx::farEndClosingReportsInactive()
{
    NEED_PTY(pty);
    TUartTrx trx;
    trx.SetTrxParam(Settings(pty.SlavePath()));
    QVERIFY(trx.SetIsActive(true));
    pty.HangUp();
    QTRY_VERIFY_WITH_TIMEOUT(!trx.GetIsActive(), 5000);
    QVERIFY(!trx.SendStrToDevs(QStringLiteral("AT\r")));
    QVERIFY(trx.SetIsActive(false));
}

QTEST_GUILESS_MAIN(TstUartTrx)
#include "tst_uarttrx.moc"
