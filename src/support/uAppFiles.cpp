#include "support/uAppFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#ifdef Q_OS_WIN
#include <QTemporaryFile>
#endif

namespace {

QString ProgramDir()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QString WithSlash(QString AsDir)
{
    if (!AsDir.endsWith(QLatin1Char('/')))
        AsDir += QLatin1Char('/');
    return AsDir;
}

// ".../share/vireo-workbench/" of the installation a program folder belongs to.
QString InstalledDataDir(const QString &AsProgramDir)
{
    return QDir::cleanPath(AsProgramDir + QStringLiteral("/../share/") + gsAppFolderName) + QLatin1Char('/');
}

// True when the program may keep its files in AsDir.
bool FolderIsWritable(const QString &AsDir)
{
#ifdef Q_OS_WIN
    // On Windows QFileInfo::isWritable() reads only the read-only attribute, which folders do
    // not use; whether a user may write there (not under "C:\Program Files") is the folder's
    // access list. Creating a file answers that.
    if (!QFileInfo(AsDir).isDir())
        return false;
    QTemporaryFile probe(WithSlash(AsDir) + QStringLiteral(".vireo-write-probe-XXXXXX"));
    return probe.open();
#else
    return QFileInfo(AsDir).isWritable();
#endif
}

// The user's folder of settings: %APPDATA% (the roaming profile) on Windows, the XDG
// configuration folder elsewhere.
QString UserConfigDir()
{
#ifdef Q_OS_WIN
    const QString appData = qEnvironmentVariable("APPDATA");
    if (!appData.isEmpty())
        return QDir::fromNativeSeparators(appData);
#endif
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config");
    return dir;
}

} // namespace

namespace {

// The catalogue outside the working folder: beside the program, in the shared data folders, or
// in the data folder of an installation the system does not list (/opt/...); empty if none.
QString CatalogueOutsideWorkDir(const QString &AsName, const QString &AsProgramDir)
{
    const QString beside = QDir(AsProgramDir).absoluteFilePath(AsName);
    if (QFileInfo::exists(beside))
        return beside;
    const QString shared =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, gsAppFolderName + QLatin1Char('/') + AsName);
    if (!shared.isEmpty())
        return shared;
    const QString installed = InstalledDataDir(AsProgramDir) + AsName;
    if (QFileInfo::exists(installed))
        return installed;
    return QString();
}

} // namespace

QString FindCatalogueFileIn(const QString &AsName, const QString &AsWorkDir, const QString &AsProgramDir)
{
    const QString inWork = QDir(AsWorkDir).absoluteFilePath(AsName);
    if (QFileInfo::exists(inWork))
        return inWork;
    const QString outside = CatalogueOutsideWorkDir(AsName, AsProgramDir);
    return outside.isEmpty() ? inWork : outside;
}

QString HiddenCatalogueFileIn(const QString &AsName, const QString &AsWorkDir, const QString &AsProgramDir)
{
    const QString inWork = QDir(AsWorkDir).absoluteFilePath(AsName);
    if (!QFileInfo::exists(inWork))
        return QString();
    const QString outside = CatalogueOutsideWorkDir(AsName, AsProgramDir);
    // The program run from its own folder: the two are one file.
    if (outside.isEmpty() || QFileInfo(outside).canonicalFilePath() == QFileInfo(inWork).canonicalFilePath())
        return QString();
    return outside;
}

QString FindCatalogueFile(const QString &AsName)
{
    return FindCatalogueFileIn(AsName, QDir::currentPath(), ProgramDir());
}

QString HiddenCatalogueFile(const QString &AsName)
{
    return HiddenCatalogueFileIn(AsName, QDir::currentPath(), ProgramDir());
}

bool IsPortableUseOf(const QString &AsProgramDir)
{
    // An installed program (its catalogue in the installation's data folder) never writes
    // into the program folder, not even when run as root.
    if (QFileInfo::exists(InstalledDataDir(AsProgramDir) + QStringLiteral("Cmdbase.db")))
        return false;
    return FolderIsWritable(AsProgramDir);
}

bool IsPortableUse()
{
    return IsPortableUseOf(ProgramDir());
}

QString SettingsDirOf(const QString &AsProgramDir)
{
    if (IsPortableUseOf(AsProgramDir))
        return WithSlash(AsProgramDir);
    const QString dir = UserConfigDir() + QLatin1Char('/') + gsAppFolderName;
    QDir().mkpath(dir);
    return WithSlash(dir);
}

QString SettingsDir()
{
    return SettingsDirOf(ProgramDir());
}
