// The parts of backup, restore and compare that need no module: backup file names, the backup
// index, parameter sets from files, the comparison table and which file goes to which module.
#include "model/uOrder.h"
#include "session/uBackupIndex.h"
#include "session/uBackupName.h"
#include "session/uParamCompare.h"
#include "session/uParamSet.h"
#include "session/uRestorePlan.h"
#include "session/uParamFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestFleetFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backupNames_data();
    void backupNames();
    void parseRefusesOtherNames_data();
    void parseRefusesOtherNames();
    void indexRoundTripKeepsMacOrder();
    void indexRefusesMalformed_data();
    void indexRefusesMalformed();
    void indexFolder();
    void paramFiles_data();
    void paramFiles();
    void compareRows();
    void restoreMatch_data();
    void restoreMatch();
    void restoreOneFile();
    void differingAndOwnMac();

private:
    QTemporaryDir FDir;
    QString Write(const QString &AsName, const QByteArray &ABytes);
};

QString TestFleetFiles::Write(const QString &AsName, const QByteArray &ABytes)
{
    QFile f(FDir.filePath(AsName));
    if (!f.open(QIODevice::WriteOnly) || f.write(ABytes) != ABytes.size())
        return QString();
    return f.fileName();
}

void TestFleetFiles::backupNames_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    const QString t = QStringLiteral("_20261213-104500.txt");
    QTest::newRow("plain") << "D8B04C0A0B0C" << "CANET-2" << "D8B04C0A0B0C_CANET-2" + t;
    QTest::newRow("mac with colons, lower case") << "d8:b0:4c:0a:0b:0c" << "CANET-2" << "D8B04C0A0B0C_CANET-2" + t;
    QTest::newRow("path and Windows characters") << "D8B04C0A0B0C" << "../a\\b:c*?\"<>|" << "D8B04C0A0B0C_a-b-c" + t;
    QTest::newRow("underscore and blanks") << "D8B04C0A0B0C" << "line 3_west" << "D8B04C0A0B0C_line-3-west" + t;
    QTest::newRow("control characters") << "D8B04C0A0B0C" << QString("a\tb\x01" "c") << "D8B04C0A0B0C_a-b-c" + t;
    QTest::newRow("only dots") << "D8B04C0A0B0C" << "..." << "D8B04C0A0B0C_module" + t;
    QTest::newRow("empty") << "D8B04C0A0B0C" << "" << "D8B04C0A0B0C_module" + t;
    QTest::newRow("Windows device name") << "D8B04C0A0B0C" << "con" << "D8B04C0A0B0C_-con" + t;
    QTest::newRow("Chinese kept") << "D8B04C0A0B0C" << QStringLiteral("一号车间") << QStringLiteral("D8B04C0A0B0C_一号车间") + t;
    QTest::newRow("long name cut") << "D8B04C0A0B0C" << QString(200, u'x')
                                   << "D8B04C0A0B0C_" + QString(TBackupName::ciMaxNameLen, u'x') + t;
    QTest::newRow("no MAC") << "D8B04C0A0B" << "x" << "";
}

void TestFleetFiles::backupNames()
{
    QFETCH(QString, mac);
    QFETCH(QString, name);
    QFETCH(QString, file);
    const QDateTime time(QDate(2026, 12, 13), QTime(10, 45, 0));
    const QString made = TBackupName::Make(mac, name, time);
    QCOMPARE(made, file);
    if (file.isEmpty())
        return;
    TrBackupName parsed;
    QVERIFY(TBackupName::Parse("/some/folder/" + made, &parsed));
    QCOMPARE(parsed.sMac, QStringLiteral("D8B04C0A0B0C"));
    QCOMPARE(parsed.Time, time);
    QCOMPARE(TBackupName::Make(parsed.sMac, parsed.sName, parsed.Time), made);
}

