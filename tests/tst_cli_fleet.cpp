// The companion's fleet operations end to end in test networks: a range search that reaches
// modules behind a router (where the broadcast search does not), 30 modules at one factory
// address given 30 sequential addresses with a taken one passed over, 8 modules upgraded 4 at
// a time byte-exact while a wrong firmware identity and a module that goes silent mid-transfer
// fail alone, and the refusals (too large a range, a plan that leaves its subnet, an
// unreadable firmware file) that leave everything as it was.
#include "SimLauncher.h"
#include "TestNet.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Standard output and error, merged; the one-line reasons start with "vireo-cli:".
struct TCliRun
{
    int iRc = -1;
    QByteArray Out;
    QStringList Lines() const
    {
        QStringList out;
        for (const QString &l : QString::fromUtf8(Out).split(u'\n', Qt::SkipEmptyParts))
            if (!l.startsWith(QLatin1String("vireo-cli:")))
                out << l;
        return out;
    }
    QString Reason() const
    {
        for (const QString &l : QString::fromUtf8(Out).split(u'\n', Qt::SkipEmptyParts))
            if (l.startsWith(QLatin1String("vireo-cli:")))
                return l;
        return QString();
    }
    // The last line that parses as JSON.
    QJsonDocument Json() const
    {
        const QList<QByteArray> lines = Out.split('\n');
        for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
            const QJsonDocument d = QJsonDocument::fromJson(*it);
            if (!d.isNull())
                return d;
        }
        return QJsonDocument();
    }
};

QStringList Ips(const QJsonArray &AList, const QString &AsKey = QStringLiteral("ip"))
{
    QStringList out;
    for (const QJsonValue &v : AList)
        out << v.toObject().value(AsKey).toString();
    return out;
}

QString Mac(int AiModule) { return QStringLiteral("02560000AA%1").arg(AiModule, 2, 16, QLatin1Char('0')).toUpper(); }

} // namespace

class TstCliFleet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rangeSearchCrossesTheRouter();
    void addressFleetAtOneFactoryAddress();
    void upgradeEightFourAtATime();

private:
    TCliRun Cli(TTestNet &ANet, const QStringList &AArgs, int AiTimeoutMs = 60000);
    QTemporaryDir FDir;
    QString FsCfg;
};

