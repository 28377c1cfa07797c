// The companion's fleet verbs against simulated modules in a test network: back up twenty
// modules, change values on two, compare, restore, back up again and find the same files; and
// the failures: a module that stops answering, a folder that cannot be written, a line the
// module refuses, files that are no parameter files, a file for another module, usage errors.
#include "SimLauncher.h"
#include "TestNet.h"

#include "session/uBackupIndex.h"
#include "session/uBackupName.h"
#include "session/uParamFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

class TestFleetCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { FNet.reset(); }
    void backupChangeCompareRestore();
    void moduleStopsAnswering();
    void folderRefusedBeforeAnyRead();
    void refusedLineGoesOn();
    void filesRefused();
    void usageAndNotFound();

private:
    int Cli(const QStringList &AArgs, QByteArray *AOut = nullptr);
    QString Path(const QString &AsName) const { return FDir.filePath(AsName); }
    // The backup file of a MAC in a folder; empty when there is none.
    static QString FileOf(const QString &AsDir, const QString &AsMac);
    QString WriteFile(const QString &AsName, const QByteArray &ABytes);

    std::unique_ptr<TTestNet> FNet;
    QTemporaryDir FDir;
    QString FsCfg;
};

namespace {
constexpr int ciModules = 20;
// The simulator's MAC of a module address: 0256 and the IPv4 address in hexadecimal.
QString SimMac(int AiHost)
{
    return QStringLiteral("0256C61201%1").arg(AiHost, 2, 16, QLatin1Char('0')).toUpper();
}
QString SimIp(int AiHost)
{
    return QStringLiteral("198.18.1.%1").arg(AiHost);
}
QStringList OutLines(const QByteArray &AOut)
{
    QStringList out;
    for (const QString &l : QString::fromUtf8(AOut).split(u'\n', Qt::SkipEmptyParts))
        if (!l.startsWith(QLatin1String("vireo-cli:")))
            out << l;
    return out;
}
} // namespace

int TestFleetCli::Cli(const QStringList &AArgs, QByteArray *AOut)
{
    QStringList args = AArgs;
    args.insert(1, "--config=" + FsCfg);
    // Searches wait long enough for every answer on a machine busy with other tests.
    args.insert(2, "--wait=1500");
    QByteArray out;
    const int rc = FNet->Run(FNet->Ns("wb"), BuiltProgram("vireo-cli"), args, &out, 120000);
    if (AOut)
        *AOut = out;
    return rc;
}

QString TestFleetCli::FileOf(const QString &AsDir, const QString &AsMac)
{
    const QStringList files = QDir(AsDir).entryList({AsMac + "_*.txt"}, QDir::Files);
    return files.size() == 1 ? QDir(AsDir).filePath(files.first()) : QString();
}

QString TestFleetCli::WriteFile(const QString &AsName, const QByteArray &ABytes)
{
    QFile f(Path(AsName));
    if (!f.open(QIODevice::WriteOnly) || f.write(ABytes) != ABytes.size())
        return QString();
    return f.fileName();
}

void TestFleetCli::initTestCase()
{
    FsCfg = WriteFile("Cfg.ini", "[Search]\r\nWord=VIREO-SCAN\r\nPort=48899\r\nMaxDevices=1000\r\n"
                                 "[AT]\r\nMaxSendOrdersCount=1\r\nMaxSendBufLen=2\r\nSendOrdersDelayMs=20\r\n");
    QVERIFY(!FsCfg.isEmpty());
    FNet = std::make_unique<TTestNet>();
    FNet->BuildStandard(1);
    if (FNet->Unavailable())
        VIREO_NO_TESTNET(FNet->Error());
    QVERIFY2(FNet->Ok(), qPrintable(FNet->Error()));
    for (int i = 0; i < ciModules; ++i)
        QVERIFY(FNet->AddAddress(FNet->Ns("mod"), "net1", SimIp(10 + i) + "/24"));
    QVERIFY2(StartSimulator(*FNet, FNet->Ns("mod"), {"--ip", SimIp(10), "--modules", QString::number(ciModules)}),
             qPrintable(SimulatorError()));
    // A module that answers its first ten command lines (the echo switch and nine queries), then nothing.
    const QString mute = FNet->AddHost("mute", 1, 50);
    QVERIFY2(FNet->Ok(), qPrintable(FNet->Error()));
    QVERIFY2(StartSimulator(*FNet, mute, {"--ip", SimIp(50), "--mute-after", "10"}), qPrintable(SimulatorError()));
}

