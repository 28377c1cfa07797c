#include "session/uBackupRun.h"

#include "catalogue/uDmSql.h"
#include "model/uDevice.h"
#include "session/uBackupName.h"
#include "session/uParamSet.h"
#include "session/uParamFile.h"
#include "trx/uTRX.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

namespace {
} // namespace

TBackupRun::TBackupRun(TTrx *ATrx, TDataModuleSql *ACatalogue, const TrModuleJobOptions &AOptions, QObject *AParent)
    : QObject(AParent), FTrx(ATrx), FDm(ACatalogue), FOpt(AOptions)
{
}

TBackupRun::~TBackupRun()
{
    disconnect(FResetConn);
    for (auto &job : FJobs)
        if (job)
            job->disconnect(this);
}

bool TBackupRun::Prepare(const QString &AsDir, QString *AsError)
{
    FbPrepared = false;
    if (AsDir.trimmed().isEmpty()) {
        *AsError = QCoreApplication::translate("uBackupRun", "未指定备份文件夹");
        return false;
    }
    const QFileInfo info(AsDir);
    if (info.exists() && !info.isDir()) {
        *AsError = QCoreApplication::translate("uBackupRun", "备份文件夹 %1 不是文件夹").arg(AsDir);
        return false;
    }
    if (!QDir().mkpath(AsDir)) {
        *AsError = QCoreApplication::translate("uBackupRun", "无法创建备份文件夹 %1").arg(AsDir);
        return false;
    }
    // The one sure test of writing is to write.
    {
        QTemporaryFile probe(QDir(AsDir).filePath(QStringLiteral(".vireo-backup-XXXXXX")));
        if (!probe.open() || probe.write("probe", 5) != 5 || !probe.flush()) {
            *AsError = QCoreApplication::translate("uBackupRun", "备份文件夹 %1 不可写: %2").arg(AsDir, probe.errorString());
            return false;
        }
    }
    QString why;
    if (!FIndex.Load(AsDir, &why)) {
        *AsError = QCoreApplication::translate("uBackupRun", "备份文件夹中的索引无法读取, 请换一个文件夹: %1").arg(why);
        return false;
    }
    FsDir = AsDir;
    FbPrepared = true;
    return true;
}

bool TBackupRun::Start(const QList<TDevice *> &ADevs, QString *AsError)
{
    if (FbStarted) {
        *AsError = QCoreApplication::translate("uBackupRun", "备份已在进行");
        return false;
    }
    if (!FbPrepared) {
        *AsError = QCoreApplication::translate("uBackupRun", "未指定备份文件夹");
        return false;
    }
    if (!FTrx) {
        *AsError = QCoreApplication::translate("uBackupRun", "通信已关闭");
        return false;
    }
    QString why;
    if (!FDm || !FDm->DefQueryOrders(&FCatalogue, &why)) {
        *AsError = QCoreApplication::translate("uBackupRun", "参数数据库不可用: %1").arg(why);
        return false;
    }
    for (int i = 0; i < FCatalogue.Count(); ++i)
        if (auto *q = OrderAs<TQueryOrder>(FCatalogue.GetItem(i)))
            q->SetExpand(true);
    QSet<QString> macs;
    for (TDevice *d : ADevs) {
        const QString mac = TBackupName::NormalMac(d->DsMac());
        if (mac.isEmpty() || macs.contains(mac))
            continue;
        macs.insert(mac);
        FQueue << d;
    }
    FJobs.resize(size_t(FQueue.size()));
    FbStarted = true;
    FTime = QDateTime::currentDateTime();
    // Devices not yet started go with the list.
    FResetConn = connect(FTrx, &TTrx::devicesAboutToReset, this, [this] {
        while (FiNextDev < FQueue.size()) {
            TrBackupEntry e;
            TDevice *d = FQueue.at(FiNextDev++);
            e.sMac = TBackupName::NormalMac(d->DsMac());
            e.sIp = d->DsIp();
            e.sName = d->DsName();
            e.sVersion = d->DsVer();
            e.sError = QCoreApplication::translate("uBackupRun", "设备列表已清空");
            ++FiFailed;
            FResults << e;
            Q_EMIT moduleDone(e);
        }
    });
    StartMore();
    FinishIfDone();
    return true;
}

