// The serial port controller on a pseudo-terminal pair: its log lines (open, failure, close,
// sent and received data in each data form, send failures, a port that goes away) and the
// received chunks it passes on.
#include "PtyPair.h"
#include "RecordingLogPane.h"
#include "trx/uCommCtrl.h"

#include <QtTest>

namespace {

struct TRcvLog
{
    QList<QByteArray> Chunks;
    QObject *Sender = nullptr;
    TReceiveDataEvent Handler()
    {
        return [this](QObject *ASender, const char *ABuf, quint16 ALen) {
            Sender = ASender;
            Chunks.append(QByteArray(ABuf, ALen));
        };
    }
};

} // namespace

class TstCommCtrl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openAndCloseLogLines();
    void missingPortLogsFailure();
    void sendFailures();
    void dataForms_data();
    void dataForms();
    void replyCutByPauseReachesOwnerInTwoChunks();
    void farEndClosingWhileOpen();
    void longTextGoesInParts();
    void newLogWriterReplacesOld();
};

void TstCommCtrl::openAndCloseLogLines()
{
    NEED_PTY(pty);
    TRecordingLogPane pane;
    TCommCtrl comm;
    TRichEditCtrl *log = comm.CreatLogCtrl(&pane);
    QVERIFY(log);
    QCOMPARE(comm.LogCtrl(), log);
    QCOMPARE(log->DataHexAscType(), haAsc);
    QCOMPARE(log->MsgFontSize(), 12);
    QVERIFY(log->HeadFilter() == (TsetHeadType {htLineType, htWhois, htTime}));

    comm.SetCommName(pty.SlavePath());
    comm.SetBaudRate(115200);
    QVERIFY(comm.Open());
    QVERIFY(comm.OpenStatus());
    QCOMPARE(log->Whois(), pty.SlavePath());
    QCOMPARE(pane.View().MessageTexts(), QStringList {pty.SlavePath() + " (115200,None,_8,_1,20) Opend "});
    QVERIFY2(pane.View().HeadTexts().value(0).startsWith(">[Success][" + pty.SlavePath() + "]["), qPrintable(pane.View().HeadTexts().value(0)));

    // Opening an open port reopens it with the current settings and the read interval of
    // the baud rate.
    comm.SetBaudRate(9600);
    comm.SetParity(TParity::Odd);
    QVERIFY(comm.Open());
    QCOMPARE(pane.View().MessageTexts().value(1), pty.SlavePath() + " (9600,Odd,_8,_1,148) Opend ");

    QVERIFY(comm.Close());
    QVERIFY(!comm.OpenStatus());
    QCOMPARE(pane.View().MessageTexts().value(2), "Serial port " + pty.SlavePath() + " closed");
    QVERIFY(pane.View().HeadTexts().value(2).startsWith(">[Success][" + pty.SlavePath() + "]["));
    QCOMPARE(log->Whois(), QString());

    // Closing a closed port still reports and logs.
    QVERIFY(comm.Close());
    QCOMPARE(pane.View().MessageTexts().value(3), "Serial port " + pty.SlavePath() + " closed");
    QVERIFY(pane.View().HeadTexts().value(3).startsWith(">[Success]["));
    QVERIFY(!pane.View().HeadTexts().value(3).contains(pty.SlavePath()));
}

void TstCommCtrl::missingPortLogsFailure()
{
    TRecordingLogPane pane;
    TCommCtrl comm;
    TRichEditCtrl *log = comm.CreatLogCtrl(&pane);
    log->SetWhois(QStringLiteral("stale"));
    comm.SetCommName(QStringLiteral("/dev/vireo-no-such-port"));
    QVERIFY(!comm.Open());
    QVERIFY(!comm.OpenStatus());
    QCOMPARE(log->Whois(), QString());
    const QStringList msgs = pane.View().MessageTexts();
    QCOMPARE(msgs.value(0), QStringLiteral("/dev/vireo-no-such-port Open Failure "));
    QVERIFY(pane.View().HeadTexts().value(0).startsWith(">[Warn]["));
    QVERIFY(!pane.View().HeadTexts().value(0).contains("stale"));
    // the system's reason follows as a hint
    QCOMPARE(msgs.size(), 2);
    QVERIFY(!msgs.at(1).isEmpty());

    // Without a writer nothing is logged and nothing breaks.
    TCommCtrl quiet;
    quiet.SetCommName(QStringLiteral("/dev/vireo-no-such-port"));
    QVERIFY(!quiet.Open());
    QVERIFY(!quiet.SendStr("AT\r"));
}

void TstCommCtrl::sendFailures()
{
    NEED_PTY(pty);
    TRecordingLogPane pane;
    TCommCtrl comm;
    comm.CreatLogCtrl(&pane);
    comm.SetCommName(pty.SlavePath());

    // closed port
    QVERIFY(!comm.SendStr("AT+VER\r"));
    QCOMPARE(pane.View().MessageTexts(), QStringList {"Send failure !"});
    QVERIFY(pane.View().HeadTexts().value(0).startsWith(">[Warn]["));

    QVERIFY(comm.Open());
    // nothing to send
    QVERIFY(!comm.SendPbuf("AT", 0));
    QVERIFY(!comm.SendStr(QByteArray()));
    QCOMPARE(pane.View().MessageTexts().count("Send failure !"), 3);
    QTest::qWait(50);
    QCOMPARE(pty.Received(), QByteArray());

    QVERIFY(comm.SendStr("AT+VER\r"));
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received(), QByteArray("AT+VER\r"), 5000);
    QVERIFY(pane.View().MessageTexts().last().startsWith("AT+VER"));
    QVERIFY(pane.View().HeadTexts().last().startsWith(">[Tx ->][" + pty.SlavePath() + "]["));
}

