// The settings file Cfg.ini: the INI reader/writer and the three settings objects.
#include "support/uIniDocument.h"
#include "support/uIniFile.h"
#include "support/uIniFwUp.h"
#include "support/uIniOpt.h"
#include "support/uIniSearch.h"
#include "support/uIniSettings.h"
#include "support/uPublic.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <map>

namespace {

QByteArray ReadAll(const QString &AsPath)
{
    QFile f(AsPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &AsPath, const QByteArray &AData)
{
    QFile f(AsPath);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(AData), AData.size());
}

// Every field of the three objects as text, by property name.
QString FieldText(const QString &AsName)
{
    const std::map<QString, std::function<QString()>> fields = {
        {"ATMaxSendOrdersCount", [] { return QString::number(IniOpt->ATMaxSendOrdersCount()); }},
        {"ATMaxSendBufLen", [] { return QString::number(IniOpt->ATMaxSendBufLen()); }},
        {"ATSendOrdersDelayMs", [] { return QString::number(IniOpt->ATSendOrdersDelayMs()); }},
        {"SearchWord", [] { return IniSearch->SearchWord(); }},
        {"SearchPort", [] { return QString::number(IniSearch->SearchPort()); }},
        {"SearchMaxDevices", [] { return QString::number(IniSearch->SearchMaxDevices()); }},
        {"FwUpDevMac", [] { return IniFwUp->FwUpDevMac(); }},
        {"FwUpDevIp", [] { return IniFwUp->FwUpDevIp(); }},
        {"FwUpLoIp", [] { return IniFwUp->FwUpLoIp(); }},
        {"FwUpPath", [] { return IniFwUp->FwUpPath(); }},
        {"FwUpNoChkMac", [] { return QString::number(int(IniFwUp->FwUpNoChkMac())); }},
        {"FwUpTftpTimeoutMs", [] { return QString::number(IniFwUp->FwUpTftpTimeoutMs()); }},
    };
    const auto it = fields.find(AsName);
    return it == fields.end() ? QStringLiteral("<no such field %1>").arg(AsName) : it->second();
}

}  // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstRunCreatesFile();
    void readValues_data();
    void readValues();
    void saveKeepsLayoutAndOtherKeys();
    void longAndNonAsciiTexts();
    void valuesReadBackAsWritten();
    void unwritableFile();
    void oneObjectFailsOthersSaved();
    void documentLookups_data();
    void documentLookups();
    void refusedWrites_data();
    void refusedWrites();

private:
    std::unique_ptr<QTemporaryDir> FDir;
    QString FsPath;
};

void TestSettings::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FsPath = FDir->filePath(QStringLiteral("Cfg.ini"));
}

void TestSettings::cleanup()
{
    IniSaveAndFree(FDir->filePath(QStringLiteral("discard.ini")));
    FDir.reset();
}

void TestSettings::firstRunCreatesFile()
{
    IniCreateAndLoad(FsPath);
    QVERIFY(IniOpt && IniSearch && IniFwUp);
    QCOMPARE(FieldText("ATMaxSendOrdersCount"), QStringLiteral("1"));
    QCOMPARE(FieldText("ATMaxSendBufLen"), QStringLiteral("2"));
    QCOMPARE(FieldText("ATSendOrdersDelayMs"), QStringLiteral("80"));
    QCOMPARE(FieldText("SearchWord"), gsDefSearchWord);
    QCOMPARE(FieldText("SearchPort"), QStringLiteral("48899"));
    QCOMPARE(FieldText("FwUpPath"), QString());
    QCOMPARE(FieldText("FwUpNoChkMac"), QStringLiteral("1"));
    QVERIFY(!QFile::exists(FsPath));  // loading never creates the file

    QCOMPARE(IniSaveAndFree(FsPath), QStringList());
    QVERIFY(!IniOpt && !IniSearch && !IniFwUp);
    const QByteArray expected = "[Search]\r\nWord=" + gsDefSearchWord.toUtf8()
                                + "\r\nPort=48899\r\n"
                                  "[FwUp]\r\nDevMac=\r\nDevIp=\r\nLoIp=\r\nPath=\r\nChkMac=1\r\n"
                                  "[AT]\r\nMaxSendOrdersCount=1\r\nMaxSendBufLen=2\r\nSendOrdersDelayMs=80\r\n";
    QCOMPARE(ReadAll(FsPath), expected);
}

