// The upgrade server in a test network with two interfaces: bindings per
// local address, the port check, the BOOTP filter and the binding a request
// arrived on, the upgrade-mode packet, BOOTP answers, refused reads, the
// observer list, and TFTP with real clients under packet loss.
#include "RecordingLogPane.h"
#include "TestNet.h"

#include "fwup/uFwUpSvr.h"
#include "fwup/uRawBootp.h"
#include "fwup/uTftpClient.h"
#include "support/uRichEditCtrl.h"

#include <QBuffer>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// An observer that records BOOTP requests and grants every read with Content.
class TFakeObserver : public IObserver_FwUp {
public:
    std::mutex Mx;
    QList<TrSocketBinding> Bootp;
    QList<bool> Results;
    QByteArray Content;
    bool bEnable = true;
    QString sDevIp = "198.18.1.2";

    void HandleBootpPkt(const TBootpPacket &, const TrSocketBinding &ABinding) override
    {
        std::lock_guard<std::mutex> g(Mx);
        Bootp << ABinding;
    }
    void HandleTftpTransferComplete(bool Success, const TPeerInfo &) override
    {
        std::lock_guard<std::mutex> g(Mx);
        Results << Success;
    }
    void HandleReadFile(const TPeerInfo &, bool &GrantAccess, std::unique_ptr<QIODevice> &AStream) override
    {
        auto b = std::make_unique<QBuffer>();
        b->setData(Content);
        b->open(QIODevice::ReadOnly);
        AStream = std::move(b);
        GrantAccess = true;
    }
    QString GetDevIp() override { return sDevIp; }
    bool GetbEnable() override { return bEnable; }

    int BootpCount()
    {
        std::lock_guard<std::mutex> g(Mx);
        return Bootp.size();
    }
};

QByteArray BootpRequest(const QByteArray &AMac = QByteArray::fromHex("0256C6120102"))
{
    TBootpPacket p = TBootpPacket::Zeroed();
    p.ucOp = 1;
    p.ucHType = 1;
    p.ucHLen = 6;
    std::memcpy(p.pucCHAddr, AMac.constData(), 6);
    std::memcpy(p.pcSName, "VR01", 4);
    return QByteArray(reinterpret_cast<const char *>(p.ArrByte()), TBootpPacket::cSize);
}

QList<QNetworkDatagram> Drain(QUdpSocket &ASock, int AiExpect, int AiMs = 3000)
{
    QList<QNetworkDatagram> got;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < AiMs && got.size() < AiExpect) {
        ASock.waitForReadyRead(50);
        while (ASock.hasPendingDatagrams())
            got << ASock.receiveDatagram();
    }
    QTest::qWait(200);   // nothing more should come
    while (ASock.hasPendingDatagrams())
        got << ASock.receiveDatagram();
    return got;
}

} // namespace

class TstFwUpSvr : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bindingsFollowLocalAddresses();
    void portHeldByAnotherProgram();
    void bootpFilter_data();
    void bootpFilter();
    void broadcastRequestKeepsItsInterface();
    void upgradeModePacket_data();
    void upgradeModePacket();
    void bootpAnswer_data();
    void bootpAnswer();
    void readWithoutObserverRefused();
    void lastObserverStopsServer();
    void realClientsUnderLoss_data();
    void realClientsUnderLoss();
    void logWriterReplacedWhileListenersLog();
};

