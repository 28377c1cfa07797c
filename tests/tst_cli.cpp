// The command-line companion against simulated modules in a test network: what it prints
// and the exit status for success, failures, missing devices, silence and usage errors.
#include "SimLauncher.h"
#include "TestNet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { FNet.reset(); }
    void searchListsEveryAnswer();
    void getReadsCatalogueCommands();
    void setThenGet();
    void sendRawText();
    void silentDeviceIsNoReply();
    void failures_data();
    void failures();

private:
    // Runs vireo-cli in the workbench namespace; returns its exit status.
    int Cli(const QStringList &AArgs, QByteArray *AOut = nullptr);
    std::unique_ptr<TTestNet> FNet;
};

// Output lines without the one-line reasons on standard error (merged into the output).
QStringList Lines(const QByteArray &AOut)
{
    QStringList out;
    for (const QString &l : QString::fromUtf8(AOut).split(u'\n', Qt::SkipEmptyParts))
        if (!l.startsWith(QLatin1String("vireo-cli:")))
            out << l;
    return out;
}

int TestCli::Cli(const QStringList &AArgs, QByteArray *AOut)
{
    QByteArray out;
    const int rc = FNet->Run(FNet->Ns("wb"), BuiltProgram("vireo-cli"), AArgs, &out, 30000);
    if (AOut)
        *AOut = out;
    return rc;
}

void TestCli::initTestCase()
{
    FNet = std::make_unique<TTestNet>();
    FNet->BuildStandard(2);
    if (FNet->Unavailable())
        VIREO_NO_TESTNET(FNet->Error());
    QVERIFY2(FNet->Ok(), qPrintable(FNet->Error()));
    // Two modules on the module side (reachable through both workbench interfaces) and a
    // slow one that answers the search at once but every command only after 2 s.
    QVERIFY(FNet->AddAddress(FNet->Ns("mod"), "net1", "198.18.1.10/24"));
    QVERIFY(FNet->AddAddress(FNet->Ns("mod"), "net1", "198.18.1.20/24"));
    const QString slow = FNet->AddHost("slow", 1, 30);
    QVERIFY2(FNet->Ok(), qPrintable(FNet->Error()));
    QVERIFY2(StartSimulator(*FNet, FNet->Ns("mod"), {"--ips", "198.18.1.10,198.18.1.20"}),
             qPrintable(SimulatorError()));
    QVERIFY2(StartSimulator(*FNet, slow, {"--ip", "198.18.1.30", "--delay", "2000"}),
             qPrintable(SimulatorError()));
}

void TestCli::searchListsEveryAnswer()
{
    QByteArray out;
    QCOMPARE(Cli({"search"}, &out), 0);
    const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    // .10 and .20 answer through both interfaces, .30 only through the first.
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.contains(QStringLiteral("198.18.1.10 0256C612010A VIREO-SIM-1 V2.1.7")));
    QCOMPARE(lines.filter(QStringLiteral("198.18.1.20 0256C6120114 VIREO-SIM-2")).size(), 2);

    QCOMPARE(Cli({"search", "--json", "--wait", "300"}, &out), 0);
    const QJsonArray list = QJsonDocument::fromJson(out).array();
    QCOMPARE(list.size(), 5);
    int viaSecond = 0;
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        QCOMPARE(o.value("peer_ip").toString(), o.value("ip").toString());
        QCOMPARE(o.value("peer_port").toInt(), 48899);
        if (o.value("binding").toInt() == 1) {
            QCOMPARE(o.value("local_ip").toString(), QStringLiteral("198.18.2.1"));
            ++viaSecond;
        }
    }
    QCOMPARE(viaSecond, 2);

    // Another search word: nobody answers, which is no error.
    QCOMPARE(Cli({"search", "--word", "SOMETHING", "--wait", "200"}, &out), 0);
    QVERIFY(out.trimmed().isEmpty());
}

void TestCli::getReadsCatalogueCommands()
{
    QByteArray out;
    QCOMPARE(Cli({"get", "198.18.1.10"}, &out), 0);
    const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 10, out.constData());
    for (const QString &l : lines)
        QVERIFY2(l.section(u' ', 1, 1) == QLatin1String("ok"), qPrintable(l));
    QVERIFY(lines.contains(QStringLiteral("VER ok V2.1.7")));
    QVERIFY(lines.contains(QStringLiteral("MAC ok 0256C612010A")));

    // By MAC (any case), chosen commands only, JSON with parameter names.
    QCOMPARE(Cli({"get", "0256c6120114", "UART", "VER", "--json"}, &out), 0);
    const QJsonArray list = QJsonDocument::fromJson(out).array();
    QCOMPARE(list.size(), 2);
    for (const QJsonValue &v : list)
        QCOMPARE(v.toObject().value("status").toString(), QStringLiteral("ok"));
    const QJsonObject uart = list.at(0).toObject().value("cmd") == QLatin1String("UART") ? list.at(0).toObject()
                                                                                        : list.at(1).toObject();
    QVERIFY(uart.value("values").toArray().size() > 1);
    QVERIFY(!uart.value("values").toArray().at(0).toObject().value("name").toString().isEmpty());
}

