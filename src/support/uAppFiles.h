// Where the workbench's own files are: the parameter catalogue and the settings files.
//
// Catalogue: "Cmdbase.db" in the working folder, else beside the program, else in the shared
// data folder of an installed program (".../share/vireo-workbench/Cmdbase.db").
// Settings ("Cfg.ini", "SoftCfg.ini"): beside the program when it is used portably (its folder
// is writable and it is not an installed program, i.e. has no "../share/vireo-workbench/
// Cmdbase.db" beside it), else in the user's configuration folder: "vireo-workbench" in the
// XDG configuration folder, or in %APPDATA% on Windows (a release unzipped into the user's own
// folders keeps its settings beside itself; one copied under "C:\Program Files" cannot).
#pragma once

#include <QString>

// Name of the shared data and configuration sub-folder.
inline const QString gsAppFolderName = QStringLiteral("vireo-workbench");

// The catalogue file to open: the first of the three places that holds AsName; the working
// folder's path when none does (so that the missing file is reported there).
QString FindCatalogueFile(const QString &AsName = QStringLiteral("Cmdbase.db"));

// The catalogue that the working folder's one hides (beside the program or installed), when
// the working folder holds one and another exists; else an empty text.
QString HiddenCatalogueFile(const QString &AsName = QStringLiteral("Cmdbase.db"));

// Folder of the settings files, with a trailing separator; created when it is the user's
// configuration folder and does not exist yet.
QString SettingsDir();

// True when the program keeps its settings beside itself (see above).
bool IsPortableUse();

// The same rules for a given working and program folder.
QString FindCatalogueFileIn(const QString &AsName, const QString &AsWorkDir, const QString &AsProgramDir);
QString HiddenCatalogueFileIn(const QString &AsName, const QString &AsWorkDir, const QString &AsProgramDir);
bool IsPortableUseOf(const QString &AsProgramDir);
QString SettingsDirOf(const QString &AsProgramDir);