void TestFleetFiles::parseRefusesOtherNames_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("export default name") << "20261213_104500.txt";
    QTest::newRow("short MAC") << "D8B04C0A0B_x_20261213-104500.txt";
    QTest::newRow("no name") << "D8B04C0A0B0C__20261213-104500.txt";
    QTest::newRow("bad date") << "D8B04C0A0B0C_x_20261313-104500.txt";
    QTest::newRow("other extension") << "D8B04C0A0B0C_x_20261213-104500.json";
    QTest::newRow("index") << "backup.json";
}

void TestFleetFiles::parseRefusesOtherNames()
{
    QFETCH(QString, file);
    QVERIFY(!TBackupName::Parse(file, nullptr));
}

void TestFleetFiles::indexRoundTripKeepsMacOrder()
{
    TBackupIndex index;
    TrBackupEntry b{"BBBBBBBBBBBB", "198.18.1.3", "two", "V2", "BBBBBBBBBBBB_two_20261213-104500.txt",
                    "2026-12-13T10:45:00", false, "未收到回复", {"VER", "MAC"}, {{"NTP", "未收到回复"}}};
    TrBackupEntry a{"AAAAAAAAAAAA", "198.18.1.2", "one", "V1", "AAAAAAAAAAAA_one_20261213-104500.txt",
                    "2026-12-13T10:45:00", true, "", {"VER"}, {{"DNS", "ERR=-1"}}};
    index.Put(b);
    index.Put(a);
    QCOMPARE(index.Entries().size(), 2);
    QCOMPARE(index.Entries().at(0).sMac, a.sMac);
    // The same MAC again replaces its entry.
    a.sIp = "198.18.1.9";
    index.Put(a);
    QCOMPARE(index.Entries().size(), 2);
    QCOMPARE(index.Find("aa:aa:aa:aa:aa:aa")->sIp, QStringLiteral("198.18.1.9"));

    TBackupIndex back;
    QString error;
    QVERIFY2(back.FromJson(index.ToJson(), &error), qPrintable(error));
    QCOMPARE(back.ToJson(), index.ToJson());
    const TrBackupEntry &e = back.Entries().at(1);
    QCOMPARE(e.bOk, false);
    QCOMPARE(e.sError, QStringLiteral("未收到回复"));
    QCOMPARE(e.Read, QStringList({"VER", "MAC"}));
    QCOMPARE(e.Failed.size(), 1);
    QCOMPARE(e.Failed.at(0).sCmd, QStringLiteral("NTP"));
}

void TestFleetFiles::indexRefusesMalformed_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");
    const QByteArray ok = R"("mac":"AAAAAAAAAAAA","file":"a.txt","status":"ok")";
    auto mod = [](const QByteArray &AInner) { return R"({"format":1,"modules":[{)" + AInner + "}]}"; };
    QTest::newRow("not JSON") << QByteArray("{\"format\":1,") << "not JSON";
    QTest::newRow("an array") << QByteArray("[]") << "no JSON object";
    QTest::newRow("other format") << QByteArray(R"({"format":2,"modules":[]})") << "format 1";
    QTest::newRow("no modules") << QByteArray(R"({"format":1})") << "no list of modules";
    QTest::newRow("module not an object") << QByteArray(R"({"format":1,"modules":[3]})") << "not a JSON object";
    QTest::newRow("no MAC") << mod(R"("file":"a.txt","status":"ok")") << "\"mac\"";
    QTest::newRow("bad MAC") << mod(R"("mac":"xyz","file":"a.txt","status":"ok")") << "is no MAC";
    QTest::newRow("file leads out") << mod(R"("mac":"AAAAAAAAAAAA","file":"../a.txt","status":"ok")") << "not a file name";
    QTest::newRow("file with a path") << mod(R"("mac":"AAAAAAAAAAAA","file":"/etc/passwd","status":"ok")") << "not a file name";
    QTest::newRow("bad status") << mod(R"("mac":"AAAAAAAAAAAA","file":"a.txt","status":"fine")") << "status";
    QTest::newRow("read not a list") << mod(ok + R"(,"read":"VER")") << "\"read\"";
    QTest::newRow("failed entries") << mod(ok + R"(,"failed":["NTP"])") << "\"failed\"";
    QTest::newRow("MAC twice") << QByteArray(R"({"format":1,"modules":[{)" + ok + "},{" + ok + "}]}") << "listed twice";
}

