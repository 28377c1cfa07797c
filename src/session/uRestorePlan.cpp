#include "session/uRestorePlan.h"
#include "support/uCoreText.h"

#include "session/uBackupName.h"

#include <QDir>
#include <QHash>
#include <QSet>

QStringList TRestorePlan::FolderFiles(const QString &AsDir)
{
    QStringList files;
    const QDir dir(AsDir);
    for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        if (TBackupName::Parse(name, nullptr))
            files << dir.filePath(name);
    return files;
}

int TRestorePlan::FindModule(const QList<TrPlanModule> &AModules, const QString &AsTarget)
{
    const QString mac = TBackupName::NormalMac(AsTarget);
    for (int i = 0; i < AModules.size(); ++i) {
        if (!mac.isEmpty() && TBackupName::NormalMac(AModules.at(i).sMac) == mac)
            return i;
        if (AModules.at(i).sIp == AsTarget)
            return i;
    }
    return -1;
}

QList<TrRestoreItem> TRestorePlan::Match(const QStringList &AFiles, const QList<TrPlanModule> &AModules,
                                         const QStringList &ATargets)
{
    QList<TrRestoreItem> items;
    // The first listed module of each MAC.
    QHash<QString, int> byMac;
    for (int i = 0; i < AModules.size(); ++i) {
        const QString mac = TBackupName::NormalMac(AModules.at(i).sMac);
        if (!mac.isEmpty() && !byMac.contains(mac))
            byMac.insert(mac, i);
    }
    // The modules asked for, by MAC; targets no module answers to are told as such.
    QSet<QString> asked;
    for (const QString &t : ATargets) {
        const int m = FindModule(AModules, t);
        if (m < 0) {
            TrRestoreItem item;
            item.Step = rsNoFile;
            item.sMac = TBackupName::NormalMac(t);
            item.sWhy = CoreTr("uRestorePlan", "no listed module is %1").arg(t);
            items << item;
            continue;
        }
        asked.insert(TBackupName::NormalMac(AModules.at(m).sMac));
    }
    // The newest file of each MAC.
    QHash<QString, int> newest;
    QList<TrBackupName> names;
    for (int f = 0; f < AFiles.size(); ++f) {
        TrBackupName name;
        if (!TBackupName::Parse(AFiles.at(f), &name))
            name.sMac.clear();
        names << name;
        if (name.sMac.isEmpty())
            continue;
        const auto it = newest.constFind(name.sMac);
        if (it == newest.cend() || names.at(*it).Time < name.Time
            || (names.at(*it).Time == name.Time && AFiles.at(*it) < AFiles.at(f)))
            newest.insert(name.sMac, f);
    }
    QSet<QString> covered;
    for (int f = 0; f < AFiles.size(); ++f) {
        TrRestoreItem item;
        item.sFile = AFiles.at(f);
        item.sMac = names.at(f).sMac;
        if (item.sMac.isEmpty()) {
            item.Step = rsBadName;
            item.sWhy = CoreTr("uRestorePlan", "the file name holds no MAC");
        } else if (newest.value(item.sMac) != f) {
            item.Step = rsOlder;
            item.sWhy = CoreTr("uRestorePlan", "a newer backup of %1 is %2").arg(item.sMac, AFiles.at(newest.value(item.sMac)));
        } else if (!byMac.contains(item.sMac)) {
            item.Step = rsNoModule;
            item.sWhy = CoreTr("uRestorePlan", "no listed module has MAC %1").arg(item.sMac);
        } else if (!ATargets.isEmpty() && !asked.contains(item.sMac)) {
            item.Step = rsNotAsked;
            item.iModule = byMac.value(item.sMac);
            item.sWhy = CoreTr("uRestorePlan", "module %1 was not asked for").arg(item.sMac);
        } else {
            item.Step = rsWrite;
            item.iModule = byMac.value(item.sMac);
            covered.insert(item.sMac);
        }
        items << item;
    }
    for (const QString &mac : asked) {
        if (covered.contains(mac))
            continue;
        TrRestoreItem item;
        item.Step = rsNoFile;
        item.sMac = mac;
        item.iModule = byMac.value(mac);
        item.sWhy = CoreTr("uRestorePlan", "no backup file of %1").arg(mac);
        items << item;
    }
    return items;
}

TrRestoreItem TRestorePlan::MatchOne(const QString &AsFile, const QList<TrPlanModule> &AModules, int AiModule)
{
    TrRestoreItem item;
    item.sFile = AsFile;
    item.iModule = AiModule;
    TrBackupName name;
    if (!TBackupName::Parse(AsFile, &name)) {
        item.Step = rsBadName;
        item.sWhy = CoreTr("uRestorePlan", "the file name holds no MAC, so it cannot be told which module it is for");
        return item;
    }
    item.sMac = name.sMac;
    const QString mac = AiModule >= 0 && AiModule < AModules.size() ? TBackupName::NormalMac(AModules.at(AiModule).sMac)
                                                                    : QString();
    if (mac != name.sMac) {
        item.Step = rsOtherMac;
        item.sWhy = CoreTr("uRestorePlan", "the file is for %1, the module has MAC %2").arg(name.sMac, mac);
        return item;
    }
    item.Step = rsWrite;
    return item;
}

QString TRestorePlan::CheckOwnMac(const TParamSet &AFile, const QString &AsMac)
{
    QString values;
    if (!AFile.Value(QStringLiteral("MAC"), &values))
        return QString();
    const QString own = TBackupName::NormalMac(values);
    if (own == TBackupName::NormalMac(AsMac))
        return QString();
    return CoreTr("uRestorePlan", "the file's MAC line names %1, not %2").arg(values, AsMac);
}

TParamSet TRestorePlan::Differing(const TParamSet &AFile, const TParamSet &ANow)
{
    TParamSet out;
    for (const TParamSet::TrItem &i : AFile.Items()) {
        QString now;
        if (!ANow.Value(i.sCmd, &now) || now != i.sValues)
            out.Set(i.sCmd, i.sValues);
    }
    return out;
}