void TestCli::setThenGet()
{
    QByteArray out;
    QCOMPARE(Cli({"set", "198.18.1.20", "MID=bench-01"}, &out), 0);
    QCOMPARE(out.trimmed(), QByteArray("MID ok"));
    QCOMPARE(Cli({"get", "198.18.1.20", "MID"}, &out), 0);
    QCOMPARE(out.trimmed(), QByteArray("MID ok bench-01"));

    // One good and two refused value sets: each has its own result; the status says failure.
    QCOMPARE(Cli({"set", "198.18.1.20", "MID=again", "NOSUCH=1", "UART=1,2"}, &out), 3);
    const QStringList lines = Lines(out);
    QVERIFY(out.contains("vireo-cli: some values were not saved"));
    QCOMPARE(lines, (QStringList{"MID ok", "NOSUCH failed ERR=-1", "UART failed ERR=-2"}));
    QCOMPARE(Cli({"get", "198.18.1.20", "MID"}, &out), 0);
    QCOMPARE(out.trimmed(), QByteArray("MID ok again"));

    // Factory values come back with AT+RELD.
    QCOMPARE(Cli({"send", "198.18.1.20", "AT+RELD\\r"}, &out), 0);
    QCOMPARE(out.trimmed(), QByteArray("AT+RELD\n+OK")); // echo is on since the last set
    QCOMPARE(Cli({"get", "198.18.1.20", "MID"}, &out), 0);
    QVERIFY(out.startsWith("MID ok ") && !out.contains("again"));
}

void TestCli::sendRawText()
{
    QByteArray out;
    QCOMPARE(Cli({"send", "198.18.1.10", "AT+E=ON\\rAT+VER\\r"}, &out), 0);
    QCOMPARE(QString::fromUtf8(out).trimmed(), QStringLiteral("AT+E=ON\n+OK\nAT+VER\n+OK=V2.1.7"));
    QCOMPARE(Cli({"send", "198.18.1.10", "AT+MAC\\r", "--json"}, &out), 0);
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    QCOMPARE(o.value("sent").toString(), QStringLiteral("AT+MAC\r"));
    QVERIFY(o.value("reply").toString().contains(QStringLiteral("+OK=0256C612010A\r\n")));
}

void TestCli::silentDeviceIsNoReply()
{
    QByteArray out;
    QCOMPARE(Cli({"get", "198.18.1.30", "VER", "MAC", "--timeout", "300"}, &out), 3);
    QCOMPARE(Lines(out), (QStringList{"VER no reply", "MAC no reply"}));
    QCOMPARE(Cli({"send", "198.18.1.30", "AT\\r", "--timeout", "300"}, &out), 3);
    QVERIFY(out.contains("no reply"));
}

void TestCli::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no command") << QStringList{} << 2 << "Usage";
    QTest::newRow("unknown command") << QStringList{"fly"} << 2 << "unknown command";
    QTest::newRow("unknown option") << QStringList{"search", "--bogus"} << 2 << "bogus";
    QTest::newRow("bad port") << QStringList{"search", "--port", "70000"} << 2 << "port";
    QTest::newRow("bad timeout") << QStringList{"get", "x", "--timeout", "soon"} << 2 << "--timeout";
    QTest::newRow("get without target") << QStringList{"get"} << 2 << "TARGET";
    QTest::newRow("set without values") << QStringList{"set", "198.18.1.10"} << 2 << "CMD=VALUES";
    QTest::newRow("set with a bare word") << QStringList{"set", "198.18.1.10", "MID"} << 2 << "CMD=VALUES";
    QTest::newRow("send with a bad escape") << QStringList{"send", "198.18.1.10", "AT\\q"} << 2 << "escape";
    QTest::newRow("device not found") << QStringList{"get", "198.18.1.99", "--wait", "300"} << 3 << "not found";
    QTest::newRow("MAC not found") << QStringList{"set", "A1B2C3D4E5F6", "MID=x", "--wait", "300"} << 3
                                   << "not found";
}

void TestCli::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QByteArray out;
    QCOMPARE(Cli(args, &out), status);
    QVERIFY2(out.contains(reason.toUtf8()), out.constData());
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
