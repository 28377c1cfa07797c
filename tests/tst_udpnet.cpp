// The network transport end to end, against simulated modules in test namespaces: search
// over two interfaces, reading and saving with per-order results, replies split across
// datagrams and mixed with CAN status reports, the traffic log, the port-in-use warning,
// oversize datagrams, reading a full socket a share per turn of the event loop (and the log
// entry of a long datagram cut), and a search attempted while a batch is running.
#include "trx/uUdpTrx.h"

#include "RecordingLogPane.h"
#include "SimLauncher.h"
#include "TestCatalogue.h"
#include "TestNet.h"
#include "support/uPublic.h"

#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

namespace {

TDevice *FindDevice(TDevices *ADevs, const QString &AsIp, int AiBinding)
{
    for (int i = 0; i < ADevs->Count(); ++i) {
        TDevice *d = ADevs->GetItem(i);
        if (d->DsIp() == AsIp && d->BindIndex() == AiBinding)
            return d;
    }
    return nullptr;
}

int Waiting(TOrders *AOrders)
{
    int n = 0;
    for (int i = 0; i < AOrders->Count(); ++i)
        n += AOrders->GetItem(i)->OrderStatus() == osWaitResult;
    return n;
}

TQueryOrder *AddQuery(TOrders *AOrders, const QString &AsWord, int AiParams)
{
    TQueryOrder *q = AOrders->AddQuery(AsWord);
    for (int i = 0; i < AiParams; ++i)
        q->Params()->Add();
    q->SetExpand(true);
    return q;
}

bool LogHas(TRecordingLogPane &APane, const QString &AsText)
{
    APane.Flush();
    return APane.View().Contains(AsText);
}

int LogCount(TRecordingLogPane &APane, const QString &AsText)
{
    APane.Flush();
    int n = 0;
    for (const QString &t : APane.View().Texts())
        n += t.contains(AsText);
    return n;
}

// A socket layer whose connection-reset control fails on the sockets of some local addresses.
class TControlFailsSvr : public TUdpSvr
{
public:
    QStringList FailOn;

protected:
    bool DisableUdpConnReset(QUdpSocket *ASocket) override
    {
        return !FailOn.contains(ASocket->localAddress().toString()) && TUdpSvr::DisableUdpConnReset(ASocket);
    }
};

} // namespace

class TestUdpNet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void searchOverTwoInterfaces();
    void readAndSave_data();
    void readAndSave();
    void trafficLog();
    void sendThroughChosenBinding();
    void connResetControlFailureIsNoSend_data();
    void connResetControlFailureIsNoSend();
    void portInUseNamesHolder();
    void oversizeDatagramNotDelivered();
    void fullSocketIsReadInShares();
    void secondSearchWhileBatchRuns();
    void cleanup() { gbDebug = false; }

private:
    QTemporaryDir FDir;
    QString FCatalogue;
};

void TestUdpNet::initTestCase()
{
    QVERIFY(FDir.isValid());
    FCatalogue = FDir.filePath(QStringLiteral("cat.db"));
    QString error;
    QVERIFY2(WriteTestCatalogue(FCatalogue, &error), qPrintable(error));
}

