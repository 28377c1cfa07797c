// The simulator as the fleet operations meet it: a module takes a saved address at its restart
// (and goes silent at one it cannot have), modules sharing one factory address each answer the
// search, a datagram to the shared address reaches one of them only, and, with an interface per
// module carrying its MAC, 30 modules at one factory address are given 30 sequential addresses
// one by one (the workbench's neighbour entry for the shared address pinned to each module's
// MAC in turn), passing over an address already taken.
#include "catalogue/uAddressCommand.h"
#include "catalogue/uDmSql.h"
#include "model/uAddressPlan.h"

#include "SimLauncher.h"
#include "TestNet.h"
#include "support/uPublic.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

namespace {

constexpr quint16 cPort = 48899;

struct TAnswer
{
    QString sIp, sMac;
};

// The workbench's side: one socket in "wb" that searches and talks to modules.
class TWbSocket
{
public:
    QUdpSocket Sock;
    bool Bind(const TTestNet &ANet, QString *AError)
    {
        return BindInNs(Sock, ANet.Ns("wb"), QHostAddress(TTestNet::cWbIp1), 0, AError);
    }
    // Everything that arrives within AiMs (from which address).
    QList<QNetworkDatagram> Collect(int AiMs)
    {
        QList<QNetworkDatagram> out;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < AiMs) {
            Sock.waitForReadyRead(10);
            while (Sock.hasPendingDatagrams())
                out << Sock.receiveDatagram();
        }
        return out;
    }
    // Search answers to a search sent to AsTo (the broadcast address by default), collected for
    // AiMs; when AiExpect answers are due, for up to ten times as long until they are all in
    // (a loaded machine delays a fleet's answers, it does not lose them).
    QList<TAnswer> Search(const QString &AsTo = gsBroadcastIp, int AiMs = 400, int AiExpect = 0)
    {
        Sock.writeDatagram(gsDefSearchWord.toLatin1(), QHostAddress(AsTo), cPort);
        QList<TAnswer> out;
        QElapsedTimer t;
        t.start();
        do {
            for (const QNetworkDatagram &d : Collect(AiMs)) {
                const QList<QByteArray> f = d.data().trimmed().split(',');
                if (f.size() == 4)
                    out << TAnswer{QString::fromLatin1(f[0]), QString::fromLatin1(f[1])};
            }
        } while (out.size() < AiExpect && t.elapsed() < 10 * AiMs);
        return out;
    }
    // The reply text of one exchange with the module at AsTo ("" when none came).
    QByteArray Ask(const QString &AsTo, const QByteArray &AText, int AiMs = 1500)
    {
        Sock.writeDatagram(AText, QHostAddress(AsTo), cPort);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < AiMs) {
            Sock.waitForReadyRead(10);
            if (Sock.hasPendingDatagrams())
                return Sock.receiveDatagram().data();
        }
        return QByteArray();
    }
};

QString IpOf(const QList<TAnswer> &AAnswers, const QString &AsMac)
{
    for (const TAnswer &a : AAnswers)
        if (a.sMac == AsMac)
            return a.sIp;
    return QString();
}

bool SimSays(QProcess *ASim, QByteArray &AOut, const QByteArray &AText, int AiMs = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!AOut.contains(AText) && t.elapsed() < AiMs) {
        ASim->waitForReadyRead(20);
        AOut += ASim->readAllStandardOutput();
    }
    return AOut.contains(AText);
}

} // namespace

class TstSimAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addressTakenAtRestart();
    void sharedAddressReachesOneModule();
    void fleetAtOneFactoryAddress();
};

