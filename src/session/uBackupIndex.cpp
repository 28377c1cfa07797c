#include "session/uBackupIndex.h"
#include "support/uCoreText.h"

#include "session/uBackupName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

const QString TBackupIndex::csFileName = QStringLiteral("backup.json");

namespace {

// A plain file name of the folder: no path, no parent, nothing hidden behind separators.
bool IsPlainFileName(const QString &AsName)
{
    if (AsName.isEmpty() || AsName == QLatin1String(".") || AsName == QLatin1String(".."))
        return false;
    for (const QChar c : AsName)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    return true;
}

bool ReadString(const QJsonObject &AObj, const char *AsKey, QString *AsOut, bool AbRequired, QString *AsError)
{
    const QJsonValue v = AObj.value(QLatin1String(AsKey));
    if (v.isUndefined() && !AbRequired) {
        AsOut->clear();
        return true;
    }
    if (!v.isString()) {
        *AsError = CoreTr("uBackupIndex", "\"%1\" is missing or not a text").arg(QLatin1String(AsKey));
        return false;
    }
    *AsOut = v.toString();
    return true;
}

} // namespace

void TBackupIndex::Put(const TrBackupEntry &AEntry)
{
    const QString mac = TBackupName::NormalMac(AEntry.sMac);
    auto it = std::find_if(FEntries.begin(), FEntries.end(),
                           [&](const TrBackupEntry &e) { return TBackupName::NormalMac(e.sMac) == mac; });
    if (it != FEntries.end()) {
        *it = AEntry;
        return;
    }
    auto pos = std::lower_bound(FEntries.begin(), FEntries.end(), mac,
                                [](const TrBackupEntry &e, const QString &m) { return TBackupName::NormalMac(e.sMac) < m; });
    FEntries.insert(pos, AEntry);
}

const TrBackupEntry *TBackupIndex::Find(const QString &AsMac) const
{
    const QString mac = TBackupName::NormalMac(AsMac);
    if (mac.isEmpty())
        return nullptr;
    for (const TrBackupEntry &e : FEntries)
        if (TBackupName::NormalMac(e.sMac) == mac)
            return &e;
    return nullptr;
}

QByteArray TBackupIndex::ToJson() const
{
    QJsonArray modules;
    for (const TrBackupEntry &e : FEntries) {
        QJsonArray failed;
        for (const TrBackupFailure &f : e.Failed)
            failed.append(QJsonObject{{"cmd", f.sCmd}, {"why", f.sWhy}});
        QJsonObject o{{"mac", e.sMac},         {"ip", e.sIp},
                      {"name", e.sName},       {"version", e.sVersion},
                      {"file", e.sFile},       {"time", e.sTime},
                      {"status", e.bOk ? "ok" : "failed"},
                      {"read", QJsonArray::fromStringList(e.Read)},
                      {"failed", failed}};
        if (!e.sError.isEmpty())
            o.insert("error", e.sError);
        modules.append(o);
    }
    return QJsonDocument(QJsonObject{{"format", ciFormat}, {"modules", modules}}).toJson(QJsonDocument::Indented);
}