void TestSettings::readValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    QTest::newRow("not an integer: default") << QByteArray("[AT]\nMaxSendOrdersCount=abc\n")
                                             << "ATMaxSendOrdersCount" << "1";
    QTest::newRow("0x hex") << QByteArray("[AT]\nSendOrdersDelayMs=0x50\n") << "ATSendOrdersDelayMs" << "80";
    QTest::newRow("$ hex") << QByteArray("[AT]\nMaxSendBufLen=$10\n") << "ATMaxSendBufLen" << "16";
    QTest::newRow("X hex upper") << QByteArray("[AT]\nMaxSendBufLen=X1f\n") << "ATMaxSendBufLen" << "31";
    QTest::newRow("negative") << QByteArray("[AT]\nMaxSendBufLen=-5\n") << "ATMaxSendBufLen" << "-5";
    QTest::newRow("blanks around") << QByteArray("[AT]\n  MaxSendBufLen =  7  \n") << "ATMaxSendBufLen" << "7";
    QTest::newRow("overflow: default") << QByteArray("[AT]\nMaxSendBufLen=4294967296\n")
                                       << "ATMaxSendBufLen" << "2";
    QTest::newRow("empty integer: default") << QByteArray("[AT]\nSendOrdersDelayMs=\n")
                                            << "ATSendOrdersDelayMs" << "80";
    QTest::newRow("fixed TFTP timer") << QByteArray("[FwUp]\nTftpTimeoutMs=250\n") << "FwUpTftpTimeoutMs" << "250";
    QTest::newRow("no fixed TFTP timer") << QByteArray("[FwUp]\n") << "FwUpTftpTimeoutMs" << "0";
    QTest::newRow("device limit") << QByteArray("[Search]\nMaxDevices=100\n") << "SearchMaxDevices" << "100";
    QTest::newRow("no device limit: default") << QByteArray("[Search]\n") << "SearchMaxDevices" << "4096";
    QTest::newRow("device limit 0: default") << QByteArray("[Search]\nMaxDevices=0\n") << "SearchMaxDevices" << "4096";
    QTest::newRow("device limit not a number") << QByteArray("[Search]\nMaxDevices=all\n") << "SearchMaxDevices"
                                               << "4096";
    QTest::newRow("negative TFTP timer") << QByteArray("[FwUp]\nTftpTimeoutMs=-5\n") << "FwUpTftpTimeoutMs" << "0";
    QTest::newRow("ChkMac 0") << QByteArray("[FwUp]\nChkMac=0\n") << "FwUpNoChkMac" << "0";
    QTest::newRow("ChkMac 2") << QByteArray("[FwUp]\nChkMac=2\n") << "FwUpNoChkMac" << "1";
    QTest::newRow("ChkMac yes: default") << QByteArray("[FwUp]\nChkMac=yes\n") << "FwUpNoChkMac" << "1";
    QTest::newRow("ChkMac $0") << QByteArray("[FwUp]\nChkMac=$0\n") << "FwUpNoChkMac" << "0";
    QTest::newRow("names in other case") << QByteArray("[search]\r\nPORT=48900\r\n") << "SearchPort" << "48900";
    QTest::newRow("empty word stays empty") << QByteArray("[Search]\nWord=\n") << "SearchWord" << "";
    QTest::newRow("key in another section") << QByteArray("[FwUp]\nPort=1\n[Search]\n") << "SearchPort" << "48899";
    QTest::newRow("first of two sections") << QByteArray("[FwUp]\nPath=a\n[FWUP]\nPath=b\n") << "FwUpPath" << "a";
    QTest::newRow("first of two keys") << QByteArray("[FwUp]\nPath=a\npath=b\n") << "FwUpPath" << "a";
    QTest::newRow("commented out") << QByteArray("[FwUp]\n;Path=a\n") << "FwUpPath" << "";
    QTest::newRow("value keeps =") << QByteArray("[FwUp]\nPath=a=b\n") << "FwUpPath" << "a=b";
    QTest::newRow("double quotes removed") << QByteArray("[FwUp]\nPath= \"/my files/a.bin\" \n")
                                           << "FwUpPath" << "/my files/a.bin";
    QTest::newRow("single quotes removed") << QByteArray("[FwUp]\nPath='a'\n") << "FwUpPath" << "a";
    QTest::newRow("unmatched quotes kept") << QByteArray("[FwUp]\nPath=\"a'\n") << "FwUpPath" << "\"a'";
    QTest::newRow("BOM before first section") << QByteArray("\xEF\xBB\xBF[FwUp]\nDevIp=1.2.3.4\n")
                                              << "FwUpDevIp" << "1.2.3.4";
    QTest::newRow("no final line end") << QByteArray("[FwUp]\nDevMac=A1B2C3D4E5F6") << "FwUpDevMac"
                                       << "A1B2C3D4E5F6";
}