void TestUdpNet::searchOverTwoInterfaces()
{
    TTestNet net;
    net.BuildStandard(2);
    VIREO_REQUIRE_TESTNET(net);
    // "mod" is on both subnets; "m3" only on the second.
    const QString m3 = net.AddHost(QStringLiteral("m3"), 2, 3);
    QVERIFY2(net.Ok(), qPrintable(net.Error()));
    QVERIFY2(StartSimulator(net, net.Ns("mod"), {"--ip", "198.18.1.2", "--catalogue", FCatalogue}),
             qPrintable(SimulatorError()));
    QVERIFY2(StartSimulator(net, m3, {"--ip", "198.18.2.3", "--catalogue", FCatalogue}),
             qPrintable(SimulatorError()));

    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TRecordingLogPane pane;
    TUdpTrx trx;
    trx.CreatLogCtrl(&pane);
    QList<TDevice *> announced;
    trx.RegisterOnNewDev([&](TDevice *ADev) { announced << ADev; });
    QVERIFY(trx.Search());
    QCOMPARE(trx.UdpSvr()->BindingCount(), 2);
    QCOMPARE(trx.UdpSvr()->Binding(0).sIP, QStringLiteral("198.18.1.1"));
    QCOMPARE(trx.UdpSvr()->Binding(1).sIP, QStringLiteral("198.18.2.1"));
    QVERIFY(LogHas(pane, QStringLiteral("198.18.1.1:48899 -> 255.255.255.255:48899")));
    QVERIFY(LogHas(pane, QStringLiteral("198.18.2.1:48899 -> 255.255.255.255:48899")));

    // The module on both subnets is listed twice, once per binding; entries are not merged.
    QTRY_COMPARE_WITH_TIMEOUT(trx.GetDevices()->Count(), 3, 10000);
    QTest::qWait(200); // no further answers
    QCOMPARE(trx.GetDevices()->Count(), 3);
    QCOMPARE(announced.size(), 3);
    TDevice *viaFirst = FindDevice(trx.GetDevices(), QStringLiteral("198.18.1.2"), 0);
    TDevice *viaSecond = FindDevice(trx.GetDevices(), QStringLiteral("198.18.1.2"), 1);
    TDevice *onlySecond = FindDevice(trx.GetDevices(), QStringLiteral("198.18.2.3"), 1);
    QVERIFY(viaFirst && viaSecond && onlySecond);
    QCOMPARE(viaFirst->DsMac(), QStringLiteral("0256C6120102"));
    QCOMPARE(viaFirst->DsName(), QStringLiteral("VIREO-SIM-1"));
    QCOMPARE(viaFirst->DsVer(), QStringLiteral("V2.1.7"));
    QCOMPARE(viaFirst->BindIP(), QStringLiteral("198.18.1.1"));
    QCOMPARE(viaSecond->BindIP(), QStringLiteral("198.18.2.1"));
    QCOMPARE(viaSecond->BindPeerIP(), QStringLiteral("198.18.1.2"));
    QCOMPARE(viaSecond->BindPeerPort(), quint16(48899));

    // Commands go back through the binding the answer came on, and are answered there.
    auto *ver = static_cast<TManagerOrder *>(viaSecond->Orders()->AddEx(TManagerOrder::Class()));
    ver->SetCmdWord(QStringLiteral("VER"));
    QVERIFY(trx.SendStrToDev(viaSecond, QStringLiteral("AT+E=ON\r")));
    QVERIFY(trx.SendOrderToDev(viaSecond, ver));
    QVERIFY(LogHas(pane, QStringLiteral("198.18.2.1:48899 -> 198.18.1.2:48899")));
    QTRY_COMPARE_WITH_TIMEOUT(ver->sNewRcv(), QStringLiteral("+OK=V2.1.7"), 5000);

    // The current device is dropped with the registry; a second search with the same
    // addresses keeps the bindings (no second address list in the log) and finds them again.
    trx.SetCurrentDev(viaFirst);
    QCOMPARE(LogCount(pane, QStringLiteral("本机IP")), 1);
    QVERIFY(trx.Search());
    QCOMPARE(trx.GetCurrentDev(), nullptr);
    QCOMPARE(trx.GetDevices()->Count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(trx.GetDevices()->Count(), 3, 10000);
    QCOMPARE(LogCount(pane, QStringLiteral("本机IP")), 1);

    // A new port applies at the next search only, and rebuilds the bindings there.
    TrUdpTrxParam param;
    param._sSearchWord = gsDefSearchWord;
    param._iSearchPort = 48900;
    trx.SetTrxParam(param);
    QCOMPARE(trx.UdpSvr()->Binding(0).iPort, quint16(48899));
    QVERIFY(trx.Search());
    QCOMPARE(trx.UdpSvr()->Binding(0).iPort, quint16(48900));
    QCOMPARE(LogCount(pane, QStringLiteral("本机IP")), 2);
    QTest::qWait(300); // the modules listen on 48899 only
    QCOMPARE(trx.GetDevices()->Count(), 0);

    // Closing and opening again keeps to the transceiver's port.
    QVERIFY(trx.SetIsActive(false));
    QVERIFY(!trx.GetIsActive());
    QCOMPARE(trx.UdpSvr()->BindingCount(), 0);
    QVERIFY(trx.SetIsActive(true));
    QCOMPARE(trx.UdpSvr()->BindingCount(), 2);
    QCOMPARE(trx.UdpSvr()->Binding(1).iPort, quint16(48900));
}

void TestUdpNet::readAndSave_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<int>("maxCount");
    QTest::newRow("one reply datagram per packet") << QStringList{} << 1;
    QTest::newRow("three orders per packet") << QStringList{} << 3;
    QTest::newRow("echo and reply split") << QStringList{"--split"} << 2;
    QTest::newRow("CAN status between echo and reply") << QStringList{"--can-between"} << 0;
    QTest::newRow("garbage datagrams and delayed replies")
        << QStringList{"--garbage", "0.5", "--delay", "30", "--seed", "7"} << 2;
}