void TstSimAddress::addressTakenAtRestart()
{
    TTestNet net;
    net.BuildStandard(1);
    for (const char *ip : {"198.18.1.3/24", "198.18.1.20/24"})
        net.AddAddress(net.Ns("mod"), "net1", ip);
    VIREO_REQUIRE_TESTNET(net);
    QProcess *sim = StartSimulator(net, net.Ns("mod"), {"--ips", "198.18.1.2,198.18.1.3", "--restart-ms", "400"});
    QVERIFY2(sim, qPrintable(SimulatorError()));
    QByteArray out;
    TWbSocket wb;
    QString error;
    QVERIFY2(wb.Bind(net, &error), qPrintable(error));
    const QString macA = QStringLiteral("0256C6120102"), macB = QStringLiteral("0256C6120103");

    // The address command reports where the module is; a save is only stored.
    QCOMPARE(wb.Ask("198.18.1.2", "AT+NETIP\r"), QByteArray("+OK=STATIC,198.18.1.2,255.255.255.0,192.168.0.1\r\n"));
    QCOMPARE(wb.Ask("198.18.1.2", "AT+NETIP=STATIC,198.18.1.20,255.255.255.0,198.18.1.254\r"), QByteArray("+OK\r\n"));
    QCOMPARE(IpOf(wb.Search(), macA), QStringLiteral("198.18.1.2"));
    QCOMPARE(wb.Ask("198.18.1.2", "AT+NETIP=STATIC,198.18.1.300,255.255.255.0,198.18.1.254\r"),
             QByteArray("ERR=-2\r\n"));
    // The restart: answered from the old address, then silence, then the new address. A
    // search sent to the new address while it restarts goes unanswered (nobody holds it yet),
    // by that module and every other.
    QCOMPARE(wb.Ask("198.18.1.2", "AT+Z\r"), QByteArray("+OK\r\n"));
    QCOMPARE(wb.Search("198.18.1.20", 200).size(), 0);
    QCOMPARE(IpOf(wb.Search("255.255.255.255", 200), macA), QString());
    QVERIFY(SimSays(sim, out, "address-changed " + macA.toLatin1() + " 198.18.1.2 198.18.1.20"));
    QCOMPARE(IpOf(wb.Search(), macA), QStringLiteral("198.18.1.20"));
    QCOMPARE(wb.Ask("198.18.1.20", "AT+NETIP\r"), QByteArray("+OK=STATIC,198.18.1.20,255.255.255.0,198.18.1.254\r\n"));
    QCOMPARE(wb.Ask("198.18.1.2", "AT+MAC\r", 300), QByteArray());   // nobody there any more
    // In DHCP mode (no server here) a restart leaves the address as it is.
    QCOMPARE(wb.Ask("198.18.1.20", "AT+NETIP=DHCP,198.18.1.2,255.255.255.0,198.18.1.254\rAT+Z\r"),
             QByteArray("+OK\r\n+OK\r\n"));
    QTest::qWait(600);
    QCOMPARE(IpOf(wb.Search(), macA), QStringLiteral("198.18.1.20"));

    // An address the simulator cannot hold: the module goes silent there.
    QCOMPARE(wb.Ask("198.18.1.3", "AT+NETIP=STATIC,198.18.1.99,255.255.255.0,198.18.1.254\rAT+Z\r"),
             QByteArray("+OK\r\n+OK\r\n"));
    QVERIFY(SimSays(sim, out, "address-unavailable " + macB.toLatin1() + " 198.18.1.99"));
    const QList<TAnswer> after = wb.Search();
    QCOMPARE(after.size(), 1);
    QCOMPARE(after.first().sMac, macA);
    QCOMPARE(wb.Ask("198.18.1.3", "AT+MAC\r", 300), QByteArray());
}

void TstSimAddress::sharedAddressReachesOneModule()
{
    TTestNet net;
    net.BuildStandard(1);
    net.AddAddress(net.Ns("mod"), "net1", "198.18.1.7/24");
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY2(StartSimulator(net, net.Ns("mod"), {"--same-ip", "--ip", "198.18.1.7", "--modules", "3"}),
             qPrintable(SimulatorError()));
    TWbSocket wb;
    QString error;
    QVERIFY2(wb.Bind(net, &error), qPrintable(error));
    // Every module answers the broadcast, each with its MAC, all from the same address.
    const QList<TAnswer> answers = wb.Search();
    QCOMPARE(answers.size(), 3);
    QStringList macs;
    for (const TAnswer &a : answers) {
        QCOMPARE(a.sIp, QStringLiteral("198.18.1.7"));
        macs << a.sMac;
    }
    macs.sort();
    QCOMPARE(macs, (QStringList{"02FA00000001", "02FA00000002", "02FA00000003"}));
    // A command to the shared address reaches one module only, and the sender cannot choose.
    wb.Sock.writeDatagram("AT+MAC\r", QHostAddress("198.18.1.7"), cPort);
    const QList<QNetworkDatagram> replies = wb.Collect(400);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.first().data(), QByteArray("+OK=02FA00000001\r\n"));
}

