#include "uFleetActions.h"

#include "fleet/uAddressDlg.h"
#include "fleet/uBackupDialog.h"
#include "fleet/uCompareDialog.h"
#include "fleet/uFwUpBatchDlg.h"
#include "fleet/uRangeSearchDlg.h"
#include "fleet/uRestoreDialog.h"
#include "app/uUserSettings.h"

#include "catalogue/uDmSql.h"
#include "model/uDevice.h"
#include "model/uOrder.h"
#include "session/uModuleJob.h"
#include "session/uParamSet.h"
#include "session/uSaveJob.h"
#include "session/uSession.h"
#include "support/uRichEditCtrl.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>

namespace {

// Reads go at the session's own pace: its batch settings, its answer wait.
TrModuleJobOptions JobOptions(const TSession *ASession)
{
    TrModuleJobOptions o;
    o.iMaxSendCount = ASession->MaxSendOrdersCount();
    o.iMaxSendBufLen = ASession->MaxSendBufLen();
    o.iDelayMs = ASession->SendOrdersDelayMs();
    o.iWaitMs = ASession->SaveReplyWaitMs();
    return o;
}

// The folder the file dialogs open in: the last one chosen for backups, first the user's
// documents folder.
QString BackupFolder()
{
    const QString last = TUserSettings::Value(QStringLiteral("Fleet/BackupFolder")).toString();
    if (!last.isEmpty() && QDir(last).exists())
        return last;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QDir::homePath() : docs;
}

QString Remembered(const QString &AsChosen)
{
    if (!AsChosen.isEmpty())
        TUserSettings::SetValue(QStringLiteral("Fleet/BackupFolder"), QFileInfo(AsChosen).isDir()
                                                                          ? AsChosen
                                                                          : QFileInfo(AsChosen).absolutePath());
    return AsChosen;
}

QString DeviceName(const TDevice *ADev)
{
    return QStringLiteral("%1 (%2)").arg(ADev->DsMac(), ADev->DsIp());
}

} // namespace

TFleetActions::TFleetActions(TSession *ASession, std::function<std::shared_ptr<ISubject_FwUp>()> AUpgradeServer,
                             TRichEditCtrl *ALog, QWidget *AWindow)
    : QObject(AWindow), FSession(ASession), FUpgradeServer(std::move(AUpgradeServer)), FLog(ALog), FWindow(AWindow)
{
    FMenu = new QMenu(QCoreApplication::translate("uFleetActions", "批量操作"), AWindow);
    FMenu->setObjectName(QStringLiteral("FleetMenu"));
    FMenu->setAccessibleName(QCoreApplication::translate("uFleetActions", "批量操作"));
    auto make = [this](const QString &AsText, const char *AsName) {
        QAction *a = FMenu->addAction(AsText);
        a->setObjectName(QString::fromLatin1(AsName));
        return a;
    };
    FActBackup = make(QCoreApplication::translate("uFleetActions", "备份..."), "ActionFleetBackup");
    FActRestore = make(QCoreApplication::translate("uFleetActions", "恢复..."), "ActionFleetRestore");
    FActCompare = make(QCoreApplication::translate("uFleetActions", "对比"), "ActionFleetCompare");
    FMenu->addSeparator();
    FActBatchUpgrade = make(QCoreApplication::translate("uFleetActions", "批量升级..."), "ActionFleetUpgrade");
    FActRangeSearch = make(QCoreApplication::translate("uFleetActions", "范围搜索..."), "ActionFleetRangeSearch");
    FActAddress = make(QCoreApplication::translate("uFleetActions", "批量设置IP..."), "ActionFleetAddress");
    connect(FActBackup, &QAction::triggered, this, &TFleetActions::Backup);
    connect(FActRestore, &QAction::triggered, this, &TFleetActions::Restore);
    connect(FActCompare, &QAction::triggered, this, &TFleetActions::Compare);
    connect(FActBatchUpgrade, &QAction::triggered, this, &TFleetActions::BatchUpgrade);
    connect(FActRangeSearch, &QAction::triggered, this, &TFleetActions::RangeSearch);
    connect(FActAddress, &QAction::triggered, this, &TFleetActions::Address);

    ChooseBackupFolder = [this] {
        return Remembered(QFileDialog::getExistingDirectory(
            FWindow, QCoreApplication::translate("uFleetActions", "选择备份目录"), BackupFolder()));
    };
    ChooseRestoreSource = [this] {
        return Remembered(QFileDialog::getExistingDirectory(
            FWindow, QCoreApplication::translate("uFleetActions", "选择要恢复的备份目录"), BackupFolder()));
    };
}

