// Names of backup files: the module's MAC, its name and the time of the backup, as in
// "D8B04C0A0B0C_CANET-2_20261213-104500.txt", so that a person finds a module's file by eye
// and a program finds it by its MAC. The parameter file itself has no room for a header (every
// line is sent on import), so the name is where the module's identity lives.
//
// A module's name is text from the network: whatever no file system takes (path separators,
// the characters Windows refuses, control characters, trailing dots and blanks, device names
// such as CON or LPT1) becomes "_", and the name part is cut to ciMaxNameLen characters.
#pragma once

#include <QDateTime>
#include <QString>

struct TrBackupName
{
    QString sMac;      // 12 upper-case hexadecimal digits
    QString sName;     // the name part as it stands in the file name
    QDateTime Time;    // local time of the backup
};

class TBackupName
{
public:
    static constexpr int ciMaxNameLen = 48;
    static const QString csTimeFormat; // "yyyyMMdd-hhmmss"

    // The MAC as 12 upper-case hexadecimal digits, separators (":" "-" "." blanks) dropped;
    // empty when the text is no MAC.
    static QString NormalMac(const QString &AsMac);
    // A module name made safe as part of a file name on every file system; never empty.
    static QString SafeName(const QString &AsName);
    // "MAC_NAME_yyyyMMdd-hhmmss.txt"; empty when AsMac is no MAC.
    static QString Make(const QString &AsMac, const QString &AsName, const QDateTime &ATime);
    // The parts of a backup file's name (a path is allowed; only its last part counts). False
    // when the name does not have the form Make gives.
    static bool Parse(const QString &AsFileName, TrBackupName *AName);
};