// Listener threads log every datagram while the window replaces the server's log writer and
// panes go away with their writers: nothing freed is used again (the sanitizer build reports
// it), and the writer made last still receives the lines. The BOOTP handler is called straight
// from worker threads as the port-67 listeners call it, so no network is needed.
void TstFwUpSvr::logWriterReplacedWhileListenersLog()
{
    TFwUpSvr svr;
    const TrSocketBinding from{"198.18.1.1", 67, "0.0.0.0", 68, 0};
    const QByteArray request = BootpRequest();
    std::atomic<bool> stop{false};
    std::atomic<int> logged{0};
    std::vector<std::thread> listeners;
    for (int t = 0; t < 2; ++t)
        listeners.emplace_back([&] {
            while (!stop) {
                svr.Server67().OnUdpRead(request, from);
                ++logged;
            }
        });
    QTRY_VERIFY(logged > 0);   // the listeners are under way
    const int before = logged;
    // At least 40 panes, and on until the listeners logged a good deal meanwhile (bounded).
    QElapsedTimer churn;
    churn.start();
    for (int pane = 0; pane < 40 || (logged - before < 2000 && churn.elapsed() < 10000); ++pane) {
        auto view = std::make_unique<TRecordingLogPane>();
        for (int writer = 0; writer < 5; ++writer) {
            svr.CreatLogCtrl(view.get());   // frees the previous writer
            QCoreApplication::processEvents();
        }
        view.reset();   // the pane frees its writer while the server still logs through it
    }
    stop = true;
    for (std::thread &t : listeners)
        t.join();
    QVERIFY(logged > before);

    TRecordingLogPane last;
    svr.CreatLogCtrl(&last);
    std::thread([&] { svr.Server67().OnUdpRead(request, from); }).join();
    QTRY_VERIFY(last.View().Contains("[BOOTP] 198.18.1.1:67 <- 0.0.0.0:68"));
}

void TstFwUpSvr::bindingsFollowLocalAddresses()
{
    TTestNet net;
    net.BuildStandard(2);
    VIREO_REQUIRE_TESTNET(net);
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TFwUpSvr svr;
    QVERIFY(svr.StartServer());
    QVERIFY(svr.GetbServerActive());
    const QStringList two{TTestNet::cWbIp1, TTestNet::cWbIp2};
    QCOMPARE(svr.IpList(), two);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(svr.Server9().Binding(i).sIP, two[i]);
        QCOMPARE(svr.Server9().Binding(i).iPort, quint16(9));
        QCOMPARE(svr.Server67().Binding(i).sIP, two[i]);
        QCOMPARE(svr.Server67().Binding(i).iPort, quint16(67));
        QCOMPARE(svr.Tftp().Binding(i).sIP, two[i]);
        QCOMPARE(svr.Tftp().Binding(i).iPort, quint16(69));
    }
    QVERIFY(svr.StopServer());
    QVERIFY(!svr.GetbServerActive());
    QCOMPARE(svr.Server67().BindingCount(), 2);   // bindings stay for the next start
    QVERIFY(svr.StartServer());
    QCOMPARE(svr.Tftp().BindingCount(), 2);
    // A new local address: everything is bound again.
    svr.StopServer();
    QVERIFY(net.AddAddress(net.Ns("wb"), "net1", "198.18.1.50/24"));
    QVERIFY(svr.StartServer());
    QCOMPARE(svr.IpList().size(), 3);
    QCOMPARE(svr.Server9().BindingCount(), 3);
    QCOMPARE(svr.Tftp().BindingCount(), 3);
    QVERIFY(svr.IpList().contains("198.18.1.50"));
}

void TstFwUpSvr::portHeldByAnotherProgram()
{
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, 67, QAbstractSocket::DontShareAddress));
    TRecordingLogPane pane;
    TFwUpSvr svr;
    svr.CreatLogCtrl(&pane);
    QVERIFY(!svr.StartServer());
    QVERIFY(!svr.GetbServerActive());
    QVERIFY(!svr.Server9().Active() && !svr.Server67().Active() && !svr.Tftp().Active());
    const QString warn = QStringLiteral("端口被占用\n端口号: 67\n进程ID: %1\n路径: %2")
                             .arg(::getpid()).arg(QCoreApplication::applicationFilePath());
    QTRY_VERIFY2(pane.View().Contains(warn), qPrintable(pane.View().Texts().join('|')));
    QVERIFY(!pane.View().Contains(QStringLiteral("端口号: 69")));
    QVERIFY(!pane.View().Contains(QStringLiteral("端口号: 9\n")));
    holder.close();
    QVERIFY(svr.StartServer());
}