void TestUdpNet::readAndSave()
{
    QFETCH(QStringList, simArgs);
    QFETCH(int, maxCount);
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY2(StartSimulator(net, net.Ns("mod"),
                            QStringList{"--ip", "198.18.1.2", "--catalogue", FCatalogue} + simArgs),
             qPrintable(SimulatorError()));
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TUdpTrx trx;
    QList<quint8> canCmds;
    trx.RegisterOnCanStatus([&](TDevice *, quint8 ACmd, quint32) { canCmds << ACmd; });
    QList<TOrder *> judged;
    trx.RegisterOnRcvQuery([&](TDevice *, TQueryOrder *AOrder) { judged << AOrder; });
    trx.RegisterOnRcvSave([&](TDevice *, TSaveOrder *AOrder) { judged << AOrder; });
    QVERIFY(trx.Search());
    QTRY_COMPARE_WITH_TIMEOUT(trx.GetDevices()->Count(), 1, 10000);
    TDevice *dev = trx.GetDevices()->GetItem(0);

    TOrders *orders = dev->Orders();
    TQueryOrder *uart = AddQuery(orders, QStringLiteral("UART"), 2);
    TQueryOrder *name = AddQuery(orders, QStringLiteral("NAME"), 1);
    TQueryOrder *unknown = AddQuery(orders, QStringLiteral("NOPE"), 1);
    TQueryOrder *hidden = AddQuery(orders, QStringLiteral("PORT"), 1);
    hidden->SetExpand(false);
    TQueryOrder *sock = AddQuery(orders, QStringLiteral("SOCK"), 3);
    QVERIFY(trx.SendStrToDev(dev, QStringLiteral("AT+E=ON\r")));
    QVERIFY(trx.SendOrdersToDev(dev, orders, quint16(maxCount), 20));
    QTRY_COMPARE_WITH_TIMEOUT(Waiting(orders), 0, 10000);
    QCOMPARE(uart->OrderStatus(), osSuccess);
    QCOMPARE(uart->Params()->GetByIndex(piQueried), QStringLiteral("115200,8N1"));
    QCOMPARE(name->OrderStatus(), osSuccess);
    QCOMPARE(name->Params()->GetByIndex(piQueried), QStringLiteral("VIREO"));
    QCOMPARE(unknown->OrderStatus(), osFailure);
    QCOMPARE(unknown->sNewRcv(), QStringLiteral("ERR=-1"));
    QCOMPARE(hidden->OrderStatus(), osUnExecuted);
    QCOMPARE(sock->Params()->GetByIndex(piQueried), QStringLiteral("TCP,10.0.0.9,8899"));
    QCOMPARE(judged.size(), 4);

    // Saves: one good value set, one that the module refuses; each gets its own result.
    judged.clear();
    TSaveOrder *goodSave = orders->AddSave(QStringLiteral("UART"), QStringLiteral("57600,7E1"));
    TSaveOrder *badSave = orders->AddSave(QStringLiteral("MODE"), QStringLiteral("FAST"));
    QVERIFY(trx.SendOrdersToDev(dev, orders, quint16(maxCount), 20));
    QTRY_COMPARE_WITH_TIMEOUT(Waiting(orders), 0, 10000);
    QCOMPARE(goodSave->OrderStatus(), osSuccess);
    QCOMPARE(badSave->OrderStatus(), osFailure);
    QCOMPARE(badSave->sNewRcv(), QStringLiteral("ERR=-2"));
    QVERIFY(judged.contains(goodSave) && judged.contains(badSave));
    // The saved values are what the module now reports.
    QVERIFY(trx.SendOrderToDev(dev, uart));
    QTRY_COMPARE_WITH_TIMEOUT(uart->Params()->GetByIndex(piQueried), QStringLiteral("57600,7E1"), 5000);

    if (simArgs.contains(QStringLiteral("--can-between")))
        QVERIFY(canCmds.size() >= 4);
    else
        QVERIFY(canCmds.isEmpty());
}