TFleetActions::~TFleetActions()
{
    for (const QPointer<QDialog> &d : FOpen)
        delete d.data();
}

void TFleetActions::Opened(QDialog *ADialog)
{
    ADialog->setAttribute(Qt::WA_DeleteOnClose);
    FOpen.removeAll(nullptr);
    FOpen << ADialog;
}

void TFleetActions::SetUdpMode(bool AbUdp)
{
    FMenu->menuAction()->setVisible(AbUdp);
    for (QAction *a : FMenu->actions())
        a->setEnabled(AbUdp);
}

void TFleetActions::Log(bool AbWarn, const QString &AsText)
{
    if (!FLog)
        return;
    if (AbWarn)
        FLog->AddWarn(AsText);
    else
        FLog->AddHint(AsText);
}

bool TFleetActions::NeedTicked(int AiCount)
{
    if (FSession->Trx() && FSession->SelectedDevices().size() >= AiCount)
        return true;
    Log(true, AiCount > 1 ? QCoreApplication::translate("uFleetActions", "请先勾选两台设备") : QCoreApplication::translate("uFleetActions", "请先勾选设备"));
    return false;
}

void TFleetActions::Backup()
{
    if (!NeedTicked(1))
        return;
    const QString dir = ChooseBackupFolder ? ChooseBackupFolder() : QString();
    if (dir.isEmpty())
        return;
    auto *dlg = new TBackupDialog(FSession->Trx(), FSession->Catalogue(), JobOptions(FSession), 8, FWindow);
    Opened(dlg);
    connect(dlg, &TBackupDialog::logLine, this, &TFleetActions::Log);
    dlg->show();
    dlg->Start(dir, FSession->SelectedDevices());
}

void TFleetActions::Restore()
{
    if (!FSession->Trx() || FSession->Devices()->Count() == 0) {
        Log(true, QCoreApplication::translate("uFleetActions", "请先搜索设备"));
        return;
    }
    const QString source = ChooseRestoreSource ? ChooseRestoreSource() : QString();
    if (source.isEmpty())
        return;
    QList<TDevice *> listed;
    for (int i = 0; i < FSession->Devices()->Count(); ++i)
        listed << FSession->Devices()->GetItem(i);
    auto *dlg = new TRestoreDialog(FSession->Trx(), FSession->Catalogue(), JobOptions(FSession), 8, FWindow);
    Opened(dlg);
    connect(dlg, &TRestoreDialog::logLine, this, &TFleetActions::Log);
    dlg->show();
    dlg->Start(source, listed, FSession->SelectedDevices());
}

// Two ticked modules are read at once and compared; a row may be copied to either side (a save
// to that module). One ticked module is compared with a parameter file.
void TFleetActions::Compare()
{
    if (!NeedTicked(1))
        return;
    const QList<TDevice *> ticked = FSession->SelectedDevices();
    auto orders = std::make_shared<TOrders>();
    QString error;
    if (!FSession->Catalogue() || !FSession->Catalogue()->DefQueryOrders(orders.get(), &error)) {
        Log(true, QCoreApplication::translate("uFleetActions", "参数目录无法读取: %1").arg(error));
        return;
    }
    for (int i = 0; i < orders->Count(); ++i)
        if (auto *q = OrderAs<TQueryOrder>(orders->GetItem(i)))
            q->SetExpand(true);

    QString file;
    if (ticked.size() == 1) {
        file = Remembered(QFileDialog::getOpenFileName(
            FWindow, QCoreApplication::translate("uFleetActions", "选择要对比的参数文件"), BackupFolder()));
        if (file.isEmpty())
            return;
    }
    const QList<TDevice *> devs = ticked.size() >= 2 ? ticked.mid(0, 2) : ticked;
    TParamSet fileSet;
    if (!file.isEmpty() && !TParamSet::FromFile(file, &fileSet, &error)) {
        Log(true, error);
        return;
    }
    // One read job per module; the comparison opens when both are done.
    // The jobs belong to this object until both have ended; then they go (deleteLater).
    auto jobs = std::make_shared<QList<QPointer<TModuleJob>>>();
    for (TDevice *d : devs) {
        auto *job = new TModuleJob(FSession->Trx(), d, JobOptions(FSession), this);
        job->SetQueries(orders.get());
        *jobs << job;
    }
    Log(false, QCoreApplication::translate("uFleetActions", "正在读取设备参数以便对比..."));
    QPointer<TFleetActions> self(this);
    auto done = [self, jobs, orders, devs, file, fileSet] {
        for (const auto &j : *jobs)
            if (!j || !j->IsFinished())
                return;
        if (!self)
            return;
        QList<TParamSet> sets;
        QString silent;
        for (const auto &j : *jobs) {
            sets << TParamSet::FromOrders(j->Orders());
            if (sets.last().IsEmpty() && silent.isEmpty())
                silent = QCoreApplication::translate("uFleetActions", "设备 %1 没有应答: %2").arg(DeviceName(j->Device()), j->sError());
            j->deleteLater();
        }
        jobs->clear();
        if (!silent.isEmpty()) {
            self->Log(true, silent);
            return;
        }
        auto *dlg = new TCompareDialog(self->FWindow);
        self->Opened(dlg);
        const QList<TDevice *> sides = devs;
        if (sides.size() >= 2)
            dlg->SetSides(DeviceName(sides[0]), sets[0], true, DeviceName(sides[1]), sets[1], true, orders.get());
        else
            dlg->SetSides(DeviceName(sides[0]), sets[0], true, QDir::toNativeSeparators(file), fileSet, false,
                          orders.get());
        TSession *session = self->FSession;
        connect(dlg, &TCompareDialog::copyRequested, self,
                [session, sides](const QString &AsCmd, const QString &AsValues, bool AbToRight) {
                    TDevice *target = AbToRight ? (sides.size() > 1 ? sides[1] : nullptr) : sides[0];
                    if (!target || !session->IsAlive(target))
                        return;
                    std::unique_ptr<TSaveJob> job = session->Save(AsCmd, AsValues, {target});
                    if (job) {
                        TSaveJob *raw = job.release();
                        raw->setParent(session);
                        connect(raw, &TSaveJob::finished, raw, &QObject::deleteLater);
                        if (raw->IsFinished())
                            raw->deleteLater();
                    }
                });
        dlg->show();
    };
    for (const auto &j : *jobs)
        connect(j.data(), &TModuleJob::finished, this, done, Qt::QueuedConnection);
    for (const auto &j : QList<QPointer<TModuleJob>>(*jobs))
        j->Start();
}