void TstFwUpSvr::bootpFilter_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("forwarded");

    const QByteArray ok = BootpRequest();
    QTest::newRow("valid request") << ok << true;
    QTest::newRow("broadcast flag") << QByteArray(ok).replace(10, 1, "\x80") << false;
    QTest::newRow("301 bytes") << ok + "x" << false;
    QTest::newRow("299 bytes") << ok.left(299) << false;
    QTest::newRow("reply, not request") << QByteArray(ok).replace(0, 1, "\x02") << false;
    QTest::newRow("not Ethernet") << QByteArray(ok).replace(1, 1, "\x06") << false;
    QTest::newRow("hops") << QByteArray(ok).replace(3, 1, "\x01") << false;
}

void TstFwUpSvr::bootpFilter()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, forwarded);
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TRecordingLogPane pane;
    auto svr = std::make_shared<TFwUpSvr>();
    svr->CreatLogCtrl(&pane);
    auto obs = std::make_shared<TFakeObserver>();
    svr->RegisterObserver(obs);
    QVERIFY(svr->StartServer());
    QUdpSocket sender;
    QString bindError;
    QVERIFY2(BindInNs(sender, net.Ns("mod"), QHostAddress(TTestNet::cModIp1), 6800, &bindError), qPrintable(bindError));
    QCOMPARE(sender.writeDatagram(datagram, QHostAddress(TTestNet::cWbIp1), 67), qint64(datagram.size()));
    // Every datagram is logged in hexadecimal, forwarded or not.
    const QString hex = datagram.left(4).toHex(' ').toUpper();
    QTRY_VERIFY(pane.View().Contains(QStringLiteral("[BOOTP] 198.18.1.1:67 <- 198.18.1.2:6800")));
    QVERIFY(pane.View().Contains(hex));
    QTest::qWait(100);
    QCOMPARE(obs->BootpCount(), forwarded ? 1 : 0);
}

void TstFwUpSvr::broadcastRequestKeepsItsInterface()
{
    TTestNet net;
    net.BuildStandard(2);
    VIREO_REQUIRE_TESTNET(net);
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    auto svr = std::make_shared<TFwUpSvr>();
    auto obs = std::make_shared<TFakeObserver>();
    svr->RegisterObserver(obs);
    QVERIFY(svr->StartServer());
    // From 0.0.0.0:68 to 255.255.255.255:67, first out of the second subnet, then the first.
    for (const char *out : {TTestNet::cModIp2, TTestNet::cModIp1}) {
        VIREO_ENTER_NS(modScope, net.Ns("mod"));
        QString err;
        const QByteArray req = BootpRequest();
        QVERIFY2(SendRawFrame(QHostAddress(out), BuildBootpClientFrame(req.mid(28, 6), req, 68, 67), &err),
                 qPrintable(err));
    }
    QTRY_COMPARE(obs->BootpCount(), 2);
    QTest::qWait(100);
    QCOMPARE(obs->BootpCount(), 2);   // each request reached one binding only
    std::lock_guard<std::mutex> g(obs->Mx);
    QCOMPARE(obs->Bootp[0].iIndex, 1);
    QCOMPARE(obs->Bootp[0].sIP, QString(TTestNet::cWbIp2));
    QCOMPARE(obs->Bootp[1].iIndex, 0);
    QCOMPARE(obs->Bootp[1].sIP, QString(TTestNet::cWbIp1));
    QCOMPARE(obs->Bootp[1].sPeerIP, QStringLiteral("0.0.0.0"));
    QCOMPARE(obs->Bootp[1].iPeerPort, quint16(68));
}

void TstFwUpSvr::upgradeModePacket_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("senders");

    const QStringList both{TTestNet::cWbIp1, TTestNet::cWbIp2};
    QTest::newRow("all interfaces") << "D8B04C000102" << -1 << both;
    QTest::newRow("index out of range: all") << "D8B04C000102" << 7 << both;
    QTest::newRow("second interface") << "d8b04c000102" << 1 << QStringList{TTestNet::cWbIp2};
    QTest::newRow("separators") << "D8-B0-4C-00-01-02" << -1 << QStringList();
    QTest::newRow("11 digits") << "D8B04C00010" << -1 << QStringList();
}