void TestFleetFiles::indexRefusesMalformed()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    TBackupIndex index;
    index.Put({"CCCCCCCCCCCC", "", "", "", "", "", true, "", {}, {}});
    QString error;
    QVERIFY(!index.FromJson(json, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(index.Entries().isEmpty());
}

void TestFleetFiles::indexFolder()
{
    QTemporaryDir dir;
    TBackupIndex index;
    QString error;
    QVERIFY(index.Load(dir.path(), &error)); // none yet
    QVERIFY(index.Entries().isEmpty());
    index.Put({"AAAAAAAAAAAA", "198.18.1.2", "one", "V1", "f.txt", "t", true, "", {"VER"}, {}});
    QVERIFY2(index.Save(dir.path(), &error), qPrintable(error));
    TBackupIndex back;
    QVERIFY2(back.Load(dir.path(), &error), qPrintable(error));
    QCOMPARE(back.Entries().size(), 1);
    QFile bad(dir.filePath(TBackupIndex::csFileName));
    QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("garbage");
    bad.close();
    QVERIFY(!back.Load(dir.path(), &error));
    QVERIFY2(error.contains(TBackupIndex::csFileName), qPrintable(error));
}

void TestFleetFiles::paramFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("cmds");
    QTest::addColumn<int>("other");
    const QString text = "AT+NAME=one\r\nAT+UART=115200,8N1\r\n\r\nAT+Z\r\nAT+NAME=two\r\n";
    QTest::newRow("export file") << TParamFile::EncodeExport(text) << "" << QStringList{"NAME", "UART"} << 1;
    QTest::newRow("UTF-16 without mark") << TParamFile::EncodeExport(text).mid(2) << "" << QStringList{"NAME", "UART"} << 1;
    QTest::newRow("UTF-8") << text.toUtf8() << "not UTF-16" << QStringList{} << 0;
    QTest::newRow("no save command") << TParamFile::EncodeExport("AT+Z\r\nhello\r\n") << "no save command"
                                     << QStringList{} << 0;
    QTest::newRow("mark only") << TParamFile::EncodeExport("") << "no save command" << QStringList{} << 0;
    QTest::newRow("odd byte") << QByteArray("\xFF\xFE" "A\0T", 5) << "not valid UTF-16" << QStringList{} << 0;
}

void TestFleetFiles::paramFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(QStringList, cmds);
    QFETCH(int, other);
    const QString path = Write(QStringLiteral("p.txt"), bytes);
    TParamSet set;
    QString why;
    QStringList others;
    const bool ok = TParamSet::FromFile(path, &set, &why, &others);
    QCOMPARE(ok, error.isEmpty());
    if (!ok) {
        QVERIFY2(why.contains(error), qPrintable(why));
        return;
    }
    QStringList got;
    for (const auto &i : set.Items())
        got << i.sCmd;
    QCOMPARE(got, cmds);
    QCOMPARE(others.size(), other);
    QString name;
    QVERIFY(set.Value("NAME", &name));
    QCOMPARE(name, QStringLiteral("two")); // the last one given
    // Written back, the set is the export text of its commands.
    QCOMPARE(set.ToText(), QStringLiteral("AT+NAME=two\rAT+UART=115200,8N1\r"));
}