void TstCliFleet::initTestCase()
{
    QFile f(FDir.filePath("Cfg.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Search]\r\nWord=VIREO-SCAN\r\nPort=48899\r\n");
    FsCfg = f.fileName();
}

TCliRun TstCliFleet::Cli(TTestNet &ANet, const QStringList &AArgs, int AiTimeoutMs)
{
    QStringList args = AArgs;
    args.insert(1, "--config=" + FsCfg);
    TCliRun r;
    r.iRc = ANet.Run(ANet.Ns("wb"), BuiltProgram("vireo-cli"), args, &r.Out, AiTimeoutMs);
    return r;
}

void TstCliFleet::rangeSearchCrossesTheRouter()
{
    TTestNet net;
    net.BuildStandard(1);
    net.AddRouter();
    net.AddAddresses(net.Ns("far"), "net", "198.19.16.1", 5);
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY2(StartSimulator(net, net.Ns("far"), {"--ip", "198.19.16.1", "--modules", "5"}), qPrintable(SimulatorError()));
    QVERIFY2(StartSimulator(net, net.Ns("mod"), {"--ip", "198.18.1.2"}), qPrintable(SimulatorError()));

    // The broadcast finds the local module only.
    TCliRun r = Cli(net, {"search", "--json"});
    QCOMPARE(r.iRc, 0);
    QCOMPARE(Ips(r.Json().array()), QStringList{"198.18.1.2"});

    // With ranges (one reaching beyond the router, one local, overlapping) every module.
    r = Cli(net, {"search", "--json", "--range", "198.19.16.0/24", "--range", "198.18.1.1-198.18.1.9", "--range",
                  "198.19.16.3", "--rate", "5000"});
    QCOMPARE(r.iRc, 0);
    QStringList ips = Ips(r.Json().array());
    ips.sort();
    QCOMPARE(ips, (QStringList{"198.18.1.2", "198.19.16.1", "198.19.16.2", "198.19.16.3", "198.19.16.4",
                               "198.19.16.5"}));
    r = Cli(net, {"search", "--range", "198.19.16.4"});
    QCOMPARE(r.iRc, 0);
    QVERIFY2(r.Lines().filter(QRegularExpression("^198\\.19\\.16\\.4 ")).size() == 1, r.Out.constData());

    // Refused before anything is sent: more than a /16, bad texts, a rate out of bounds.
    struct TrCase
    {
        QStringList args;
        const char *reason;
    };
    const QList<TrCase> refusals{
        {{"--range", "198.18.0.0/15"}, "65536"},
        {{"--range", "198.19.0.0/16", "--range", "198.20.0.0-198.20.0.1"}, "65536"},
        {{"--range", "198.19.16.9-198.19.16.1"}, "198.19.16.9-198.19.16.1"},
        {{"--range", "198.19.16/24"}, "198.19.16/24"},
        {{"--range", "198.19.16.0/33"}, "198.19.16.0/33"},
        {{"--range", "198.19.16.0/24", "--rate", "0"}, "--rate"},
    };
    for (const TrCase &c : refusals) {
        r = Cli(net, QStringList{"search"} + c.args);
        QVERIFY2(r.iRc == 2, qPrintable(c.args.join(' ') + ": " + r.Out));
        QVERIFY2(r.Reason().contains(QLatin1String(c.reason)), qPrintable(r.Reason()));
        QVERIFY(r.Lines().isEmpty());
    }
}

void TstCliFleet::addressFleetAtOneFactoryAddress()
{
    constexpr int cFleet = 30;
    const QString factory = QStringLiteral("198.18.1.7");
    TTestNet net;
    net.BuildStandard(1);
    // The fleet in a namespace of its own: the factory address, and the addresses it will be
    // given (a module takes its new address at its restart when its namespace holds it).
    const QString fleet = net.AddHost("fleet", 1, 250);
    net.AddAddress(fleet, "net1", factory + "/24");
    net.AddAddresses(fleet, "net1", "198.18.1.10", 31);
    // Something else answers at 198.18.1.12 already.
    net.AddAddress(net.Ns("mod"), "net1", "198.18.1.12/24");
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY2(StartSimulator(net, fleet, {"--same-ip", "--ip", factory, "--modules", QString::number(cFleet),
                                         "--restart-ms", "100"}),
             qPrintable(SimulatorError()));
    QVERIFY2(StartSimulator(net, net.Ns("mod"), {"--ip", "198.18.1.12"}), qPrintable(SimulatorError()));

    // The modules' own gateway (192.168.0.1, as shipped) lies outside the new subnet: refused.
    TCliRun r = Cli(net, {"address", factory, "--start", "198.18.1.10"});
    QCOMPARE(r.iRc, 2);
    QVERIFY2(r.Reason().contains("198.18.1"), qPrintable(r.Out));
    // Other plans that cannot be: the start is the subnet's broadcast address, the gateway in
    // another subnet than the start, too few addresses left, a target nobody answered for.
    const QList<QStringList> refused{
        {"address", factory, "--start", "198.18.1.255", "--gateway", "198.18.1.254"},
        {"address", factory, "--start", "198.18.2.10", "--mask", "255.255.255.0", "--gateway", "198.18.1.254"},
        {"address", factory, "--start", "198.18.1.230", "--gateway", "198.18.1.1"},
        {"address", factory, "--start", "198.18.1.10", "--mask", "255.0.255.0", "--gateway", "198.18.1.254"},
    };
    for (const QStringList &args : refused) {
        r = Cli(net, args);
        QVERIFY2(r.iRc == 2, qPrintable(args.join(' ') + ": " + r.Out));
        QVERIFY2(r.Reason().startsWith("vireo-cli: no plan: "), qPrintable(r.Reason()));
    }
    r = Cli(net, {"address", "0256000000FF", "--start", "198.18.1.10", "--gateway", "198.18.1.254"});
    QCOMPARE(r.iRc, 3);
    QVERIFY2(r.Reason().contains("0256000000FF"), qPrintable(r.Out));

    // The plan: 30 addresses from .10, .12 passed over; nothing saved yet.
    r = Cli(net, {"address", factory, "--start", "198.18.1.10", "--gateway", "198.18.1.254", "--order", "mac",
                  "--json", "--wait", "1500"});
    QVERIFY2(r.iRc == 0, r.Out.constData());
    QJsonObject plan = r.Json().object();
    QCOMPARE(plan.value("mask").toString(), QStringLiteral("255.255.255.0"));
    const QJsonArray rows = plan.value("plan").toArray();
    QCOMPARE(rows.size(), cFleet);
    QCOMPARE(rows.first().toObject().value("new_ip").toString(), QStringLiteral("198.18.1.10"));
    QCOMPARE(rows.first().toObject().value("mac").toString(), QStringLiteral("02FA00000001"));
    QCOMPARE(rows.last().toObject().value("new_ip").toString(), QStringLiteral("198.18.1.40"));
    QVERIFY(!Ips(rows, "new_ip").contains("198.18.1.12"));
    QCOMPARE(Ips(plan.value("skipped").toArray()), QStringList{"198.18.1.12"});
    r = Cli(net, {"search", "--json"});
    QCOMPARE(Ips(r.Json().array()).count(factory), 1);   // one path: still all at the factory address

    // The run, the targets named in reverse MAC order and planned in that order: the network
    // delivers to the modules at the shared address in its own order (here the lowest MAC
    // first), and each is given the address planned for its MAC all the same.
    QStringList reversed{"address"};
    for (int i = cFleet; i >= 1; --i)
        reversed << QStringLiteral("02FA000000%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();
    r = Cli(net, reversed + QStringList{"--start", "198.18.1.10", "--gateway", "198.18.1.254", "--yes", "--json",
                                        "--wait", "1500"},
            120000);
    QVERIFY2(r.iRc == 0, r.Out.constData());
    const QJsonArray results = r.Json().array();
    QCOMPARE(results.size(), cFleet);
    QHash<QString, QString> planned;
    for (const QJsonValue &v : results) {
        const QJsonObject o = v.toObject();
        QCOMPARE(o.value("result").toString(), QStringLiteral("ok"));
        planned.insert(o.value("mac").toString(), o.value("new_ip").toString());
    }
    QCOMPARE(planned.value("02FA0000001E"), QStringLiteral("198.18.1.10"));
    QCOMPARE(planned.value("02FA00000001"), QStringLiteral("198.18.1.40"));

    // Afterwards a search lists 31 distinct addresses, each module at its planned one.
    r = Cli(net, {"search", "--json", "--wait", "2000"});
    QCOMPARE(r.iRc, 0);
    const QJsonArray after = r.Json().array();
    QVERIFY2(after.size() == cFleet + 1, r.Out.constData());
    QSet<QString> distinct;
    for (const QJsonValue &v : after) {
        const QJsonObject o = v.toObject();
        distinct.insert(o.value("ip").toString());
        if (planned.contains(o.value("mac").toString()))
            QCOMPARE(o.value("ip").toString(), planned.value(o.value("mac").toString()));
        else
            QCOMPARE(o.value("ip").toString(), QStringLiteral("198.18.1.12"));
    }
    QCOMPARE(distinct.size(), cFleet + 1);
    QVERIFY(!distinct.contains(factory));
}

void TstCliFleet::upgradeEightFourAtATime()
{
    TTestNet net;
    net.BuildStandard(1);
    net.AddAddresses(net.Ns("mod"), "net1", "198.18.1.3", 7);
    VIREO_REQUIRE_TESTNET(net);
    const QString wrong = Mac(5), gone = Mac(7);
    QProcess *sim = StartSimulator(net, net.Ns("mod"),
                                   {"--upgrade", "--bootp-retry", "300", "--ip", "198.18.1.2", "--modules", "8", "--mac",
                                    Mac(1), "--upgrade-fault-of", wrong + "=wrong-id", "--upgrade-fault-of",
                                    gone + "=stop-mid", "--tftp-option", "blksize=1428"});
    QVERIFY2(sim, qPrintable(SimulatorError()));

    QByteArray body(300000, Qt::Uninitialized);
    QRandomGenerator(21).fillRange(reinterpret_cast<quint32 *>(body.data()), body.size() / 4);
    QFile fw(FDir.filePath("fw.bin"));
    QVERIFY(fw.open(QIODevice::WriteOnly));
    fw.write("VR01" + body);
    fw.close();
    const QByteArray sha = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();

    // Refused before any module is touched: no such file, nothing beyond the identity, a
    // parallel count out of bounds, --all with targets.
    QFile shortFile(FDir.filePath("short.bin"));
    QVERIFY(shortFile.open(QIODevice::WriteOnly));
    shortFile.write("VR0");
    shortFile.close();
    const QList<QStringList> refused{
        {"upgrade", "--all", "--file", FDir.filePath("none.bin")},
        {"upgrade", "--all", "--file", shortFile.fileName()},
        {"upgrade", "--all", "--file", fw.fileName(), "--parallel", "0"},
        {"upgrade", "--all", Mac(1), "--file", fw.fileName()},
    };
    for (const QStringList &args : refused) {
        const TCliRun r = Cli(net, args);
        QVERIFY2(r.iRc == 2, qPrintable(args.join(' ') + ": " + r.Out));
        QVERIFY(!r.Reason().isEmpty());
    }
    QVERIFY(!sim->readAllStandardOutput().contains("upgrade"));

    const TCliRun r = Cli(net, {"upgrade", "--all", "--file", fw.fileName(), "--parallel", "4", "--json"}, 120000);
    QVERIFY2(r.iRc == 3, r.Out.constData());
    QVERIFY2(r.Reason().contains("2 of 8"), qPrintable(r.Reason()));
    const QJsonArray list = r.Json().array();
    QCOMPARE(list.size(), 8);
    QByteArray simOut;
    QElapsedTimer t;
    t.start();
    while (simOut.count("upgrade-ok") < 6 && t.elapsed() < 5000) {
        sim->waitForReadyRead(50);
        simOut += sim->readAllStandardOutput();
    }
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        const QString mac = o.value("mac").toString();
        const int n = mac.right(2).toInt(nullptr, 16);
        QCOMPARE(o.value("ip").toString(), QStringLiteral("198.18.1.%1").arg(n + 1));
        if (mac == wrong || mac == gone) {
            QCOMPARE(o.value("result").toString(), QStringLiteral("failed"));
            QVERIFY(!simOut.contains("upgrade-ok " + mac.toLatin1()));
            continue;
        }
        QCOMPARE(o.value("result").toString(), QStringLiteral("ok"));
        QCOMPARE(o.value("bytes").toDouble(), double(body.size()));
        QVERIFY(o.value("seconds").toDouble() >= 0);
        QVERIFY2(simOut.contains(QStringLiteral("upgrade-ok %1 %2 %3").arg(mac).arg(body.size()).arg(sha).toLatin1()),
                 simOut.constData());
    }
    // The silent module was cut off part way through.
    for (const QJsonValue &v : list)
        if (v.toObject().value("mac").toString() == gone) {
            QVERIFY(v.toObject().value("bytes").toDouble() > 0);
            QVERIFY(v.toObject().value("bytes").toDouble() < body.size());
        }
}

QTEST_GUILESS_MAIN(TstCliFleet)
#include "tst_cli_fleet.moc"