void TstFwUpSvr::upgradeModePacket()
{
    QFETCH(QString, mac);
    QFETCH(int, index);
    QFETCH(QStringList, senders);
    TTestNet net;
    net.BuildStandard(2);
    VIREO_REQUIRE_TESTNET(net);
    QUdpSocket module;
    QString bindError;
    QVERIFY2(BindInNs(module, net.Ns("mod"), QHostAddress(TTestNet::cModIp1), 9, &bindError), qPrintable(bindError));
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TRecordingLogPane pane;
    TFwUpSvr svr;
    svr.CreatLogCtrl(&pane);
    QVERIFY(svr.StartServer());
    svr.TurnToUpMode(mac, TTestNet::cModIp1, index);
    const QList<QNetworkDatagram> got = Drain(module, senders.size());
    QCOMPARE(got.size(), senders.size());
    const QByteArray expected = QByteArray::fromHex("AAAAAAAAAAAA" "D8B04C000102" "D8B04C000102" "D8B04C000102" "D8B04C000102");
    QStringList from;
    for (const QNetworkDatagram &d : got) {
        QCOMPARE(d.data(), expected);
        QCOMPARE(d.senderPort(), 9);
        from << d.senderAddress().toString();
    }
    from.sort();
    QCOMPARE(from, senders);
    for (const QString &s : senders)
        QTRY_VERIFY(pane.View().Contains(QStringLiteral("%1:9 -> 198.18.1.2:9").arg(s)));
    QVERIFY(senders.isEmpty() || pane.View().Contains(expected.toHex(' ').toUpper() + ' '));
}

void TstFwUpSvr::bootpAnswer_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("senders");

    QTest::newRow("interface of the request") << 1 << QStringList{TTestNet::cWbIp2};
    QTest::newRow("index 5 of 2: every interface") << 5 << QStringList{TTestNet::cWbIp1, TTestNet::cWbIp2};
}

void TstFwUpSvr::bootpAnswer()
{
    QFETCH(int, index);
    QFETCH(QStringList, senders);
    TTestNet net;
    net.BuildStandard(2);
    VIREO_REQUIRE_TESTNET(net);
    QUdpSocket module;
    QString bindError;
    QVERIFY2(BindInNs(module, net.Ns("mod"), QHostAddress::AnyIPv4, 68, &bindError), qPrintable(bindError));
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TFwUpSvr svr;
    QVERIFY(svr.StartServer());
    QByteArray answer = BootpRequest();
    answer[0] = 2;
    svr.RespondBootp(reinterpret_cast<const quint8 *>(answer.constData()), answer.size(), index);
    const QList<QNetworkDatagram> got = Drain(module, senders.size());
    QStringList from;
    for (const QNetworkDatagram &d : got) {
        QCOMPARE(d.data(), answer);
        QCOMPARE(d.senderPort(), 67);
        QCOMPARE(d.destinationAddress(), QHostAddress(QHostAddress::Broadcast));
        from << d.senderAddress().toString();
    }
    from.sort();
    QCOMPARE(from, senders);
}

void TstFwUpSvr::readWithoutObserverRefused()
{
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TRecordingLogPane pane;
    auto svr = std::make_shared<TFwUpSvr>();
    svr->CreatLogCtrl(&pane);
    auto obs = std::make_shared<TFakeObserver>();
    obs->bEnable = false;   // its run has ended
    obs->Content = "never sent";
    svr->RegisterObserver(obs);
    QVERIFY(svr->StartServer());
    TrTftpFetchResult r;
    {
        VIREO_ENTER_NS(modScope, net.Ns("mod"));
        TrTftpFetch f;
        f.Server = {0xC6120101, 69};   // 198.18.1.1
        f.sFile = "C:\\anything.bin";
        r = TftpFetch(f);
    }
    QVERIFY(!r.bOk);
    QCOMPARE(r.iErrorCode, 2);
    QTRY_VERIFY(pane.View().Contains(QStringLiteral("198.18.1.2:")));
    QTRY_VERIFY(pane.View().Contains(QStringLiteral("请求文件 C:\\anything.bin")));
    QVERIFY(!pane.View().Contains(QStringLiteral("固件升级")));
}

