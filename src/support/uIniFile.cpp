#include "uIniFile.h"

#include "uIniDocument.h"
#include "uPublic.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

TIniFile::TIniFile(const QString &AsFileName) : FsFileName(AsFileName) {}

TIniFile::TeLoad TIniFile::Load(TIniDocument &ADoc, QString *AsWhy) const
{
    QFile f(FsFileName);
    if (!f.exists()) return ldMissing;
    if (QFileInfo(f).isDir()) {
        if (AsWhy) *AsWhy = QStringLiteral("it is a folder");
        return ldFailed;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (AsWhy) *AsWhy = f.errorString();
        return ldFailed;
    }
    if (f.size() > ciMaxFileSize) {
        if (AsWhy) *AsWhy = QStringLiteral("the file is larger than %1 bytes").arg(ciMaxFileSize);
        return ldFailed;
    }
    const QByteArray data = f.read(ciMaxFileSize + 1);
    if (data.size() > ciMaxFileSize) {
        if (AsWhy) *AsWhy = QStringLiteral("the file is larger than %1 bytes").arg(ciMaxFileSize);
        return ldFailed;
    }
    ADoc = TIniDocument::Parse(data);
    return ldOk;
}

QString TIniFile::ReadString(const QString &AsSection, const QString &AsKey, const QString &AsDefault) const
{
    TIniDocument doc;
    QString value;
    if (Load(doc, nullptr) == ldOk && doc.FindValue(AsSection, AsKey, value)) return value;
    return AsDefault;
}

qint32 TIniFile::ReadInteger(const QString &AsSection, const QString &AsKey, qint32 AiDefault) const
{
    qint32 value = AiDefault;
    if (!TryStrToInt32(ReadString(AsSection, AsKey, QString()), value)) return AiDefault;
    return value;
}

bool TIniFile::ReadBool(const QString &AsSection, const QString &AsKey, bool AbDefault) const
{
    return ReadInteger(AsSection, AsKey, AbDefault ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const QString &AsSection) const
{
    TIniDocument doc;
    return Load(doc, nullptr) == ldOk && doc.SectionExists(AsSection);
}

bool TIniFile::Fail(const QString &AsWhy)
{
    FsLastError = QStringLiteral("Unable to write to %1").arg(FsFileName);
    if (!AsWhy.isEmpty()) FsLastError += QStringLiteral(" (%1)").arg(AsWhy);
    return false;
}

bool TIniFile::WriteString(const QString &AsSection, const QString &AsKey, const QString &AsValue)
{
    FsLastError.clear();
    TIniDocument doc;
    QString why;
    // A file that exists but cannot be read is never overwritten: its content would be lost.
    if (Load(doc, &why) == ldFailed) return Fail(why);
    if (!doc.SetValue(AsSection, AsKey, AsValue, &why)) return Fail(why);

    const QFileInfo info(FsFileName);
    if (info.exists() && !info.isWritable()) return Fail(QStringLiteral("the file is read-only"));
    QSaveFile out(FsFileName);
    out.setDirectWriteFallback(true);  // a writable file in a read-only folder
    if (!out.open(QIODevice::WriteOnly)) return Fail(out.errorString());
    const QByteArray data = doc.ToBytes();
    if (out.write(data) != data.size()) {
        const QString err = out.errorString();
        out.cancelWriting();
        return Fail(err);
    }
    if (!out.commit()) return Fail(out.errorString());
    return true;
}

bool TIniFile::WriteInteger(const QString &AsSection, const QString &AsKey, qint32 AiValue)
{
    return WriteString(AsSection, AsKey, QString::number(AiValue));
}

bool TIniFile::WriteBool(const QString &AsSection, const QString &AsKey, bool AbValue)
{
    return WriteString(AsSection, AsKey, AbValue ? QStringLiteral("1") : QStringLiteral("0"));
}