void TestFleetCli::backupChangeCompareRestore()
{
    QStringList targets;
    for (int i = 0; i < ciModules; ++i)
        targets << SimIp(10 + i);
    const QString first = Path("first"), second = Path("second");
    QByteArray out;
    const int rc = Cli(QStringList{"backup", "-o", first, "--parallel", "8"} + targets, &out);
    QVERIFY2(rc == 0, out.right(600).constData());
    QCOMPARE(OutLines(out).filter(QStringLiteral(" ok ")).size(), ciModules);
    TBackupIndex index;
    QString error;
    QVERIFY2(index.Load(first, &error), qPrintable(error));
    QCOMPARE(index.Entries().size(), ciModules);
    for (const TrBackupEntry &e : index.Entries()) {
        QVERIFY(e.bOk);
        QCOMPARE(e.Read.size(), 31);
        QVERIFY(e.Failed.isEmpty());
        QVERIFY(QFileInfo(QDir(first).filePath(e.sFile)).isFile());
    }
    const QString file11 = FileOf(first, SimMac(11)), file12 = FileOf(first, SimMac(12));
    QVERIFY(!file11.isEmpty() && !file12.isEmpty());
    QString text;
    QVERIFY(TParamFile::ReadImportFile(file11, &text, &error));
    QVERIFY2(text.startsWith("AT+VER=V2.1.7\r\nAT+MAC=" + SimMac(11) + "\r\nAT+MID=VIREO-CE2\r\n"), qPrintable(text));
    QCOMPARE(TParamFile::SplitLines(text).size(), 31);

    // Three values changed on two modules.
    QCOMPARE(Cli({"set", SimIp(11), "MID=LINE-7", "CAN1MODE=LISTEN"}), 0);
    QCOMPARE(Cli({"set", SimIp(12), "HEART=ON,60,vireo"}), 0);

    // Module against its backup: exactly the changed rows, in the grid's order.
    QCOMPARE(Cli({"diff", SimIp(11), file11}, &out), 1);
    QCOMPARE(OutLines(out), QStringList({"MID\tLINE-7\tVIREO-CE2", "CAN1MODE\tLISTEN\tNORMAL"}));
    QCOMPARE(Cli({"diff", file12, SimMac(12), "--json"}, &out), 1);
    const QJsonObject diff = QJsonDocument::fromJson(OutLines(out).join("\n").toUtf8()).object();
    QCOMPARE(diff.value("differing").toInt(), 1);
    const QJsonObject row = diff.value("rows").toArray().at(0).toObject();
    QCOMPARE(row.value("cmd").toString(), QStringLiteral("HEART"));
    QCOMPARE(row.value("caption").toString(), QStringLiteral("心跳包, 心跳间隔(秒), 心跳数据"));
    QCOMPARE(row.value("left").toString(), QStringLiteral("OFF,30,vireo"));
    QCOMPARE(row.value("right").toString(), QStringLiteral("ON,60,vireo"));
    // Module against module: the changed rows, the MAC and each module's own address.
    QCOMPARE(Cli({"diff", SimIp(11), SimIp(13)}, &out), 1);
    QCOMPARE(OutLines(out), QStringList({"MAC\t" + SimMac(11) + "\t" + SimMac(13), "MID\tLINE-7\tVIREO-CE2",
                                         "NETIP\tSTATIC," + SimIp(11) + ",255.255.255.0,192.168.0.1\tSTATIC,"
                                                 + SimIp(13) + ",255.255.255.0,192.168.0.1",
                                         "CAN1MODE\tLISTEN\tNORMAL"}));
    // File against file.
    QCOMPARE(Cli({"diff", file11, FileOf(first, SimMac(13))}, &out), 1);
    QCOMPARE(OutLines(out), QStringList({"MAC\t" + SimMac(11) + "\t" + SimMac(13),
                                         "NETIP\tSTATIC," + SimIp(11) + ",255.255.255.0,192.168.0.1\tSTATIC,"
                                                 + SimIp(13) + ",255.255.255.0,192.168.0.1"}));

    // Restore without --yes: what would change, nothing written.
    QCOMPARE(Cli({"restore", first}, &out), 0);
    QStringList lines = OutLines(out);
    QVERIFY2(lines.contains(QStringLiteral("%1 %2 %3: 2 values differ").arg(SimMac(11), SimIp(11), QFileInfo(file11).fileName())),
             qPrintable(lines.join('\n')));
    QVERIFY(lines.contains(QStringLiteral("  HEART\tON,60,vireo\tOFF,30,vireo")));
    QCOMPARE(lines.filter(QStringLiteral(": 0 values differ")).size(), ciModules - 2);
    QCOMPARE(Cli({"diff", SimIp(11), file11}), 1);

    // Restore: the differing lines, each with its result; afterwards the modules equal their files.
    QCOMPARE(Cli({"restore", first, "--yes"}, &out), 0);
    lines = OutLines(out);
    QVERIFY2(lines.contains(QStringLiteral("  AT+MID=VIREO-CE2 ok")), qPrintable(lines.join('\n')));
    QVERIFY(lines.contains(QStringLiteral("  AT+CAN1MODE=NORMAL ok")));
    QVERIFY(lines.contains(QStringLiteral("  AT+HEART=OFF,30,vireo ok")));
    QCOMPARE(lines.filter(QStringLiteral(" ok")).size(), 3);
    QCOMPARE(Cli({"diff", SimIp(11), file11}, &out), 0);
    QVERIFY(OutLines(out).isEmpty());
    QCOMPARE(Cli({"diff", SimIp(12), file12}), 0);

    // A second backup (all at once, one at a time) equals the first but for the times.
    QCOMPARE(Cli(QStringList{"backup", "-o", second, "--parallel", "1"} + targets), 0);
    const QStringList a = QDir(first).entryList({"*.txt"}, QDir::Files, QDir::Name);
    const QStringList b = QDir(second).entryList({"*.txt"}, QDir::Files, QDir::Name);
    QCOMPARE(a.size(), ciModules);
    QCOMPARE(b.size(), ciModules);
    auto timeless = [](const QString &AsName) { return AsName.left(AsName.lastIndexOf(u'_')); };
    for (int i = 0; i < a.size(); ++i) {
        QCOMPARE(timeless(a.at(i)), timeless(b.at(i)));
        QFile fa(QDir(first).filePath(a.at(i))), fb(QDir(second).filePath(b.at(i)));
        QVERIFY(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
        QCOMPARE(fa.readAll(), fb.readAll());
    }
    TBackupIndex again;
    QVERIFY(again.Load(second, &error));
    auto strip = [](TBackupIndex &AIndex) {
        TBackupIndex out;
        for (TrBackupEntry e : AIndex.Entries()) {
            e.sTime.clear();
            e.sFile = e.sFile.left(e.sFile.lastIndexOf(u'_'));
            out.Put(e);
        }
        return out.ToJson();
    };
    QCOMPARE(strip(again), strip(index));
}

void TestFleetCli::moduleStopsAnswering()
{
    const QString dir = Path("mute");
    QByteArray out;
    QVERIFY2(Cli({"backup", "-o", dir, SimIp(50), SimIp(10), "--timeout", "600", "--json"}, &out) == 1, out.constData());
    const QJsonObject result = QJsonDocument::fromJson(OutLines(out).join("\n").toUtf8()).object();
    QCOMPARE(result.value("done").toInt(), 1);
    QCOMPARE(result.value("failed").toInt(), 1);
    TBackupIndex index;
    QString error;
    QVERIFY2(index.Load(dir, &error), qPrintable(error));
    const TrBackupEntry *mute = index.Find(SimMac(50));
    QVERIFY(mute);
    QVERIFY(!mute->bOk);
    QVERIFY(!mute->sError.isEmpty());
    // The nine answered commands are kept, in the file and in the index; the others are listed.
    QCOMPARE(mute->Read.size(), 9);
    QCOMPARE(mute->Read.first(), QStringLiteral("VER"));
    QCOMPARE(mute->Failed.size(), 31 - 9);
    QCOMPARE(mute->Failed.first().sWhy, QStringLiteral("未收到回复"));
    QString text;
    QVERIFY(TParamFile::ReadImportFile(QDir(dir).filePath(mute->sFile), &text, &error));
    QCOMPARE(TParamFile::SplitLines(text).size(), 9);
    QVERIFY(index.Find(SimMac(10))->bOk);
}

void TestFleetCli::folderRefusedBeforeAnyRead()
{
    const QString notDir = WriteFile("plain-file", "x");
    QByteArray out;
    QCOMPARE(Cli({"backup", "-o", notDir, SimIp(10)}, &out), 1);
    QVERIFY2(out.contains("plain-file") && out.contains("不是文件夹"), out.constData());
    QCOMPARE(Cli({"backup", "-o", notDir + "/sub", SimIp(10)}, &out), 1);
    QVERIFY2(out.contains("无法创建备份文件夹"), out.constData());
    // A folder with an index of something else is not overwritten.
    QDir().mkpath(Path("foreign"));
    WriteFile("foreign/backup.json", "{\"not\": \"ours\"}");
    QCOMPARE(Cli({"backup", "-o", Path("foreign"), SimIp(10)}, &out), 1);
    QVERIFY2(out.contains("backup.json"), out.constData());
    QCOMPARE(QDir(Path("foreign")).entryList({"*.txt"}).size(), 0);
    QFile kept(Path("foreign/backup.json"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("{\"not\": \"ours\"}"));
}

void TestFleetCli::refusedLineGoesOn()
{
    // A file of module .14 with a value it refuses between two it takes.
    const QString name = TBackupName::Make(SimMac(14), "VIREO-SIM-5", QDateTime::currentDateTime());
    const QString file = WriteFile(name, TParamFile::EncodeExport("AT+MID=OTHER-14\r\nAT+CAN2MODE=BOGUS\r\n"
                                                                  "AT+WEBPORT=8080\r\n"));
    QByteArray out;
    QCOMPARE(Cli({"restore", file, SimIp(14), "--yes"}, &out), 1);
    const QStringList lines = OutLines(out);
    QVERIFY2(lines.contains(QStringLiteral("  AT+MID=OTHER-14 ok")), qPrintable(lines.join('\n')));
    QVERIFY(lines.contains(QStringLiteral("  AT+CAN2MODE=BOGUS refused ERR=-2")));
    QVERIFY(lines.contains(QStringLiteral("  AT+WEBPORT=8080 ok")));
    // What still differs is the refused line alone.
    QCOMPARE(Cli({"restore", file, SimIp(14)}, &out), 0);
    QVERIFY2(OutLines(out).contains(QStringLiteral("  CAN2MODE\tNORMAL\tBOGUS")), out.constData());
    QVERIFY(OutLines(out).first().endsWith(": 1 values differ"));

    // The same file given for another module is never written to it.
    QCOMPARE(Cli({"restore", file, SimIp(15), "--yes"}, &out), 1);
    QVERIFY2(out.contains("the file is for " + SimMac(14).toUtf8()), out.constData());
    QCOMPARE(Cli({"diff", SimIp(15), SimIp(16)}, &out), 1);
    QCOMPARE(OutLines(out).size(), 2); // the MAC and the address only: nothing was written
}

void TestFleetCli::filesRefused()
{
    const QString utf8 = WriteFile(SimMac(10) + "_x_20261213-104500.txt", "AT+MID=X\r\n");
    const QString empty = WriteFile(SimMac(11) + "_x_20261213-104500.txt", TParamFile::EncodeExport("AT+Z\r\n"));
    QByteArray out;
    QCOMPARE(Cli({"restore", utf8, SimIp(10)}, &out), 2);
    QVERIFY2(out.contains("not UTF-16"), out.constData());
    QCOMPARE(Cli({"restore", empty}, &out), 2);
    QVERIFY2(out.contains("no save command"), out.constData());
    QCOMPARE(Cli({"diff", utf8, empty}, &out), 2);
    QVERIFY2(out.contains("not UTF-16"), out.constData());
    // In a folder, such a file fails its module and the others go on.
    QDir().mkpath(Path("mixed"));
    QVERIFY(QFile::copy(utf8, Path("mixed/") + QFileInfo(utf8).fileName()));
    QCOMPARE(Cli({"restore", Path("mixed")}, &out), 1);
    QVERIFY2(out.contains(SimMac(10).toUtf8() + " " + SimIp(10).toUtf8() + " failed:"), out.constData());
}

void TestFleetCli::usageAndNotFound()
{
    QByteArray out;
    QCOMPARE(Cli({"backup", SimIp(10)}, &out), 2);
    QVERIFY(out.contains("-o DIR"));
    QCOMPARE(Cli({"backup", "-o", Path("u")}), 2);
    QCOMPARE(Cli({"backup", "--all", SimIp(10), "-o", Path("u")}), 2);
    QCOMPARE(Cli({"backup", "-o", Path("u"), "--parallel", "0", SimIp(10)}), 2);
    QCOMPARE(Cli({"backup", "-o", Path("u"), "nonsense"}), 2);
    QCOMPARE(Cli({"diff", SimIp(10)}), 2);
    QCOMPARE(Cli({"diff", SimIp(10), Path("no-such-file")}), 2);
    QCOMPARE(Cli({"restore", Path("no-such-folder")}), 2);
    QCOMPARE(Cli({"backup", "-o", Path("u"), "198.18.1.99"}, &out), 3);
    QVERIFY(out.contains("198.18.1.99 not found"));
    QCOMPARE(Cli({"diff", "198.18.1.99", SimIp(10)}), 3);
}

QTEST_GUILESS_MAIN(TestFleetCli)
#include "tst_fleet_cli.moc"
