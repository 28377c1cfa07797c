// An INI file used the way the system profile API uses one: every read and every write
// of a single key opens the file by itself and works on its current content, so nothing
// cached here can hide keys that someone else wrote in the meantime.
#pragma once

#include <QString>

class TIniDocument;

class TIniFile
{
public:
    // Files larger than this are not read (reads give defaults, writes are refused).
    static constexpr qint64 ciMaxFileSize = 16 * 1024 * 1024;

    explicit TIniFile(const QString &AsFileName);

    const QString &FileName() const { return FsFileName; }

    // Missing file, section or key, or an unreadable file: the default. Texts are cut to
    // 2047 characters. Integers: signed 32-bit, decimal or hexadecimal after $, x or 0x;
    // anything else gives the default. Booleans are integers: 0 false, other true.
    QString ReadString(const QString &AsSection, const QString &AsKey, const QString &AsDefault) const;
    qint32 ReadInteger(const QString &AsSection, const QString &AsKey, qint32 AiDefault) const;
    bool ReadBool(const QString &AsSection, const QString &AsKey, bool AbDefault) const;
    bool SectionExists(const QString &AsSection) const;

    // False when the key cannot be written; LastError() then says why. The file is replaced
    // as a whole (through a temporary file where the folder allows it), so a failed write
    // leaves the old content.
    bool WriteString(const QString &AsSection, const QString &AsKey, const QString &AsValue);
    bool WriteInteger(const QString &AsSection, const QString &AsKey, qint32 AiValue);
    bool WriteBool(const QString &AsSection, const QString &AsKey, bool AbValue);

    const QString &LastError() const { return FsLastError; }

private:
    enum TeLoad { ldOk, ldMissing, ldFailed };
    TeLoad Load(TIniDocument &ADoc, QString *AsWhy) const;
    bool Fail(const QString &AsWhy);

    QString FsFileName;
    QString FsLastError;
};
