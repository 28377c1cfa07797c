// The command-line companion against simulated modules in a test network: what it prints
// and the exit status for success, failures, missing devices, silence and usage errors.
#include "SimLauncher.h"
#include "TestNet.h"

#include "parse/uCanStatusText.h"
#include "session/uParamFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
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
    void settingsFileChosen();
    void statusReportsBetweenEchoAndReply();
    void monitorShowsReports();
    void exportThenImport();
    void importReportsEachLine();

private:
    // Runs vireo-cli in the workbench namespace with the test's own settings file (or
    // ACfg); returns its exit status.
    int Cli(const QStringList &AArgs, QByteArray *AOut = nullptr, const QString &ACfg = QString());
    // A settings file in the test's folder with the given lines.
    QString WriteCfg(const QString &AName, const QByteArray &AText);
    std::unique_ptr<TTestNet> FNet;
    QTemporaryDir FDir;
    QString FsCfg;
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

int TestCli::Cli(const QStringList &AArgs, QByteArray *AOut, const QString &ACfg)
{
    QStringList args = AArgs;
    if (!args.isEmpty())
        args.insert(1, "--config=" + (ACfg.isEmpty() ? FsCfg : ACfg));
    QByteArray out;
    const int rc = FNet->Run(FNet->Ns("wb"), BuiltProgram("vireo-cli"), args, &out, 30000);
    if (AOut)
        *AOut = out;
    return rc;
}

QString TestCli::WriteCfg(const QString &AName, const QByteArray &AText)
{
    QFile f(FDir.filePath(AName));
    if (!f.open(QIODevice::WriteOnly) || f.write(AText) != AText.size())
        return QString();
    return f.fileName();
}

void TestCli::initTestCase()
{
    // The programs read this file, never a Cfg.ini that may lie beside them.
    FsCfg = WriteCfg("Cfg.ini", "[Search]\r\nWord=VIREO-SCAN\r\nPort=48899\r\n"
                                "[AT]\r\nMaxSendOrdersCount=1\r\nMaxSendBufLen=2\r\nSendOrdersDelayMs=80\r\n");
    QVERIFY(!FsCfg.isEmpty());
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
    // A module with status reports on: one between every echo and its reply, and one every
    // 100 ms to whoever talked to it last.
    const QString can = FNet->AddHost("can", 1, 40);
    QVERIFY2(FNet->Ok(), qPrintable(FNet->Error()));
    QVERIFY2(StartSimulator(*FNet, can, {"--ip", "198.18.1.40", "--split", "--can-between", "--can-interval", "100"}),
             qPrintable(SimulatorError()));
}

void TestCli::searchListsEveryAnswer()
{
    QByteArray out;
    QCOMPARE(Cli({"search"}, &out), 0);
    const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    // .10 and .20 answer through both interfaces, .30 and .40 only through the first.
    QCOMPARE(lines.size(), 6);
    QVERIFY(lines.contains(QStringLiteral("198.18.1.10 0256C612010A VIREO-SIM-1 V2.1.7")));
    QCOMPARE(lines.filter(QStringLiteral("198.18.1.20 0256C6120114 VIREO-SIM-2")).size(), 2);

    QCOMPARE(Cli({"search", "--json", "--wait", "300"}, &out), 0);
    const QJsonArray list = QJsonDocument::fromJson(out).array();
    QCOMPARE(list.size(), 6);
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
    // Characters no byte can carry are refused before anything is sent (never sent as '?').
    QTest::newRow("set with a wide character") << QStringList{"set", "198.18.1.10", "MID=\u4e2d"} << 2
                                               << "no byte can carry";
    QTest::newRow("send with a wide character") << QStringList{"send", "198.18.1.10", "AT+MID=\u4e2d"} << 2
                                                << "no byte can carry";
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

void TestCli::settingsFileChosen()
{
    // Another search word in the chosen file: nobody answers; the shared file still works.
    const QString other = WriteCfg("other.ini", "[Search]\nWord=SOMETHING\n");
    QByteArray out;
    QCOMPARE(Cli({"search", "--wait", "300"}, &out, other), 0);
    QVERIFY2(out.trimmed().isEmpty(), out.constData());
    QCOMPARE(Cli({"search", "--wait", "300"}, &out), 0);
    QVERIFY(out.contains("198.18.1.10 0256C612010A"));
    QCOMPARE(Cli({"search"}, &out, FDir.filePath("absent.ini")), 2);
    QVERIFY2(out.contains("absent.ini does not exist"), out.constData());
}

void TestCli::statusReportsBetweenEchoAndReply()
{
    QByteArray out;
    QCOMPARE(Cli({"get", "198.18.1.40", "VER", "UART"}, &out), 0);
    const QStringList lines = Lines(out);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("VER ok V2.1.7"));
    QVERIFY2(lines.at(1).startsWith("UART ok ") && !lines.at(1).contains("AA 00"), qPrintable(lines.at(1)));

    QCOMPARE(Cli({"set", "198.18.1.40", "MID=with-reports"}, &out), 0);
    QCOMPARE(out.trimmed(), QByteArray("MID ok"));
    // With --log the reports are shown decoded.
    QCOMPARE(Cli({"get", "198.18.1.40", "MID", "--log"}, &out), 0);
    QVERIFY(out.contains("MID ok with-reports"));
    QVERIFY2(out.contains("CAN状态上报 CMD:"), out.constData());
    QVERIFY(QString::fromUtf8(out).contains(QRegularExpression("CAN状态上报 CMD:(B|C|4|25|26|D|E) \\S+ \\d+")));
}

