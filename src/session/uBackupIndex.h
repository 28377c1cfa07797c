// The index of a backup folder, "backup.json" beside the parameter files: for each module
// backed up, what the search told of it (MAC, IP, name, firmware version), the file its values
// went to, which commands were read, which were not (refused or never answered, with why) and
// when. A parameter file holds only values, so this is where a failed or partial backup says so.
//
//   {"format": 1,
//    "modules": [{"mac": "D8B04C0A0B0C", "ip": "198.18.1.2", "name": "CANET-2",
//                 "version": "V2.1.7", "file": "D8B04C0A0B0C_CANET-2_20261213-104500.txt",
//                 "time": "2026-12-13T10:45:00", "status": "ok",
//                 "read": ["VER", ...], "failed": [{"cmd": "NTP", "why": "no reply"}]}]}
//
// Entries are kept in MAC order, so that two backups of the same modules give the same index
// apart from the times and file names. Reading refuses anything that is not such an index: the
// folder may hold files of others, and a file name from it must never lead out of the folder.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TrBackupFailure
{
    QString sCmd;
    QString sWhy;
    bool operator==(const TrBackupFailure &AOther) const { return sCmd == AOther.sCmd && sWhy == AOther.sWhy; }
};

struct TrBackupEntry
{
    QString sMac;
    QString sIp;
    QString sName;
    QString sVersion;
    QString sFile;      // name of the parameter file in the same folder; empty when none was written
    QString sTime;      // local time, ISO 8601 without zone
    bool bOk = false;   // every command answered (some may have been refused)
    QString sError;     // why the module failed as a whole (no answer, send failed, cancelled)
    QStringList Read;
    QList<TrBackupFailure> Failed;
};

class TBackupIndex
{
public:
    static const QString csFileName; // "backup.json"
    static constexpr int ciFormat = 1;
    static constexpr qint64 ciMaxBytes = 16 * 1024 * 1024;

    const QList<TrBackupEntry> &Entries() const { return FEntries; }
    // Adds AEntry, replacing an entry of the same MAC; keeps MAC order.
    void Put(const TrBackupEntry &AEntry);
    // The entry of a MAC (any form NormalMac takes); null when none.
    const TrBackupEntry *Find(const QString &AsMac) const;
    void Clear() { FEntries.clear(); }

    QByteArray ToJson() const;
    // False with the reason when ABytes is not an index; the index is then left empty.
    bool FromJson(const QByteArray &ABytes, QString *AsError);

    // Reads AsDir/backup.json. A missing file gives an empty index and true.
    bool Load(const QString &AsDir, QString *AsError);
    // Writes AsDir/backup.json whole or not at all.
    bool Save(const QString &AsDir, QString *AsError) const;

private:
    QList<TrBackupEntry> FEntries;
};
