// Sorting of received datagrams by the network transceiver, without sockets: search
// answers from unknown paths, CAN status reports and AT reply text from known devices.
#include "RecordingLogPane.h"
#include "trx/uUdpTrx.h"

#include <QtTest>

namespace {

TrSocketBinding Path(const char *APeer, quint16 APeerPort, int AiIndex = 0)
{
    return {QStringLiteral("192.168.0.5"), 48899, QLatin1String(APeer), APeerPort, AiIndex};
}

const QByteArray cAnswer("192.168.0.7,A1B2C3D4E5F6,M1,V1.0\r\n");
const QByteArray cCan("AA 00 10 00 00 00 01 55");

} // namespace

class TestUdpTrx : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersFromUnknownPathsAreSearchAnswers();
    void repeatedAnswersAndDeviceLimit();
    void canStatusWithAndWithoutHandler();
    void newSearchWordKeepsRegistry();
    void eventsReachEveryListener();
};

void TestUdpTrx::answersFromUnknownPathsAreSearchAnswers()
{
    TUdpTrx trx;
    trx.HandleUdpRead(cAnswer, Path("192.168.0.7", 48899));
    QCOMPARE(trx.GetDevices()->Count(), 1);
    TDevice *dev = trx.GetDevices()->GetItem(0);
    TQueryOrder *ver = dev->Orders()->AddQuery(QStringLiteral("VER"));
    ver->Params()->Add();

    // Same peer and binding: reply text for that device, not a second device.
    trx.HandleUdpRead("AT+VER\r\n+OK=V1.0\r\n", Path("192.168.0.7", 48899));
    QCOMPARE(trx.GetDevices()->Count(), 1);
    QCOMPARE(ver->OrderStatus(), osSuccess);
    // Same address, another port: a search answer. The same module's answer again changes
    // nothing; another module's answer (another MAC) is a device of its own.
    trx.HandleUdpRead(cAnswer, Path("192.168.0.7", 5000));
    QCOMPARE(trx.GetDevices()->Count(), 1);
    trx.HandleUdpRead("192.168.0.7,A1B2C3D4E5F7,M2,V1.0\r\n", Path("192.168.0.7", 5000));
    QCOMPARE(trx.GetDevices()->Count(), 2);
    // Same peer through another binding: a device of its own.
    trx.HandleUdpRead(cAnswer, Path("192.168.0.7", 48899, 1));
    QCOMPARE(trx.GetDevices()->Count(), 3);
    // Not an answer from an unknown path: dropped.
    trx.HandleUdpRead("+OK\r\n", Path("192.168.0.9", 48899));
    QCOMPARE(trx.GetDevices()->Count(), 3);

    // The registry emptied (as each search does) and refilled in another order: the
    // paths are known afresh, never by the positions they had before.
    trx.GetDevices()->Clear();
    trx.HandleUdpRead(cAnswer, Path("192.168.0.7", 48899, 1));
    trx.HandleUdpRead("192.168.0.8,A1B2C3D4E5F8,M8,V1.0\r\n", Path("192.168.0.8", 48899));
    trx.HandleUdpRead(cAnswer, Path("192.168.0.7", 48899));
    QCOMPARE(trx.GetDevices()->Count(), 3);
    TDevice *again = trx.GetDevices()->GetItem(2);
    TQueryOrder *ver2 = again->Orders()->AddQuery(QStringLiteral("VER"));
    ver2->Params()->Add();
    trx.HandleUdpRead("AT+VER\r\n+OK=V2.0\r\n", Path("192.168.0.7", 48899));
    QCOMPARE(trx.GetDevices()->Count(), 3);
    QCOMPARE(ver2->OrderStatus(), osSuccess);
    QCOMPARE(ver2->Params()->GetItem(0)->sParamQueried(), QStringLiteral("V2.0"));
}