void TestCli::monitorShowsReports()
{
    QByteArray out;
    QCOMPARE(Cli({"monitor", "198.18.1.40", "--duration", "1.5", "--json"}, &out), 0);
    QList<QJsonObject> reports;
    for (const QString &l : Lines(out))
        reports << QJsonDocument::fromJson(l.toUtf8()).object();
    QVERIFY2(reports.size() >= 5, out.constData());
    QSet<QString> kinds;
    for (const QJsonObject &o : reports) {
        kinds << o.value("kind").toString();
        if (o.value("cmd").toInt() == 0x10) {
            QCOMPARE(o.value("caption").toString(), QStringLiteral("CAN1 socketA连接状态"));
            QCOMPARE(o.value("text").toString(), QStringLiteral("已连接"));
        } else if (o.value("kind") == QLatin1String("counter")) {
            QCOMPARE(o.value("text").toString(), QString::number(o.value("value").toInteger()));
        }
    }
    QVERIFY2(kinds.contains("counter") && kinds.contains("connection"), out.constData());

    // Plain lines: caption and state; another module's reports are not shown.
    QCOMPARE(Cli({"monitor", "198.18.1.40", "--duration", "1"}, &out), 0);
    QSet<QString> captions;
    for (const TrCanRow &r : TCanStatusText::Rows())
        captions << r.sCaption;
    const QStringList lines = Lines(out);
    QVERIFY2(lines.size() >= 5, out.constData());
    for (const QString &l : lines) {
        const QRegularExpressionMatch m = QRegularExpression("^(.+): (\\d+|溢出|已连接|未连接)$").match(l);
        QVERIFY2(m.hasMatch() && captions.contains(m.captured(1)), qPrintable(l));
    }
    QCOMPARE(Cli({"monitor", "198.18.1.10", "--duration", "0.5"}, &out), 0);
    QVERIFY2(out.trimmed().isEmpty(), out.constData());
    QCOMPARE(Cli({"monitor", "198.18.1.40", "--duration", "soon"}, &out), 2);
}