void TstCommCtrl::dataForms_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QStringList>("txLines");
    QTest::addColumn<QStringList>("rxLines");
    // Latin-1 both ways: byte E9 is shown as U+00E9.
    const QString rxText = QStringLiteral("+OK=Caf\u00e9");
    QTest::newRow("haHex") << int(haHex) << QStringList {"41 54 0D "} << QStringList {"2B 4F 4B 3D 43 61 66 E9 "};
    QTest::newRow("haAsc") << int(haAsc) << QStringList {"AT"} << QStringList {rxText};
    QTest::newRow("haUnknow, hex first") << int(haUnknow) << QStringList {"41 54 0D ", "AT"}
                                         << QStringList {"2B 4F 4B 3D 43 61 66 E9 ", rxText};
}

void TstCommCtrl::dataForms()
{
    QFETCH(int, form);
    QFETCH(QStringList, txLines);
    QFETCH(QStringList, rxLines);
    NEED_PTY(pty);
    TRecordingLogPane pane;
    TCommCtrl comm;
    comm.CreatLogCtrl(&pane)->SetDataHexAscType(THexAscType(form));
    comm.SetCommName(pty.SlavePath());
    comm.SetBaudRate(115200);
    QVERIFY(comm.Open());
    const int before = int(pane.View().MessageTexts().size());

    QVERIFY(comm.SendStr("AT\r"));
    QVERIFY(pty.Write("+OK=Caf\xE9"));
    QTRY_COMPARE_WITH_TIMEOUT(int(pane.View().MessageTexts().size()), before + int(txLines.size() + rxLines.size()), 5000);
    const QStringList msgs = pane.View().MessageTexts().mid(before);
    const QStringList heads = pane.View().HeadTexts().mid(before);
    for (int i = 0; i < txLines.size(); ++i) {
        QCOMPARE(msgs.at(i).trimmed(), txLines.at(i).trimmed());
        QVERIFY(heads.at(i).startsWith(">[Tx ->]"));
    }
    for (int i = 0; i < rxLines.size(); ++i) {
        QCOMPARE(msgs.at(txLines.size() + i), rxLines.at(i));
        QVERIFY(heads.at(txLines.size() + i).startsWith(">[Rx <-]"));
    }
}

void TstCommCtrl::replyCutByPauseReachesOwnerInTwoChunks()
{
    NEED_PTY(pty);
    TCommCtrl comm;
    TRcvLog rcv;
    comm.SetOnMyRcvData(rcv.Handler());
    comm.SetCommName(pty.SlavePath());
    comm.SetBaudRate(9600);
    QVERIFY(comm.Open());
    QCOMPARE(comm.ReadIntervalTimeout(), 148);

    QVERIFY(pty.Write("AT+UART\r\n+OK=96"));
    QTRY_COMPARE_WITH_TIMEOUT(rcv.Chunks.size(), 1, 5000);
    QVERIFY(pty.Write("00,8,1,NONE,NFC\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(rcv.Chunks.size(), 2, 5000);
    QCOMPARE(rcv.Chunks.at(0), QByteArray("AT+UART\r\n+OK=96"));
    QCOMPARE(rcv.Chunks.at(1), QByteArray("00,8,1,NONE,NFC\r\n"));
    QCOMPARE(rcv.Sender, &comm);
}

void TstCommCtrl::farEndClosingWhileOpen()
{
    NEED_PTY(pty);
    TRecordingLogPane pane;
    TCommCtrl comm;
    TRichEditCtrl *log = comm.CreatLogCtrl(&pane);
    comm.SetCommName(pty.SlavePath());
    QVERIFY(comm.Open());
    pty.HangUp();
    QTRY_VERIFY_WITH_TIMEOUT(!comm.OpenStatus(), 5000);
    QVERIFY(pane.View().Contains("lost"));
    QCOMPARE(log->Whois(), QString());
    QVERIFY(!comm.SendStr("AT\r"));
    QCOMPARE(pane.View().MessageTexts().last(), QStringLiteral("Send failure !"));
    QVERIFY(comm.Close());
}

void TstCommCtrl::longTextGoesInParts()
{
    NEED_PTY(pty);
    TCommCtrl comm;
    comm.SetCommName(pty.SlavePath());
    QVERIFY(comm.Open());
    QByteArray text(70000, 'x');
    text[0] = 'A';
    text[69999] = 'Z';
    QVERIFY(comm.SendStr(text));
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received().size(), text.size(), 10000);
    QCOMPARE(pty.Received(), text);
}

void TstCommCtrl::newLogWriterReplacesOld()
{
    TRecordingLogPane pane;
    TCommCtrl comm;
    QPointer<TRichEditCtrl> first = comm.CreatLogCtrl(&pane);
    TRichEditCtrl *second = comm.CreatLogCtrl(&pane);
    QVERIFY(first.isNull());
    QCOMPARE(comm.LogCtrl(), second);
    // A writer freed by its pane is no longer used.
    {
        TRecordingLogPane shortLived;
        comm.CreatLogCtrl(&shortLived);
    }
    QCOMPARE(comm.LogCtrl(), nullptr);
    QVERIFY(!comm.SendStr("AT\r"));
}

QTEST_GUILESS_MAIN(TstCommCtrl)
#include "tst_commctrl.moc"