void TestFleetFiles::compareRows()
{
    // The catalogue's order and captions: UART (baud, format), NAME (name), PORT (port).
    TOrders catalogue;
    auto add = [&](const QString &AsCmd, const QStringList &ACaptions) {
        TQueryOrder *q = catalogue.AddQuery(AsCmd);
        for (const QString &c : ACaptions)
            q->Params()->Add()->SetParamCaption(c);
    };
    add("UART", {"波特率", "格式"});
    add("NAME", {"名称"});
    add("PORT", {"端口"});
    TParamSet left, right;
    left.Set("PORT", "8899");
    left.Set("NAME", "one");
    left.Set("UART", "115200,8N1");
    left.Set("XTRA", "1");
    right.Set("EXTRA2", "z");
    right.Set("UART", "9600,8N1");
    right.Set("NAME", "one");
    right.Set("PORT", "8899");

    const QList<TrCompareRow> diff = TParamCompare::Compare(left, right, &catalogue);
    QCOMPARE(diff.size(), 3);
    QCOMPARE(diff.at(0).sCmd, QStringLiteral("UART"));
    QCOMPARE(diff.at(0).sCaption, QStringLiteral("波特率, 格式"));
    QCOMPARE(diff.at(0).sLeft, QStringLiteral("115200,8N1"));
    QCOMPARE(diff.at(0).sRight, QStringLiteral("9600,8N1"));
    // Commands the catalogue does not know: the left's, then the right's; a missing side is empty.
    QCOMPARE(diff.at(1).sCmd, QStringLiteral("XTRA"));
    QVERIFY(diff.at(1).bHasLeft && !diff.at(1).bHasRight);
    QCOMPARE(diff.at(2).sCmd, QStringLiteral("EXTRA2"));
    QVERIFY(!diff.at(2).bHasLeft && diff.at(2).sLeft.isEmpty());
    QCOMPARE(TParamCompare::DiffCount(diff), 3);

    const QList<TrCompareRow> all = TParamCompare::Compare(left, right, &catalogue, true);
    QStringList order;
    for (const auto &r : all)
        order << r.sCmd + (r.bDiffers ? "!" : "=");
    QCOMPARE(order, QStringList({"UART!", "NAME=", "PORT=", "XTRA!", "EXTRA2!"}));
    QCOMPARE(all.at(1).sCaption, QStringLiteral("名称"));
    // Without a catalogue: the left set's order, no captions. A set equals itself.
    QVERIFY(TParamCompare::Compare(left, left, nullptr).isEmpty());
    QCOMPARE(TParamCompare::Compare(left, right, nullptr, true).first().sCmd, QStringLiteral("PORT"));
}

void TestFleetFiles::restoreMatch_data()
{
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QStringList>("expected"); // "file-or-mac:step:module"
    // Listed: A (twice, through two interfaces), B; files of A (two times), B, C and one without MAC.
    QTest::newRow("every listed module")
        << QStringList{}
        << QStringList{"A_old:older:-1", "A_new:write:0", "B:write:2", "C:nomodule:-1", "x:badname:-1"};
    QTest::newRow("one target by IP")
        << QStringList{"198.18.1.3"}
        << QStringList{"A_old:older:-1", "A_new:notasked:0", "B:write:2", "C:nomodule:-1", "x:badname:-1"};
    QTest::newRow("target by MAC without a file, target not listed")
        << QStringList{"AA:AA:AA:AA:AA:AA", "DDDDDDDDDDDD", "198.18.1.99"}
        << QStringList{"198.18.1.99:nofile:-1", "A_old:older:-1", "A_new:write:0", "B:notasked:2",
                       "C:nomodule:-1", "x:badname:-1", "DDDDDDDDDDDD:nofile:3"};
}