void TFleetActions::BatchUpgrade()
{
    if (!NeedTicked(1))
        return;
    std::vector<TrFwUpTarget> targets;
    for (TDevice *d : FSession->SelectedDevices())
        targets.push_back(TrFwUpTarget{d->DsMac(), d->BindPeerIP(), d->BindIP(), d->BindIndex(), d->DsName()});
    auto *dlg = new TFwUpBatchDlg(FUpgradeServer(), std::move(targets), FWindow);
    Opened(dlg);
    dlg->SetParallel(4);
    dlg->show();
}

void TFleetActions::RangeSearch()
{
    TUdpTrx *udp = FSession->UdpTrx();
    if (!udp) {
        Log(true, QCoreApplication::translate("uFleetActions", "范围搜索只在网络方式下可用"));
        return;
    }
    auto *dlg = new TRangeSearchDlg(udp, FWindow);
    // The ranges, directed broadcasts and rate of the last range search come back.
    dlg->SetRangesText(TUserSettings::Value(QStringLiteral("RangeSearch/Ranges")).toString());
    dlg->SetBroadcastsText(TUserSettings::Value(QStringLiteral("RangeSearch/Broadcasts")).toString());
    const int rate = TUserSettings::Value(QStringLiteral("RangeSearch/Rate")).toInt();
    if (rate > 0)
        dlg->SetRate(rate);
    connect(dlg, &TRangeSearchDlg::rangesUsed, this, [dlg](const QString &AsRanges, int AiRate) {
        TUserSettings::SetValue(QStringLiteral("RangeSearch/Ranges"), AsRanges);
        TUserSettings::SetValue(QStringLiteral("RangeSearch/Broadcasts"), dlg->BroadcastsText());
        TUserSettings::SetValue(QStringLiteral("RangeSearch/Rate"), AiRate);
    });
    Opened(dlg);
    dlg->show();
}

void TFleetActions::Address()
{
    TUdpTrx *udp = FSession->UdpTrx();
    if (!udp) {
        Log(true, QCoreApplication::translate("uFleetActions", "批量设置IP只在网络方式下可用"));
        return;
    }
    if (!NeedTicked(1))
        return;
    if (!FSession->Catalogue()) {
        Log(true, QCoreApplication::translate("uFleetActions", "未打开参数目录"));
        return;
    }
    auto *dlg = new TAddressDlg(udp, *FSession->Catalogue(), FSession->SelectedDevices(), FWindow);
    Opened(dlg);
    connect(dlg, &TAddressDlg::logLine, this, [this](const QString &AsText) { Log(false, AsText); });
    dlg->show();
}