// One module heard twice on one interface is listed once, its row following its newest answer;
// a flood of invented answers fills the registry up to its limit and no further, with one warning
// line that says how many were dropped.
void TestUdpTrx::repeatedAnswersAndDeviceLimit()
{
    TRecordingLogPane pane;
    TUdpTrx trx;
    trx.CreatLogCtrl(&pane);
    TrUdpTrxParam param;
    param._sSearchWord = trx.sSearchWord();
    param._iSearchPort = 48899;
    param._iMaxDevices = 3;
    trx.SetTrxParam(param);
    QCOMPARE(trx.MaxDevices(), 3);
    QList<TDevice *> added, updated;
    connect(&trx, &TTrx::newDevice, [&](TDevice *ADev) { added << ADev; });
    connect(&trx, &TTrx::deviceUpdated, [&](TDevice *ADev) { updated << ADev; });

    trx.HandleUdpRead(cAnswer, Path("192.168.0.7", 48899));
    trx.HandleUdpRead(cAnswer, Path("192.168.0.7", 5000)); // the same again: nothing to tell
    trx.HandleUdpRead(cAnswer, Path("192.168.0.66", 48899)); // another sender repeats it
    QCOMPARE(added.size(), 1);
    QCOMPARE(updated.size(), 0);
    trx.HandleUdpRead("192.168.0.7,A1B2C3D4E5F6,M1,V1.1\r\n", Path("192.168.0.7", 5001));
    QCOMPARE(trx.GetDevices()->Count(), 1);
    QCOMPARE(updated, QList<TDevice *>{added.first()});
    QCOMPARE(added.first()->DsVer(), QStringLiteral("V1.1"));
    QCOMPARE(added.first()->BindPeerPort(), quint16(48899)); // still reached the first way

    auto flood = [&](int AiFirst, int AiCount) {
        for (int i = AiFirst; i < AiFirst + AiCount; ++i) {
            const QString ip = QStringLiteral("10.0.0.%1").arg(i);
            trx.HandleUdpRead(QStringLiteral("%1,0E00000000%2,FAKE,V0\r\n").arg(ip).arg(i, 2, 10, QLatin1Char('0')).toLatin1(),
                              Path(qPrintable(ip), 48899));
        }
    };
    flood(1, 10);
    QCOMPARE(trx.GetDevices()->Count(), 3);
    QCOMPARE(added.size(), 3);
    QCOMPARE(trx.DroppedAnswers(), 8);
    const QString warning = QStringLiteral("设备列表已达上限 3 个设备, 本次搜索已丢弃 8 个应答");
    QVERIFY(!pane.View().Contains(warning)); // told once the answers have had a moment to come
    QTRY_VERIFY_WITH_TIMEOUT(pane.View().Contains(warning), 5000);
    flood(20, 2);
    QCOMPARE(trx.DroppedAnswers(), 10);
    QTest::qWait(TTrx::ciDropReportMs + 200);
    int lines = 0;
    for (const QString &text : pane.View().MessageTexts())
        lines += text.contains(QStringLiteral("设备列表已达上限")) ? 1 : 0;
    QCOMPARE(lines, 1); // one line per search
    // A repeated answer is told apart from a new one even with the registry full.
    trx.HandleUdpRead("192.168.0.7,A1B2C3D4E5F6,M1,V1.2\r\n", Path("192.168.0.7", 5002));
    QCOMPARE(updated.size(), 2);
    QCOMPARE(trx.DroppedAnswers(), 10);

    // Answers that do not come from the address they state fill at most half of the registry:
    // a sender inventing them cannot push out the modules that answer from their own address.
    for (const bool fillUp : {true, false}) {
        TRecordingLogPane pane2;
        TUdpTrx trx2;
        trx2.CreatLogCtrl(&pane2);
        param._iMaxDevices = 6;
        trx2.SetTrxParam(param);
        QCOMPARE(trx2.ForeignShare(), 3);
        for (int i = 1; i <= 5; ++i)
            trx2.HandleUdpRead(QStringLiteral("10.9.0.%1,0E000000010%1,FAKE,V0\r\n").arg(i).toLatin1(),
                               Path("192.168.0.66", quint16(40000 + i)));
        QCOMPARE(trx2.GetDevices()->Count(), 3);
        QCOMPARE(trx2.DroppedAnswers(), 2);
        if (!fillUp) {
            QTRY_VERIFY_WITH_TIMEOUT(pane2.View().Contains(QStringLiteral("不是从其所报地址发出的搜索应答已占满设备列表的一半 "
                                                                          "(3 个设备), 本次搜索已丢弃 2 个这样的应答")),
                                     5000);
            continue;
        }
        for (int i = 1; i <= 4; ++i)
            trx2.HandleUdpRead(QStringLiteral("10.0.0.%1,0E000000000%1,REAL,V1\r\n").arg(i).toLatin1(),
                               Path(qPrintable(QStringLiteral("10.0.0.%1").arg(i)), 48899));
        QCOMPARE(trx2.GetDevices()->Count(), 6);
        QCOMPARE(trx2.GetDevices()->GetItem(5)->DsName(), QStringLiteral("REAL"));
        QCOMPARE(trx2.DroppedAnswers(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(pane2.View().Contains(QStringLiteral("设备列表已达上限 6 个设备, 本次搜索已丢弃 3 个应答")),
                                 5000);
    }
}

void TestUdpTrx::canStatusWithAndWithoutHandler()
{
    TUdpTrx trx;
    trx.HandleUdpRead(cAnswer, Path("192.168.0.7", 48899));
    TDevice *dev = trx.GetDevices()->GetItem(0);
    TQueryOrder *ver = dev->Orders()->AddQuery(QStringLiteral("VER"));
    ver->Params()->Add();

    // Without a handler the report is AT text: after an echo it is taken as the reply
    // (a failure), and the real reply after it matches nothing.
    trx.HandleUdpRead("AT+VER\r\n", Path("192.168.0.7", 48899));
    trx.HandleUdpRead(cCan, Path("192.168.0.7", 48899));
    trx.HandleUdpRead("+OK=V1.0\r\n", Path("192.168.0.7", 48899));
    QCOMPARE(ver->OrderStatus(), osFailure);
    QCOMPARE(ver->sNewRcv(), QString::fromLatin1(cCan));
    QCOMPARE(dev->Orders()->sPriorRcv(), QStringLiteral("+OK=V1.0"));

    // With a handler it is an event and leaves the reply matching alone.
    QList<QPair<quint8, quint32>> events;
    trx.RegisterOnCanStatus([&](TDevice *ADev, quint8 ACmd, quint32 AValue) {
        QCOMPARE(ADev, dev);
        events.append({ACmd, AValue});
    });
    trx.HandleUdpRead("AT+VER\r\n", Path("192.168.0.7", 48899));
    trx.HandleUdpRead(cCan, Path("192.168.0.7", 48899));
    trx.HandleUdpRead("+OK=V1.0\r\n", Path("192.168.0.7", 48899));
    QCOMPARE(events, (QList<QPair<quint8, quint32>>{{0x10, 1}}));
    QCOMPARE(ver->OrderStatus(), osSuccess);
}

void TestUdpTrx::newSearchWordKeepsRegistry()
{
    TUdpTrx trx;
    trx.HandleUdpRead(cAnswer, Path("192.168.0.7", 48899));
    TrUdpTrxParam param;
    param._sSearchWord = QStringLiteral("OTHERWORD1");
    param._iSearchPort = 40000;
    trx.SetTrxParam(param);
    QCOMPARE(trx.sSearchWord(), QStringLiteral("OTHERWORD1"));
    QCOMPARE(trx.iSearchPort(), quint16(40000));
    QCOMPARE(trx.GetDevices()->Count(), 1);
    QVERIFY(!trx.GetIsActive()); // nothing opened until a search
    // A record of another transport is ignored.
    trx.SetTrxParam(std::any(42));
    QCOMPARE(trx.iSearchPort(), quint16(40000));
}

void TestUdpTrx::eventsReachEveryListener()
{
    auto *trx = new TUdpTrx;
    int handled = 0;
    trx->RegisterOnNewDev([&](TDevice *) { ++handled; });
    QList<TDevice *> added[2];
    QList<TOrder *> judged[2];
    QList<quint8> cans[2];
    QStringList texts;
    for (int i = 0; i < 2; ++i) {
        connect(trx, &TTrx::newDevice, [&, i](TDevice *ADev) { added[i] << ADev; });
        connect(trx, &TTrx::queryJudged, [&, i](TDevice *, TQueryOrder *AOrder) { judged[i] << AOrder; });
        connect(trx, &TTrx::saveJudged, [&, i](TDevice *, TSaveOrder *AOrder) { judged[i] << AOrder; });
        connect(trx, &TTrx::canStatus, [&, i](TDevice *, quint8 ACmd, quint32) { cans[i] << ACmd; });
    }
    connect(trx, &TTrx::textReceived, [&](TDevice *, const QString &AsText) { texts << AsText; });

    trx->HandleUdpRead(cAnswer, Path("192.168.0.7", 48899));
    QCOMPARE(handled, 1);
    QCOMPARE(added[0].size(), 1);
    QCOMPARE(added[1], added[0]);
    TDevice *dev = added[0].first();
    TQueryOrder *ver = dev->Orders()->AddQuery(QStringLiteral("VER"));
    ver->Params()->Add();
    TSaveOrder *uart = dev->Orders()->AddSave(QStringLiteral("UART"), QStringLiteral("9600"));

    // A listener alone takes CAN reports away from the reply matching.
    trx->HandleUdpRead("AT+VER\r\n", Path("192.168.0.7", 48899));
    trx->HandleUdpRead(cCan, Path("192.168.0.7", 48899));
    trx->HandleUdpRead("+OK=V1.0\r\nAT+UART=9600\r\n+OK\r\n", Path("192.168.0.7", 48899));
    QCOMPARE(ver->OrderStatus(), osSuccess);
    QCOMPARE(uart->OrderStatus(), osSuccess);
    QCOMPARE(judged[0], (QList<TOrder *>{ver, uart}));
    QCOMPARE(judged[1], judged[0]);
    QCOMPARE(cans[0], QList<quint8>{0x10});
    QCOMPARE(cans[1], cans[0]);
    QCOMPARE(texts.size(), 3);

    // The registry's end is announced while its devices still exist.
    int countAtAbout = -1;
    int countAtReset = -1;
    connect(trx, &TTrx::devicesAboutToReset, [&] { countAtAbout = trx->Devices()->Count(); });
    connect(trx, &TTrx::devicesReset, [&] { countAtReset = trx->Devices()->Count(); });
    delete trx;
    QCOMPARE(countAtAbout, 1);
    QCOMPARE(countAtReset, 0);
}

QTEST_GUILESS_MAIN(TestUdpTrx)
#include "tst_udptrx.moc"