void TestUdpNet::trafficLog()
{
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY2(StartSimulator(net, net.Ns("mod"),
                            {"--ip", "198.18.1.2", "--catalogue", FCatalogue, "--can-interval", "30"}),
             qPrintable(SimulatorError()));
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TRecordingLogPane pane;
    TUdpTrx trx;
    trx.CreatLogCtrl(&pane);
    QVERIFY(trx.Search());
    QTRY_COMPARE_WITH_TIMEOUT(trx.GetDevices()->Count(), 1, 10000);
    TDevice *dev = trx.GetDevices()->GetItem(0);

    // Echo is off: the error reply begins with ERR and is logged as a receive error.
    QVERIFY(trx.SendStrToDev(dev, QStringLiteral("AT+\u00e9\r")));
    QTRY_VERIFY_WITH_TIMEOUT(LogHas(pane, QStringLiteral("ERR=-1")), 5000);
    bool red = false;
    for (const TrLogLine &l : pane.View().lines)
        if (l.sText.startsWith(QLatin1String("ERR=-1")))
            red = l.bBold && l.colour == TrLogColour::Rgb(255, 0, 0);
    QVERIFY(red);
    // é went as its own byte; a character no byte can carry is refused, nothing sent.
    QVERIFY(LogHas(pane, QStringLiteral("AT+\u00e9")));
    QVERIFY(!trx.SendStrToDev(dev, QStringLiteral("AT+NAME=\u4e2d\r")));
    QVERIFY(LogHas(pane, QStringLiteral("无法按单字节发送的字符 \"\u4e2d\"")));
    QVERIFY(!LogHas(pane, QStringLiteral("AT+NAME=")));

    // CAN status reports stay out of the log unless debug mode is on; then every datagram
    // also gets a hexadecimal line.
    QTest::qWait(200);
    QVERIFY(!LogHas(pane, QStringLiteral("AA 00")));
    gbDebug = true;
    QTRY_VERIFY_WITH_TIMEOUT(LogHas(pane, QStringLiteral("AA 00")), 5000);
    QVERIFY(trx.SendStrToDev(dev, QStringLiteral("AT\r")));
    QTRY_VERIFY_WITH_TIMEOUT(LogHas(pane, QStringLiteral("41 54 0D ")), 5000);
    QVERIFY(LogHas(pane, QStringLiteral("[Hex]")));
}