void TestSettings::readValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    WriteAll(FsPath, file);
    IniCreateAndLoad(FsPath);
    QCOMPARE(FieldText(field), expected);
}

void TestSettings::saveKeepsLayoutAndOtherKeys()
{
    // LF line ends, an unknown section first, the known section in lower case with an
    // unknown key and a trailing blank line, a comment, and no final line end.
    WriteAll(FsPath, "; written by hand\n"
                     "[Other]\nx=1\n\n"
                     "[search]\nextra=keep me\nPORT=1111\n\n"
                     "[Tail]\ny=2");
    IniCreateAndLoad(FsPath);
    QCOMPARE(IniSearch->SearchPort(), 1111);
    IniSearch->SetSearchWord(QStringLiteral("HELLO-WORD"));

    // Edited by hand while the program runs: the program's values win at the end, keys
    // added meanwhile survive.
    WriteAll(FsPath, ReadAll(FsPath).replace("PORT=1111", "PORT=2222").replace("y=2", "y=2\nz=3"));
    QCOMPARE(IniSaveAndFree(FsPath), QStringList());

    QCOMPARE(ReadAll(FsPath), QByteArray("; written by hand\n"
                                         "[Other]\nx=1\n\n"
                                         "[search]\nextra=keep me\nPORT=1111\nWord=HELLO-WORD\n\n"
                                         "[Tail]\ny=2\nz=3\n"
                                         "[FwUp]\nDevMac=\nDevIp=\nLoIp=\nPath=\nChkMac=1\n"
                                         "[AT]\nMaxSendOrdersCount=1\nMaxSendBufLen=2\nSendOrdersDelayMs=80\n"));
}

void TestSettings::longAndNonAsciiTexts()
{
    const QString longPath = QStringLiteral("/fw/") + QString(3000, u'p');
    const QString chinesePath = QStringLiteral("/固件/升级 v1.2.bin");

    IniCreateAndLoad(FsPath);
    IniFwUp->SetFwUpPath(longPath);
    IniFwUp->SetFwUpDevIp(chinesePath);
    QCOMPARE(IniSaveAndFree(FsPath), QStringList());
    QVERIFY(ReadAll(FsPath).contains(longPath.toUtf8()));  // written whole

    IniCreateAndLoad(FsPath);
    QCOMPARE(IniFwUp->FwUpPath(), longPath.left(2047));  // read up to 2047 characters
    QCOMPARE(IniFwUp->FwUpDevIp(), chinesePath);

    // A cut never splits a character outside the basic plane into half a pair.
    TIniDocument doc = TIniDocument::Parse(QByteArray());
    QVERIFY(doc.SetValue("S", "K", QString(2046, u'a') + QStringLiteral("\U0001F600") + "b"));
    QString value;
    QVERIFY(doc.FindValue("s", "k", value));
    QCOMPARE(value, QString(2046, u'a'));
}

void TestSettings::valuesReadBackAsWritten()
{
    const QStringList values = {" lead", "trail\t", "\"q\"", "'q'", "\"", "\"\"", "a\"b", "'", "  ", "x = y", ""};
    TIniFile ini(FsPath);
    for (const QString &v : values) QVERIFY2(ini.WriteString("S", "k" + QString::number(values.indexOf(v)), v), qPrintable(v));
    for (const QString &v : values) QCOMPARE(ini.ReadString("S", "k" + QString::number(values.indexOf(v)), "?"), v);
}

void TestSettings::unwritableFile()
{
    // A folder that does not exist, and a folder where the file should be.
    const QStringList paths = {FDir->filePath(QStringLiteral("missing/Cfg.ini")),
                               FDir->filePath(QStringLiteral("dir.ini"))};
    QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("dir.ini")));
    for (const QString &path : paths) {
        IniCreateAndLoad(path);
        QCOMPARE(IniSearch->SearchPort(), 48899);
        const QStringList errors = IniSaveAndFree(path);
        QCOMPARE(errors.size(), 3);
        for (const QString &e : errors)
            QVERIFY2(e.startsWith(QStringLiteral("Unable to write to ") + path), qPrintable(e));
        QVERIFY(!QFileInfo(path).isFile());
    }
}