void TestFleetFiles::restoreMatch()
{
    QFETCH(QStringList, targets);
    QFETCH(QStringList, expected);
    const QList<TrPlanModule> modules{{"AAAAAAAAAAAA", "198.18.1.2", "a"},
                                      {"AA:AA:AA:AA:AA:AA", "198.18.2.2", "a"},
                                      {"BBBBBBBBBBBB", "198.18.1.3", "b"},
                                      {"DDDDDDDDDDDD", "198.18.1.5", "d"}};
    const QMap<QString, QString> files{{"/d/AAAAAAAAAAAA_a_20261201-100000.txt", "A_old"},
                                       {"/d/AAAAAAAAAAAA_a_20261213-100000.txt", "A_new"},
                                       {"/d/BBBBBBBBBBBB_b_20261213-100000.txt", "B"},
                                       {"/d/CCCCCCCCCCCC_c_20261213-100000.txt", "C"},
                                       {"/d/notes.txt", "x"}};
    const QStringList steps{"write", "nomodule", "notasked", "older", "nofile", "badname", "othermac"};
    QStringList got;
    for (const TrRestoreItem &i : TRestorePlan::Match(files.keys(), modules, targets))
        got << QStringLiteral("%1:%2:%3")
                   .arg(i.sFile.isEmpty() ? (i.sMac.isEmpty() ? i.sWhy.section(' ', -1) : i.sMac) : files.value(i.sFile),
                        steps.at(i.Step))
                   .arg(i.iModule);
    QCOMPARE(got, expected);
}

void TestFleetFiles::restoreOneFile()
{
    const QList<TrPlanModule> modules{{"AAAAAAAAAAAA", "198.18.1.2", "a"}, {"BBBBBBBBBBBB", "198.18.1.3", "b"}};
    const QString file = "/d/AAAAAAAAAAAA_a_20261213-100000.txt";
    QCOMPARE(TRestorePlan::MatchOne(file, modules, 0).Step, rsWrite);
    // Never to a module of another MAC, nor from a file whose name tells no MAC.
    const TrRestoreItem other = TRestorePlan::MatchOne(file, modules, 1);
    QCOMPARE(other.Step, rsOtherMac);
    QVERIFY(other.sWhy.contains("BBBBBBBBBBBB"));
    QCOMPARE(TRestorePlan::MatchOne("/d/a.txt", modules, 0).Step, rsBadName);
    QCOMPARE(TRestorePlan::FindModule(modules, "bb-bb-bb-bb-bb-bb"), 1);
    QCOMPARE(TRestorePlan::FindModule(modules, "198.18.1.2"), 0);
    QCOMPARE(TRestorePlan::FindModule(modules, "198.18.1.4"), -1);
}

void TestFleetFiles::differingAndOwnMac()
{
    TParamSet file;
    file.Set("MAC", "AAAAAAAAAAAA");
    file.Set("NAME", "one");
    file.Set("PORT", "8899");
    file.Set("NTP", "pool");
    TParamSet now;
    now.Set("MAC", "AAAAAAAAAAAA");
    now.Set("NAME", "changed");
    now.Set("PORT", "8899");
    // NTP not read now: written, as it cannot be told equal.
    const TParamSet diff = TRestorePlan::Differing(file, now);
    QCOMPARE(diff.Count(), 2);
    QCOMPARE(diff.Items().at(0).sCmd, QStringLiteral("NAME"));
    QCOMPARE(diff.Items().at(1).sCmd, QStringLiteral("NTP"));
    QVERIFY(TRestorePlan::Differing(file, file).IsEmpty());
    QVERIFY(TRestorePlan::CheckOwnMac(file, "aa:aa:aa:aa:aa:aa").isEmpty());
    QVERIFY(TRestorePlan::CheckOwnMac(file, "BBBBBBBBBBBB").contains("AAAAAAAAAAAA"));
    QVERIFY(TRestorePlan::CheckOwnMac(TParamSet(), "BBBBBBBBBBBB").isEmpty());

    QTemporaryDir dir;
    for (const char *n : {"AAAAAAAAAAAA_a_20261213-100000.txt", "notes.txt", "backup.json"}) {
        QFile f(QDir(dir.path()).filePath(n));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(dir.path()).mkdir("BBBBBBBBBBBB_b_20261213-100000.txt")); // a folder is no file
    QCOMPARE(TRestorePlan::FolderFiles(dir.path()),
             QStringList{QDir(dir.path()).filePath("AAAAAAAAAAAA_a_20261213-100000.txt")});
}

QTEST_GUILESS_MAIN(TestFleetFiles)
#include "tst_fleet_files.moc"