void TestUdpNet::sendThroughChosenBinding()
{
    TTestNet net;
    net.BuildStandard(2);
    VIREO_REQUIRE_TESTNET(net);
    auto *peer = new QUdpSocket(this);
    QString bindError;
    QVERIFY2(BindInNs(*peer, net.Ns("mod"), QHostAddress(QStringLiteral("198.18.1.2")), 5000, &bindError),
             qPrintable(bindError));
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TRecordingLogPane pane;
    TUdpSvr svr;
    svr.CreatLogCtrl(&pane);
    QStringList reads;
    svr.SetOnUDPRead([&](const QByteArray &AData, const TrSocketBinding &AB) {
        reads << QStringLiteral("%1:%2").arg(AB.iIndex).arg(TUdpSvr::BytesToText(AData));
    });
    QVERIFY(svr.F5Bindings(48899));
    const QString toSecond = QStringLiteral("198.18.2.1:48899 -> 198.18.1.2:5000");
    const QString toFirst = QStringLiteral("198.18.1.1:48899 -> 198.18.1.2:5000");

    // Index 1: the second binding only; an empty text is a datagram of length 0.
    QVERIFY(svr.SendStrTo(QStringLiteral("198.18.1.2"), 5000, QString(), 1));
    QTRY_VERIFY_WITH_TIMEOUT(peer->hasPendingDatagrams(), 5000);
    QNetworkDatagram d = peer->receiveDatagram();
    QCOMPARE(d.data().size(), 0);
    QCOMPARE(d.senderAddress().toString(), QStringLiteral("198.18.2.1"));
    QCOMPARE(LogCount(pane, toSecond), 1);
    QCOMPARE(LogCount(pane, toFirst), 0);

    // An index out of range: every binding, in list order.
    QVERIFY(svr.SendStrTo(QStringLiteral("198.18.1.2"), 5000, QStringLiteral("x"), 5));
    QCOMPARE(LogCount(pane, toFirst), 1);
    QCOMPARE(LogCount(pane, toSecond), 2);
    QStringList from;
    auto drain = [&] {
        while (peer->hasPendingDatagrams())
            from << peer->receiveDatagram().senderAddress().toString();
        return from.size();
    };
    QTRY_COMPARE_WITH_TIMEOUT(drain(), 2, 5000);
    QCOMPARE(from, (QStringList{"198.18.1.1", "198.18.2.1"}));

    // Received bytes above 0x7F keep their code; the binding tells where they arrived.
    peer->writeDatagram(QByteArray("A\xB0"), QHostAddress(QStringLiteral("198.18.1.1")), 48899);
    QTRY_COMPARE_WITH_TIMEOUT(reads, QStringList{QStringLiteral("0:A\u00B0")}, 5000);
    QVERIFY(LogHas(pane, QStringLiteral("198.18.1.1:48899 <- 198.18.1.2:5000")));

    // Two peers in turn through one binding: each datagram is sent to, and labelled with,
    // its own peer, and each answer says who sent it.
    auto *second = new QUdpSocket(this);
    QVERIFY2(BindInNs(*second, net.Ns("mod"), QHostAddress(QStringLiteral("198.18.1.2")), 5001, &bindError),
             qPrintable(bindError));
    const QString toOther = QStringLiteral("198.18.1.1:48899 -> 198.18.1.2:5001");
    for (const quint16 port : {5000, 5001, 5000})
        QVERIFY(svr.SendStrTo(QStringLiteral("198.18.1.2"), port, QStringLiteral("p%1").arg(port), 0));
    QCOMPARE(LogCount(pane, toFirst), 3);
    QCOMPARE(LogCount(pane, toOther), 1);
    QStringList got;
    auto drainBoth = [&] {
        for (QUdpSocket *s : {peer, second})
            while (s->hasPendingDatagrams())
                got << QStringLiteral("%1:%2").arg(s->localPort()).arg(QString::fromLatin1(s->receiveDatagram().data()));
        return got.size();
    };
    QTRY_COMPARE_WITH_TIMEOUT(drainBoth(), 3, 5000);
    got.sort();
    QCOMPARE(got, (QStringList{"5000:p5000", "5000:p5000", "5001:p5001"}));
    QStringList peers;
    svr.SetOnUDPRead([&](const QByteArray &AData, const TrSocketBinding &AB) {
        peers << QStringLiteral("%1 %2").arg(AB.iPeerPort).arg(TUdpSvr::BytesToText(AData));
    });
    second->writeDatagram(QByteArray("b"), QHostAddress(QStringLiteral("198.18.1.1")), 48899);
    QTRY_COMPARE_WITH_TIMEOUT(peers.size(), 1, 5000);
    peer->writeDatagram(QByteArray("a"), QHostAddress(QStringLiteral("198.18.1.1")), 48899);
    QTRY_COMPARE_WITH_TIMEOUT(peers.size(), 2, 5000);
    QCOMPARE(peers, (QStringList{"5001 b", "5000 a"}));
    QCOMPARE(LogCount(pane, QStringLiteral("198.18.1.1:48899 <- 198.18.1.2:5001")), 1);
    QCOMPARE(LogCount(pane, QStringLiteral("198.18.1.1:48899 <- 198.18.1.2:5000")), 2);
    delete second;
    delete peer;
}

void TestUdpNet::connResetControlFailureIsNoSend_data()
{
    QTest::addColumn<int>("binding");
    QTest::addColumn<QStringList>("failOn");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("arrivedFrom");
    QTest::newRow("chosen binding, control works") << 0 << QStringList() << true << QStringList{"198.18.1.1"};
    QTest::newRow("chosen binding, control fails") << 0 << QStringList{"198.18.1.1"} << false << QStringList();
    QTest::newRow("every binding, first one's control fails")
            << -1 << QStringList{"198.18.1.1"} << false << QStringList{"198.18.2.1"};
}