bool TBackupIndex::FromJson(const QByteArray &ABytes, QString *AsError)
{
    FEntries.clear();
    auto fail = [&](const QString &AsWhy) {
        FEntries.clear();
        *AsError = AsWhy;
        return false;
    };
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(ABytes, &perr);
    if (perr.error != QJsonParseError::NoError)
        return fail(CoreTr("uBackupIndex", "not JSON (%1 at byte %2)").arg(perr.errorString()).arg(perr.offset));
    if (!doc.isObject())
        return fail(CoreTr("uBackupIndex", "not a backup index (no JSON object)"));
    const QJsonObject root = doc.object();
    if (root.value("format").toInt(-1) != ciFormat)
        return fail(CoreTr("uBackupIndex", "not a backup index of format %1").arg(ciFormat));
    if (!root.value("modules").isArray())
        return fail(CoreTr("uBackupIndex", "not a backup index (no list of modules)"));
    const QJsonArray modules = root.value("modules").toArray();
    QStringList files;
    for (int i = 0; i < modules.size(); ++i) {
        const QString where = CoreTr("uBackupIndex", "module %1: ").arg(i + 1);
        if (!modules.at(i).isObject())
            return fail(where + CoreTr("uBackupIndex", "not a JSON object"));
        const QJsonObject o = modules.at(i).toObject();
        TrBackupEntry e;
        QString why;
        if (!ReadString(o, "mac", &e.sMac, true, &why) || !ReadString(o, "ip", &e.sIp, false, &why)
            || !ReadString(o, "name", &e.sName, false, &why) || !ReadString(o, "version", &e.sVersion, false, &why)
            || !ReadString(o, "file", &e.sFile, true, &why) || !ReadString(o, "time", &e.sTime, false, &why)
            || !ReadString(o, "error", &e.sError, false, &why))
            return fail(where + why);
        if (TBackupName::NormalMac(e.sMac).isEmpty())
            return fail(where + CoreTr("uBackupIndex", "\"%1\" is no MAC").arg(e.sMac));
        if (Find(e.sMac))
            return fail(where + CoreTr("uBackupIndex", "MAC %1 is listed twice").arg(e.sMac));
        if (!e.sFile.isEmpty()) {
            if (!IsPlainFileName(e.sFile))
                return fail(where + CoreTr("uBackupIndex", "\"%1\" is not a file name of the folder").arg(e.sFile));
            if (files.contains(e.sFile))
                return fail(where + CoreTr("uBackupIndex", "file %1 is listed twice").arg(e.sFile));
            files << e.sFile;
        }
        const QString status = o.value("status").toString();
        if (status != QLatin1String("ok") && status != QLatin1String("failed"))
            return fail(where + CoreTr("uBackupIndex", "\"status\" must be ok or failed"));
        e.bOk = status == QLatin1String("ok");
        const QJsonValue read = o.value("read");
        if (!read.isUndefined() && !read.isArray())
            return fail(where + CoreTr("uBackupIndex", "\"read\" is not a list"));
        for (const QJsonValue &r : read.toArray()) {
            if (!r.isString())
                return fail(where + CoreTr("uBackupIndex", "\"read\" holds something other than command words"));
            e.Read << r.toString();
        }
        const QJsonValue failed = o.value("failed");
        if (!failed.isUndefined() && !failed.isArray())
            return fail(where + CoreTr("uBackupIndex", "\"failed\" is not a list"));
        for (const QJsonValue &f : failed.toArray()) {
            const QJsonObject fo = f.toObject();
            if (!f.isObject() || !fo.value("cmd").isString())
                return fail(where + CoreTr("uBackupIndex", "\"failed\" holds something other than {cmd, why}"));
            e.Failed.append({fo.value("cmd").toString(), fo.value("why").toString()});
        }
        Put(e);
    }
    return true;
}

bool TBackupIndex::Load(const QString &AsDir, QString *AsError)
{
    FEntries.clear();
    const QString path = QDir(AsDir).filePath(csFileName);
    if (!QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (QFileInfo(path).size() > ciMaxBytes) {
        *AsError = CoreTr("uBackupIndex", "%1 is larger than %2 bytes").arg(path).arg(ciMaxBytes);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *AsError = CoreTr("uBackupIndex", "cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QString why;
    if (!FromJson(file.read(ciMaxBytes + 1), &why)) {
        *AsError = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    return true;
}

bool TBackupIndex::Save(const QString &AsDir, QString *AsError) const
{
    const QString path = QDir(AsDir).filePath(csFileName);
    QSaveFile file(path);
    const QByteArray bytes = ToJson();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *AsError = CoreTr("uBackupIndex", "cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