void TstSimAddress::fleetAtOneFactoryAddress()
{
    constexpr int cFleet = 30;
    const QString factory = QStringLiteral("198.18.1.7");
    TTestNet net;
    net.BuildStandard(1);
    // The fleet's namespace: one interface per module with its MAC, all at the factory address;
    // only the interface that holds an address answers ARP for it.
    const QString fleet = net.AddHost("fleet", 1, 250);
    net.SetSysctl(fleet, "net.ipv4.conf.all.arp_ignore", "1");
    net.SetSysctl(fleet, "net.ipv4.conf.all.arp_announce", "2");
    QStringList macs;
    for (int i = 1; i <= cFleet && net.Ok(); ++i) {
        macs << QStringLiteral("02FA000000%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();
        net.AddMacvlan(fleet, "net1", QStringLiteral("mv%1").arg(i), macs.last());
        net.AddAddress(fleet, QStringLiteral("mv%1").arg(i), factory + "/24");
    }
    // Something else already answers at 198.18.1.12.
    net.AddAddress(net.Ns("mod"), "net1", "198.18.1.12/24");
    VIREO_REQUIRE_TESTNET(net);
    QProcess *sim = StartSimulator(net, fleet, {"--same-ip", "--ip", factory, "--modules", QString::number(cFleet),
                                                "--devices", "mv%n"});
    QVERIFY2(sim, qPrintable(SimulatorError()));
    QVERIFY2(StartSimulator(net, net.Ns("mod"), {"--ip", "198.18.1.12"}), qPrintable(SimulatorError()));
    TWbSocket wb;
    QString error;
    QVERIFY2(wb.Bind(net, &error), qPrintable(error));

    // The search lists every module of the fleet once, and the other device.
    const QList<TAnswer> found = wb.Search(gsBroadcastIp, 800, cFleet + 1);
    QCOMPARE(found.size(), cFleet + 1);
    TrAddrPlanInput in;
    for (const TAnswer &a : found) {
        if (a.sIp == factory)
            in.Modules.push_back(TrAddrModule{a.sMac, QString(), a.sIp});
        else
            in.Taken << a.sIp;
    }
    QCOMPARE(int(in.Modules.size()), cFleet);
    QCOMPARE(in.Taken, QStringList{"198.18.1.12"});
    in.sStart = "198.18.1.10";
    in.sMask = "255.255.255.0";
    in.sGateway = "198.18.1.254";
    in.Order = aoMac;
    const TrAddrPlan plan = MakeAddressPlan(in);
    QVERIFY2(plan.Ok(), qPrintable(plan.sError));
    QCOMPARE(plan.Skipped.size(), size_t(1));
    QCOMPARE(plan.Skipped[0].sIp, QStringLiteral("198.18.1.12"));
    QCOMPARE(plan.Rows.back().sNewIp, QStringLiteral("198.18.1.40"));

    TDataModuleSql catalogue;
    QVERIFY(catalogue.SetDatabase(QStringLiteral(VIREO_BIN_DIR "/Cmdbase.db")));
    const TrAddressCommand cmd = TAddressCommand::FromCatalogue(catalogue, &error);
    QVERIFY2(cmd.Found(), qPrintable(error));

    // Each module's new address is on its interface beforehand (what a module does to itself).
    for (const TrAddrPlanRow &row : plan.Rows)
        QVERIFY2(net.AddAddress(fleet, QStringLiteral("mv%1").arg(macs.indexOf(row.sMac) + 1), row.sNewIp + "/24"),
                 qPrintable(net.Error()));
    // One module after the other: the shared address points at that module's MAC while it is
    // saved and restarted, then it must answer at its new address.
    for (const TrAddrPlanRow &row : plan.Rows) {
        QString mac = row.sMac.toLower();
        for (int i = 10; i > 0; i -= 2)
            mac.insert(i, u':');
        QVERIFY2(net.Ip(net.Ns("wb"), {"neigh", "replace", factory, "lladdr", mac, "dev", "net1", "nud", "permanent"}),
                 qPrintable(net.Error()));
        const QString text =
            cmd.SaveText(cmd.SaveValues({}, row.sNewIp, plan.sMask, plan.sGateway)) + cmd.RestartText();
        QCOMPARE(wb.Ask(factory, text.toLatin1()), QByteArray("+OK\r\n+OK\r\n"));
        // A search that arrives while the module is still restarting goes unanswered: ask again.
        QList<TAnswer> at;
        for (int tries = 0; tries < 5 && at.isEmpty(); ++tries)
            at = wb.Search(row.sNewIp, 300, 1);
        QCOMPARE(at.size(), 1);
        QCOMPARE(at.first().sMac, row.sMac);
    }
    QVERIFY(net.Ip(net.Ns("wb"), {"neigh", "del", factory, "dev", "net1"}));

    // Afterwards: 30 distinct addresses, each module where the plan put it, none at the factory
    // address, and the taken address still the other device's alone.
    const QList<TAnswer> after = wb.Search(gsBroadcastIp, 800, cFleet + 1);
    QCOMPARE(after.size(), cFleet + 1);
    QSet<QString> addresses;
    for (const TAnswer &a : after)
        addresses.insert(a.sIp);
    QCOMPARE(addresses.size(), cFleet + 1);
    QVERIFY(!addresses.contains(factory));
    for (const TrAddrPlanRow &row : plan.Rows)
        QCOMPARE(IpOf(after, row.sMac), row.sNewIp);
    QCOMPARE(IpOf(after, "0256C612010C"), QStringLiteral("198.18.1.12"));
}

QTEST_GUILESS_MAIN(TstSimAddress)
#include "tst_sim_address.moc"