void TestUdpNet::connResetControlFailureIsNoSend()
{
    QFETCH(int, binding);
    QFETCH(QStringList, failOn);
    QFETCH(bool, result);
    QFETCH(QStringList, arrivedFrom);
    TTestNet net;
    net.BuildStandard(2);
    VIREO_REQUIRE_TESTNET(net);
    QUdpSocket peer;
    QString bindError;
    QVERIFY2(BindInNs(peer, net.Ns("mod"), QHostAddress(QStringLiteral("198.18.1.2")), 5000, &bindError),
             qPrintable(bindError));
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TRecordingLogPane pane;
    TControlFailsSvr svr;
    svr.CreatLogCtrl(&pane);
    QVERIFY(svr.F5Bindings(48899));
    svr.FailOn = failOn;
    // Whatever did not go out is not reported as sent, nor logged as sent.
    QCOMPARE(svr.SendStrTo(QStringLiteral("198.18.1.2"), 5000, QStringLiteral("x"), binding), result);
    QStringList from;
    auto drain = [&] {
        while (peer.hasPendingDatagrams())
            from << peer.receiveDatagram().senderAddress().toString();
        return from.size();
    };
    QTRY_COMPARE_WITH_TIMEOUT(drain(), arrivedFrom.size(), 5000);
    QTest::qWait(50);
    drain();
    from.sort();
    QCOMPARE(from, arrivedFrom);
    QCOMPARE(LogCount(pane, QStringLiteral("-> 198.18.1.2:5000")), arrivedFrom.size());
}

void TestUdpNet::portInUseNamesHolder()
{
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    // Another program on the workbench side holds the search port.
    QProcess *holder = StartSimulator(net, net.Ns("wb"), {"--ip", "127.0.0.2", "--catalogue", FCatalogue});
    QVERIFY2(holder, qPrintable(SimulatorError()));
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TRecordingLogPane pane;
    TUdpTrx trx;
    trx.CreatLogCtrl(&pane);
    QVERIFY(!trx.Search());
    QVERIFY(!trx.GetIsActive());
    QCOMPARE(trx.UdpSvr()->BindingCount(), 0);
    QVERIFY(LogHas(pane, QStringLiteral("UDP端口被占用")));
    QVERIFY(LogHas(pane, QStringLiteral("端口号: 48899")));
    QVERIFY(LogHas(pane, QStringLiteral("进程ID: %1").arg(holder->processId())));
    QVERIFY(LogHas(pane, QStringLiteral("/vireo-sim")));
    QVERIFY(!LogHas(pane, QStringLiteral("-> 255.255.255.255")));

    // Once the holder has gone, the next search opens the server.
    holder->terminate();
    QVERIFY(holder->waitForFinished(5000));
    QVERIFY(trx.Search());
    QVERIFY(trx.GetIsActive());
}

void TestUdpNet::oversizeDatagramNotDelivered()
{
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    auto *sender = new QUdpSocket(this);
    QString bindError;
    QVERIFY2(BindInNs(*sender, net.Ns("mod"), QHostAddress(QStringLiteral("198.18.1.2")), 0, &bindError),
             qPrintable(bindError));
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TRecordingLogPane pane;
    TUdpTrx trx;
    trx.CreatLogCtrl(&pane);
    QVERIFY(trx.Search());
    // A valid search answer padded with spaces: one byte over the limit is dropped with a
    // warning, exactly at the limit it is delivered and becomes a device.
    const QByteArray answer("198.18.1.2,A1B2C3D4E5F6,BIG,V1");
    const QHostAddress wb(QStringLiteral("198.18.1.1"));
    sender->writeDatagram(answer.leftJustified(TUdpSvr::cRecvBufferSize + 1, ' '), wb, 48899);
    QTRY_VERIFY_WITH_TIMEOUT(LogHas(pane, QStringLiteral("超过 8192 字节")), 5000);
    QCOMPARE(trx.GetDevices()->Count(), 0);
    sender->writeDatagram(answer.leftJustified(TUdpSvr::cRecvBufferSize, ' '), wb, 48899);
    QTRY_COMPARE_WITH_TIMEOUT(trx.GetDevices()->Count(), 1, 5000);
    QCOMPARE(trx.GetDevices()->GetItem(0)->DsName(), QStringLiteral("BIG"));
    delete sender;
}