void TBackupRun::StartMore()
{
    while (!FbCancelled && FiRunning < FiParallel && FiNextDev < FQueue.size()) {
        const int slot = FiNextDev++;
        auto job = std::make_unique<TModuleJob>(FTrx, FQueue.at(slot), FOpt);
        job->SetQueries(&FCatalogue);
        connect(job.get(), &TModuleJob::finished, this, [this, slot] { OnJobFinished(slot); },
                Qt::QueuedConnection);
        ++FiRunning;
        TModuleJob *raw = job.get();
        FJobs[size_t(slot)] = std::move(job);
        raw->Start();
    }
}

TrBackupEntry TBackupRun::Record(const TModuleJob &AJob, bool AbWrite)
{
    TrBackupEntry e;
    e.sMac = TBackupName::NormalMac(AJob.sMac());
    e.sIp = AJob.sIp();
    e.sName = AJob.sName();
    e.sVersion = AJob.sVersion();
    e.sTime = FTime.toString(Qt::ISODate);
    const TOrders *orders = AJob.Orders();
    TParamSet set;
    for (int i = 0; i < orders->Count(); ++i) {
        const auto *q = OrderAs<TQueryOrder>(orders->GetItem(i));
        if (!q)
            continue;
        if (q->OrderStatus() == osSuccess) {
            const TOdrParams *params = q->Params();
            set.Set(q->sCmdWord(), params->Count() ? params->GetByIndex(piQueried) : q->sNewRcv().mid(4));
            e.Read << q->sCmdWord();
        } else {
            e.Failed.append({q->sCmdWord(), AJob.Why(q)});
        }
    }
    e.sError = AJob.sError();
    if (e.sError.isEmpty() && set.IsEmpty())
        e.sError = QCoreApplication::translate("uBackupRun", "模块拒绝了所有命令");
    e.bOk = e.sError.isEmpty();
    if (AbWrite && !set.IsEmpty()) {
        const QString name = TBackupName::Make(e.sMac, e.sName, FTime);
        QString why;
        if (TParamFile::WriteExportFile(QDir(FsDir).filePath(name), set.ToText(), &why)) {
            e.sFile = name;
        } else {
            e.bOk = false;
            e.sError = why;
        }
    }
    return e;
}

void TBackupRun::OnJobFinished(int AiSlot)
{
    std::unique_ptr<TModuleJob> job = std::move(FJobs[size_t(AiSlot)]);
    if (!job)
        return;
    --FiRunning;
    // A module cut short by the cancel is not written: only finished ones are kept.
    const bool cut = FbCancelled && !job->sError().isEmpty();
    TrBackupEntry e = Record(*job, !cut);
    if (cut)
        e.bOk = false;
    if (e.bOk)
        ++FiDone;
    else
        ++FiFailed;
    FResults << e;
    // A cancelled module has no file: the index keeps what an earlier backup had of it.
    if (!e.sFile.isEmpty() || !FIndex.Find(e.sMac))
        FIndex.Put(e);
    Q_EMIT moduleDone(e);
    job.reset();
    StartMore();
    FinishIfDone();
}

void TBackupRun::Cancel()
{
    if (!FbStarted || FbFinished || FbCancelled)
        return;
    FbCancelled = true;
    while (FiNextDev < FQueue.size()) {
        TDevice *d = FQueue.at(FiNextDev++);
        TrBackupEntry e;
        e.sMac = TBackupName::NormalMac(d->DsMac());
        e.sIp = d->DsIp();
        e.sName = d->DsName();
        e.sVersion = d->DsVer();
        e.sError = QCoreApplication::translate("uBackupRun", "已取消");
        ++FiFailed;
        FResults << e;
        Q_EMIT moduleDone(e);
    }
    for (auto &job : FJobs)
        if (job)
            job->Abort(QCoreApplication::translate("uBackupRun", "已取消"));
    FinishIfDone();
}

void TBackupRun::FinishIfDone()
{
    if (FbFinished || FiRunning > 0 || FiNextDev < FQueue.size())
        return;
    FbFinished = true;
    disconnect(FResetConn);
    QString why;
    if (!FIndex.Save(FsDir, &why))
        FsIndexError = why;
    Q_EMIT finished();
}
