// Where an installed or portable program finds its catalogue and keeps its settings.
#include "support/uAppFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void Touch(const QString &AsPath)
{
    QDir().mkpath(QFileInfo(AsPath).path());
    QFile f(AsPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

class TestAppFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void catalogueLookup_data();
    void catalogueLookup();
    void settingsFolder();

private:
    std::unique_ptr<QTemporaryDir> FDir;
    QString Path(const QString &AsRel) const { return FDir->filePath(AsRel); }
};

void TestAppFiles::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    // The system's data folders are replaced by one of the test's own.
    qputenv("XDG_DATA_DIRS", Path("sysshare").toUtf8());
    qputenv("XDG_DATA_HOME", Path("userdata").toUtf8());
    qputenv("XDG_CONFIG_HOME", Path("userconfig").toUtf8());
    // Windows: the user's settings folder is %APPDATA%.
    qputenv("APPDATA", QDir::toNativeSeparators(Path("userconfig")).toUtf8());
}

void TestAppFiles::catalogueLookup_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("hidden"); // what the working folder's catalogue hides
    // The program lives in prefix/bin, the working folder is work/.
    const QString work = "work/Cmdbase.db", beside = "prefix/bin/Cmdbase.db";
    const QString shared = "sysshare/vireo-workbench/Cmdbase.db";
    const QString installed = "prefix/share/vireo-workbench/Cmdbase.db";
    QTest::newRow("working folder first") << QStringList{work, beside, shared} << work << beside;
    QTest::newRow("working folder over an installation") << QStringList{work, installed} << work << installed;
    QTest::newRow("working folder alone") << QStringList{work} << work << QString();
    QTest::newRow("beside the program") << QStringList{beside, shared} << beside << QString();
#ifndef Q_OS_WIN
    // The system's shared data folders are XDG's (on Windows, the program folder comes first).
    QTest::newRow("shared data folder") << QStringList{shared, installed} << shared << QString();
#endif
    QTest::newRow("installation's own data folder") << QStringList{installed} << installed << QString();
    QTest::newRow("nowhere: working folder's name") << QStringList{} << work << QString();
}

void TestAppFiles::catalogueLookup()
{
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    QFETCH(QString, hidden);
    QDir().mkpath(Path("work"));
    QDir().mkpath(Path("prefix/bin"));
    for (const QString &f : present)
        Touch(Path(f));
    QCOMPARE(QDir::cleanPath(FindCatalogueFileIn("Cmdbase.db", Path("work"), Path("prefix/bin"))),
             QDir::cleanPath(Path(expected)));
    const QString hiddenFound = HiddenCatalogueFileIn("Cmdbase.db", Path("work"), Path("prefix/bin"));
    QCOMPARE(hiddenFound.isEmpty() ? QString() : QDir::cleanPath(hiddenFound),
             hidden.isEmpty() ? QString() : QDir::cleanPath(Path(hidden)));
    // The program run from its own folder: one file, nothing hidden.
    if (present.contains(QStringLiteral("prefix/bin/Cmdbase.db")))
        QCOMPARE(HiddenCatalogueFileIn("Cmdbase.db", Path("prefix/bin"), Path("prefix/bin")), QString());
}

void TestAppFiles::settingsFolder()
{
    // Portable: a program folder of its own keeps the settings beside the program.
    QDir().mkpath(Path("portable"));
    QVERIFY(IsPortableUseOf(Path("portable")));
    QCOMPARE(SettingsDirOf(Path("portable")), Path("portable") + "/");

    // Installed (its catalogue in ../share): the user's configuration folder, made on demand,
    // even though the program folder is writable here.
    QDir().mkpath(Path("usr/bin"));
    Touch(Path("usr/share/vireo-workbench/Cmdbase.db"));
    QVERIFY(!IsPortableUseOf(Path("usr/bin")));
    const QString dir = SettingsDirOf(Path("usr/bin"));
    QCOMPARE(dir, Path("userconfig/vireo-workbench") + "/");
    QVERIFY(QFileInfo(dir).isDir());
}

QTEST_GUILESS_MAIN(TestAppFiles)
#include "tst_appfiles.moc"