// A sender that fills the socket faster than it is read cannot hold the event loop: one turn
// reads a bounded share and the rest waits in the socket's buffer, from which nothing is lost.
// A long datagram's log entry is cut, with its size shown.
void TestUdpNet::fullSocketIsReadInShares()
{
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    auto *sender = new QUdpSocket(this);
    QString bindError;
    QVERIFY2(BindInNs(*sender, net.Ns("mod"), QHostAddress(QStringLiteral("198.18.1.2")), 0, &bindError),
             qPrintable(bindError));
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TRecordingLogPane pane;
    TUdpSvr svr;
    svr.CreatLogCtrl(&pane);
    QVERIFY(svr.F5Bindings(48899));
    QList<int> seen;
    int atFirstTurnEnd = -1;
    svr.SetOnUDPRead([&](const QByteArray &AData, const TrSocketBinding &) {
        if (seen.isEmpty()) // runs once control is back in the event loop
            QMetaObject::invokeMethod(&svr, [&] { atFirstTurnEnd = int(seen.size()); }, Qt::QueuedConnection);
        seen << AData.left(5).toInt();
    });
    const int n = 2000;
    const QHostAddress wb(QStringLiteral("198.18.1.1"));
    for (int i = 0; i < n; ++i)
        QCOMPARE(sender->writeDatagram(QByteArray::number(i).rightJustified(5, '0'), wb, 48899), qint64(5));
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), n, 10000);
    QVERIFY2(atFirstTurnEnd > 0 && atFirstTurnEnd <= TUdpSvr::ciReadBudgetCount,
             qPrintable(QString::number(atFirstTurnEnd)));
    for (int i = 0; i < n; ++i)
        QCOMPARE(seen[i], i); // all of them, in order

    // Still listening once the backlog is read.
    sender->writeDatagram("99999", wb, 48899);
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), n + 1, 5000);
    const QByteArray big(TUdpSvr::ciMaxLoggedBytes + 100, 'z');
    sender->writeDatagram(big, wb, 48899);
    QTRY_VERIFY_WITH_TIMEOUT(LogHas(pane, QStringLiteral("共 %1 字节").arg(big.size())), 5000);
    QVERIFY(!LogHas(pane, QString::fromLatin1(big.left(TUdpSvr::ciMaxLoggedBytes + 1))));
    QVERIFY(LogHas(pane, QString::fromLatin1(big.left(TUdpSvr::ciMaxLoggedBytes))));
    delete sender;
}

void TestUdpNet::secondSearchWhileBatchRuns()
{
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY2(StartSimulator(net, net.Ns("mod"), {"--ip", "198.18.1.2", "--catalogue", FCatalogue}),
             qPrintable(SimulatorError()));
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TRecordingLogPane pane;
    TUdpTrx trx;
    trx.CreatLogCtrl(&pane);
    QVERIFY(trx.Search());
    QTRY_COMPARE_WITH_TIMEOUT(trx.GetDevices()->Count(), 1, 10000);
    TDevice *dev = trx.GetDevices()->GetItem(0);
    TOrders *orders = dev->Orders();
    for (const char *w : {"UART", "NAME", "MODE", "PORT", "SOCK"})
        AddQuery(orders, QString::fromLatin1(w), 3);
    int searchesTried = 0;
    bool anySearchStarted = false;
    // The operator presses "search" while the read is still running: the replies' handlers
    // run during the batch's pauses.
    trx.RegisterOnRcvQuery([&](TDevice *, TQueryOrder *) {
        ++searchesTried;
        anySearchStarted |= trx.Search();
    });
    QVERIFY(trx.SendStrToDev(dev, QStringLiteral("AT+E=ON\r")));
    QVERIFY(trx.SendOrdersToDev(dev, orders, 1, 150));
    QVERIFY(searchesTried >= 3); // most replies arrived during the batch
    QVERIFY(!anySearchStarted);
    QCOMPARE(trx.GetDevices()->Count(), 1);
    QCOMPARE(trx.GetDevices()->GetItem(0), dev);
    QTRY_COMPARE_WITH_TIMEOUT(Waiting(orders), 0, 5000);
    for (int i = 0; i < orders->Count(); ++i)
        QCOMPARE(orders->GetItem(i)->OrderStatus(), osSuccess);
    QVERIFY(LogHas(pane, QStringLiteral("搜索设备被拒绝")));

    // Afterwards a search goes ahead and empties the registry.
    trx.RegisterOnRcvQuery(nullptr);
    QVERIFY(trx.Search());
    QTRY_COMPARE_WITH_TIMEOUT(trx.GetDevices()->Count(), 1, 10000);
}

QTEST_GUILESS_MAIN(TestUdpNet)
#include "tst_udpnet.moc"
