// Every test program keeps the windows' per-user settings (layout, last folders) in a folder of
// its own, removed at its end: never the settings of the user running the tests, and never
// those another test left behind. Programs it starts inherit the folder.
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

namespace {

struct TUserSettingsSandbox
{
    QTemporaryDir Dir{QDir::tempPath() + QStringLiteral("/vireo-test-userconfig-XXXXXX")};
    TUserSettingsSandbox()
    {
        if (Dir.isValid())
            qputenv("XDG_CONFIG_HOME", Dir.path().toUtf8());
    }
};

const TUserSettingsSandbox gSandbox;

} // namespace