void TestSettings::oneObjectFailsOthersSaved()
{
    // A line break in a value would inject keys into the file: that key is refused, the
    // object's later keys are not written, and the other objects are still saved.
    IniCreateAndLoad(FsPath);
    IniFwUp->SetFwUpLoIp(QStringLiteral("10.0.0.1"));
    IniFwUp->SetFwUpPath(QStringLiteral("a.bin\r\n[AT]\r\nMaxSendOrdersCount=99"));
    IniOpt->SetATMaxSendBufLen(512);
    const QStringList errors = IniSaveAndFree(FsPath);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("Unable to write to ") + FsPath), qPrintable(errors.first()));

    const TIniDocument doc = TIniDocument::Parse(ReadAll(FsPath));
    QCOMPARE(doc.SectionNames(), QStringList({"Search", "FwUp", "AT"}));
    QCOMPARE(doc.KeyNames("FwUp"), QStringList({"DevMac", "DevIp", "LoIp"}));
    QCOMPARE(doc.KeyNames("AT").size(), 3);
    QString value;
    QVERIFY(doc.FindValue("AT", "MaxSendBufLen", value));
    QCOMPARE(value, QStringLiteral("512"));
    QVERIFY(doc.FindValue("AT", "MaxSendOrdersCount", value));
    QCOMPARE(value, QStringLiteral("1"));
}

void TestSettings::documentLookups_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");

    QTest::newRow("key before any section") << QByteArray("k=1\n[S]\n") << "k" << false << "";
    QTest::newRow("section without ]") << QByteArray("[S\nk=1\n") << "k" << true << "1";
    QTest::newRow("blanks in header") << QByteArray("  [ S ]  \nk=1\n") << "k" << true << "1";
    QTest::newRow("line without =") << QByteArray("[S]\nk\n") << "k" << false << "";
    QTest::newRow("empty key") << QByteArray("[S]\n=1\n") << "" << false << "";
    QTest::newRow("CR LF and tabs") << QByteArray("[S]\r\n\tk\t=\tv w\t\r\n") << "K" << true << "v w";
    QTest::newRow("mixed line ends") << QByteArray("[S]\r\nj=1\nk=2\r\n[T\n") << "k" << true << "2";
    QTest::newRow("invalid UTF-8 elsewhere") << QByteArray("[S]\nj=\xff\xfe\nk=2\n") << "k" << true << "2";
}

void TestSettings::documentLookups()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(QString, value);
    const TIniDocument doc = TIniDocument::Parse(file);
    QString got;
    QCOMPARE(doc.FindValue("s", key, got), found);
    QCOMPARE(got, value);
    // Untouched content goes back out byte for byte.
    QCOMPARE(doc.ToBytes(), file);
}

void TestSettings::refusedWrites_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("LF in value") << "S" << "k" << "a\nb";
    QTest::newRow("NUL in value") << "S" << "k" << QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("= in key") << "S" << "a=b" << "v";
    QTest::newRow("key starts a comment") << "S" << ";k" << "v";
    QTest::newRow("key starts a section") << "S" << "[k" << "v";
    QTest::newRow("key with blanks around") << "S" << " k" << "v";
    QTest::newRow("empty key") << "S" << "" << "v";
    QTest::newRow("] in section") << "S]x" << "k" << "v";
    QTest::newRow("CR in section") << "S\r" << "k" << "v";
    // Read back as UTF-8, a name loses a leading byte order mark.
    QTest::newRow("BOM before key") << "S" << QString(QChar(0xFEFF)) + "k" << "v";
    QTest::newRow("BOM before section") << QString(QChar(0xFEFF)) + "S" << "k" << "v";
}

void TestSettings::refusedWrites()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QByteArray before("[S]\nk=old\n");
    WriteAll(FsPath, before);
    TIniFile ini(FsPath);
    QVERIFY(!ini.WriteString(section, key, value));
    QVERIFY2(ini.LastError().startsWith(QStringLiteral("Unable to write to ") + FsPath), qPrintable(ini.LastError()));
    QCOMPARE(ReadAll(FsPath), before);
    QVERIFY(ini.WriteString("S", "k", "new"));  // the same object writes again afterwards
    QCOMPARE(ini.ReadString("S", "k", "?"), QStringLiteral("new"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
