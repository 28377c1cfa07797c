#include "fleet/uBackupDialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TBackupDialog::TBackupDialog(TTrx *ATrx, TDataModuleSql *ACatalogue, const TrModuleJobOptions &AOptions,
                             int AiParallel, QWidget *AParent)
    : QDialog(AParent), FRun(std::make_unique<TBackupRun>(ATrx, ACatalogue, AOptions))
{
    setWindowTitle(tr("备份"));
    setObjectName(QStringLiteral("BackupDialog"));
    FRun->SetParallel(AiParallel);
    FStatus = new QLabel(this);
    FStatus->setTextFormat(Qt::PlainText);
    FStatus->setWordWrap(true);
    FProgress = new QProgressBar(this);
    FProgress->setAccessibleName(tr("备份进度"));
    FProgress->setRange(0, 1);
    FProgress->setValue(0);
    FResults = new QPlainTextEdit(this);
    FResults->setReadOnly(true);
    FResults->setAccessibleName(tr("备份结果"));
    FResults->setMaximumBlockCount(100000);
    FCancel = new QPushButton(tr("取消"), this);
    FCancel->setAccessibleName(tr("取消"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FStatus);
    layout->addWidget(FProgress);
    layout->addWidget(FResults, 1);
    layout->addWidget(FCancel, 0, Qt::AlignRight);
    resize(620, 420);

    connect(FCancel, &QPushButton::clicked, this, [this] {
        if (FRun->IsFinished() || !FRun->Total()) {
            close();
            return;
        }
        FRun->Cancel();
    });
    connect(FRun.get(), &TBackupRun::moduleDone, this, [this](const TrBackupEntry &AEntry) {
        const QString line =
            AEntry.bOk ? tr("备份成功-%1-%2: %3 个命令").arg(AEntry.sMac, AEntry.sIp).arg(AEntry.Read.size())
                       : tr("备份失败-%1-%2: %3 (已读 %4 个命令, %5 个未读)")
                             .arg(AEntry.sMac, AEntry.sIp, AEntry.sError)
                             .arg(AEntry.Read.size())
                             .arg(AEntry.Failed.size());
        FResults->appendPlainText(line);
        Q_EMIT logLine(!AEntry.bOk, line);
        ShowCounts();
    });
    connect(FRun.get(), &TBackupRun::finished, this, [this] {
        ShowCounts();
        QString text = FRun->IsCancelled()
                           ? tr("已取消: 已完成的 %1 个模块的备份已保存在 %2").arg(FRun->DoneCount()).arg(FRun->Dir())
                           : tr("备份结束: %1 个成功, %2 个失败, 文件在 %3")
                                 .arg(FRun->DoneCount())
                                 .arg(FRun->FailedCount())
                                 .arg(FRun->Dir());
        if (!FRun->sIndexError().isEmpty())
            text += QStringLiteral("\n") + FRun->sIndexError();
        FStatus->setText(text);
        FCancel->setText(tr("关闭"));
        FCancel->setAccessibleName(tr("关闭"));
        Q_EMIT logLine(FRun->FailedCount() > 0 || !FRun->sIndexError().isEmpty(), text);
        Q_EMIT backupFinished();
    });
}

TBackupDialog::~TBackupDialog()
{
    if (FRun)
        FRun->Cancel();
}

bool TBackupDialog::Start(const QString &AsDir, const QList<TDevice *> &ADevs, QString *AsError)
{
    QString why;
    if (!FRun->Prepare(AsDir, &why) || !FRun->Start(ADevs, &why)) {
        FStatus->setText(why);
        FCancel->setText(tr("关闭"));
        FCancel->setAccessibleName(tr("关闭"));
        Q_EMIT logLine(true, why);
        if (AsError)
            *AsError = why;
        return false;
    }
    FProgress->setRange(0, qMax(1, FRun->Total()));
    ShowCounts();
    return true;
}

void TBackupDialog::ShowCounts()
{
    const int done = FRun->DoneCount() + FRun->FailedCount();
    FProgress->setValue(done);
    if (!FRun->IsFinished())
        FStatus->setText(tr("正在备份: %1 / %2 个模块已完成, %3 个失败")
                             .arg(done)
                             .arg(FRun->Total())
                             .arg(FRun->FailedCount()));
}