void TestCli::exportThenImport()
{
    QByteArray out;
    QCOMPARE(Cli({"set", "198.18.1.10", "MID=exported-1", "UART=9600,8,EVEN,1,NFC"}, &out), 0);
    const QString file = FDir.filePath("set.txt");
    QCOMPARE(Cli({"export", "198.18.1.10", "MID", "UART", "VER", "-o", file}, &out), 0);
    QVERIFY2(out.contains("set.txt: 3 commands"), out.constData());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("\xFF\xFE"));
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    QCOMPARE(text, QStringLiteral("AT+VER=V2.1.7\r\nAT+MID=exported-1\r\nAT+UART=9600,8,EVEN,1,NFC\r\n"));
    // The version is read-only on a module: left out of the file to import.
    f.close();
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(f.write(TParamFile::EncodeExport(text.section("\r\n", 1))) > 0);
    f.close();

    // Several lines per packet; both modules end with the same values.
    const QString cfg = WriteCfg("packets.ini", "[AT]\nMaxSendBufLen=100\nSendOrdersDelayMs=20\n");
    QCOMPARE(Cli({"import", file, "198.18.1.20", "198.18.1.40", "--log"}, &out, cfg), 0);
    const QStringList lines = Lines(out).filter(QRegularExpression("^198\\.18\\.1\\.\\d+ \\d "));
    QCOMPARE(lines, (QStringList{"198.18.1.20 1 ok AT+MID=exported-1", "198.18.1.20 2 ok AT+UART=9600,8,EVEN,1,NFC",
                                 "198.18.1.40 1 ok AT+MID=exported-1", "198.18.1.40 2 ok AT+UART=9600,8,EVEN,1,NFC"}));
    // The sent packet in the log (each line on its own): both lines travel together.
    QVERIFY2(out.contains("AT+MID=exported-1\nAT+UART=9600"), out.constData());
    for (const QString ip : {"198.18.1.10", "198.18.1.20", "198.18.1.40"}) {
        QCOMPARE(Cli({"get", ip, "MID", "UART"}, &out), 0);
        QCOMPARE(Lines(out), (QStringList{"MID ok exported-1", "UART ok 9600,8,EVEN,1,NFC"}));
    }
    QCOMPARE(Cli({"send", "198.18.1.40", "AT+RELD\\r"}, &out), 0);
}

void TestCli::importReportsEachLine()
{
    // A UTF-8 file from another editor, a refused value, an unknown command, an empty line.
    const QString file = FDir.filePath("utf8.txt");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("AT+MID=from-utf8\nAT+UART=1,2\n\nAT+NOSUCH=1\nAT+Z\n");
    f.close();
    QByteArray out;
    QCOMPARE(Cli({"import", file, "198.18.1.20", "--json"}, &out), 3);
    QVERIFY(out.contains("vireo-cli: some lines were not answered with +OK"));
    const QJsonArray modules = QJsonDocument::fromJson(Lines(out).value(0).toUtf8()).array();
    QCOMPARE(modules.size(), 1);
    QStringList got;
    for (const QJsonValue &v : modules.at(0).toObject().value("lines").toArray()) {
        const QJsonObject o = v.toObject();
        got << QStringLiteral("%1 %2 %3").arg(o.value("line").toInt()).arg(o.value("status").toString(),
                                                                              o.value("reply").toString());
    }
    QCOMPARE(got, (QStringList{"1 ok ", "2 failed ERR=-2", "3 empty ", "4 failed ERR=-1", "5 sent "}));
    QCOMPARE(Cli({"get", "198.18.1.20", "MID"}, &out), 0);
    QCOMPARE(out.trimmed(), QByteArray("MID ok from-utf8"));

    // Files that cannot be used are refused before anything is sent.
    QCOMPARE(Cli({"import", FDir.filePath("absent.txt"), "198.18.1.20"}, &out), 3);
    QVERIFY2(out.contains("No such file"), out.constData());
    QFile gbk(FDir.filePath("gbk.txt"));
    QVERIFY(gbk.open(QIODevice::WriteOnly));
    gbk.write("AT+MID=\xC4\xA3\xBF\xE9\r\n");
    gbk.close();
    QCOMPARE(Cli({"import", gbk.fileName(), "198.18.1.20"}, &out), 3);
    QVERIFY2(out.contains("neither UTF-16 nor UTF-8"), out.constData());
    QCOMPARE(Cli({"import", file, "198.18.1.20", "198.18.1.99", "--wait", "300"}, &out), 3);
    QVERIFY2(out.contains("198.18.1.99 not found"), out.constData());
    QCOMPARE(Cli({"import", file}, &out), 2);
    QCOMPARE(Cli({"send", "198.18.1.20", "AT+RELD\\r"}, &out), 0);
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