void TstFwUpSvr::lastObserverStopsServer()
{
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    auto svr = std::make_shared<TFwUpSvr>();
    auto a = std::make_shared<TFakeObserver>();
    auto b = std::make_shared<TFakeObserver>();
    b->sDevIp = "198.18.1.9";
    svr->RegisterObserver(a);
    svr->RegisterObserver(a);   // once only
    svr->RegisterObserver(b);
    QCOMPARE(svr->ObserverCount(), 2);
    QVERIFY(svr->ObserverDevIpExists("198.18.1.9"));
    QVERIFY(!svr->ObserverDevIpExists("198.18.1.90"));
    QVERIFY(svr->StartServer());
    svr->UnregisterObserver(a.get());
    QVERIFY(svr->GetbServerActive());
    svr->UnregisterObserver(b.get());
    QVERIFY(!svr->GetbServerActive());
    QVERIFY(!svr->Server9().Active() && !svr->Server67().Active() && !svr->Tftp().Active());
    svr->RegisterObserver(a);
    QVERIFY(!svr->GetbServerActive());   // only a run's start starts it again
}

void TstFwUpSvr::realClientsUnderLoss_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<double>("lossToServer");
    QTest::addColumn<double>("lossToClient");

    // atftp cannot take lost ACKs: it answers a repeated block once and then
    // ignores the repeats, and it aborts on a repeated OACK. Its rows lose
    // data only; curl's lose both ways.
    QTest::newRow("curl bare, both ways") << "curl" << QStringList{"--tftp-no-options"} << 0.05 << 0.05;
    QTest::newRow("atftp bare, data lost") << "atftp" << QStringList() << 0.0 << 0.1;
    QTest::newRow("atftp windowsize 4, data lost") << "atftp" << QStringList{"--option", "windowsize 4"} << 0.0 << 0.1;
}

void TstFwUpSvr::realClientsUnderLoss()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(double, lossToServer);
    QFETCH(double, lossToClient);
    if (QStandardPaths::findExecutable(tool).isEmpty())
        QSKIP(qPrintable(tool + " is not installed (scripts/setup.sh installs it)"));
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    if (lossToServer > 0)
        QVERIFY(net.AddRandomUdpLoss(net.Ns("wb"), lossToServer));
    if (lossToClient > 0)
        QVERIFY(net.AddRandomUdpLoss(net.Ns("mod"), lossToClient));
    QByteArray content(24 * 1024 + 100, Qt::Uninitialized);
    QRandomGenerator g(5);
    for (char &c : content)
        c = static_cast<char>(g.bounded(256));

    VIREO_ENTER_NS(scope, net.Ns("wb"));
    auto svr = std::make_shared<TFwUpSvr>();
    svr->Tftp().Timing.iRetransmitMs = 100;
    svr->Tftp().Timing.iMaxRetries = 20;
    auto obs = std::make_shared<TFakeObserver>();
    obs->Content = content;
    svr->RegisterObserver(obs);
    QVERIFY(svr->StartServer());
    QTemporaryDir dir;
    const QString out = dir.filePath("got.bin");
    QStringList full;
    if (tool == "curl")
        full << "-s" << "-S" << "--max-time" << "50" << args << "-o" << out << "tftp://198.18.1.1/fw.bin";
    else
        full << args << "-g" << "-r" << "fw.bin" << "-l" << out << TTestNet::cWbIp1;
    QByteArray output;
    const int rc = net.Run(net.Ns("mod"), tool, full, &output, 55000);
    QVERIFY2(rc == 0, output.constData());
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll() == content);
    QTRY_VERIFY_WITH_TIMEOUT(!obs->Results.isEmpty(), 5000);
}

QTEST_GUILESS_MAIN(TstFwUpSvr)
#include "tst_fwup_svr.moc"
