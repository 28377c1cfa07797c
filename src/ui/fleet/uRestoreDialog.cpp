#include "fleet/uRestoreDialog.h"

#include "model/uDevice.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TRestoreDialog::TRestoreDialog(TTrx *ATrx, TDataModuleSql *ACatalogue, const TrModuleJobOptions &AOptions,
                               int AiParallel, QWidget *AParent)
    : QDialog(AParent), FRun(std::make_unique<TRestoreRun>(ATrx, ACatalogue, AOptions))
{
    setWindowTitle(tr("恢复"));
    setObjectName(QStringLiteral("RestoreDialog"));
    FRun->SetParallel(AiParallel);
    FStatus = new QLabel(this);
    FStatus->setTextFormat(Qt::PlainText);
    FStatus->setWordWrap(true);
    FTable = new QTableWidget(0, 4, this);
    FTable->setAccessibleName(tr("恢复的模块"));
    FTable->setHorizontalHeaderLabels({tr("MAC"), tr("IP"), tr("文件"), tr("不同的值")});
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->verticalHeader()->hide();
    FTable->horizontalHeader()->setStretchLastSection(true);
    FTable->setTabKeyNavigation(false);
    FResults = new QPlainTextEdit(this);
    FResults->setReadOnly(true);
    FResults->setAccessibleName(tr("恢复结果"));
    FWrite = new QPushButton(tr("写入(&W)"), this);
    FWrite->setAccessibleName(tr("写入"));
    FWrite->setEnabled(false);
    auto *close = new QPushButton(tr("关闭"), this);
    close->setAccessibleName(tr("关闭"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FWrite);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FStatus);
    layout->addWidget(FTable, 2);
    layout->addWidget(FResults, 1);
    layout->addLayout(buttons);
    resize(700, 480);

    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(FRun.get(), &TRestoreRun::moduleChecked, this, &TRestoreDialog::ShowModule);
    connect(FRun.get(), &TRestoreRun::checked, this, [this] {
        FbChecked = true;
        int differing = 0;
        for (const TrRestoreModule &m : FRun->Modules())
            differing += m.sError.isEmpty() ? m.Differing.Count() : 0;
        FStatus->setText(differing ? tr("共 %1 个值与备份不同; 按\"写入\"写回模块").arg(differing)
                                   : tr("所有模块的值都与备份相同"));
        FWrite->setEnabled(differing > 0);
    });
    connect(FWrite, &QPushButton::clicked, this, [this] {
        FWrite->setEnabled(false);
        FStatus->setText(tr("正在写入..."));
        FRun->Write();
    });
    connect(FRun.get(), &TRestoreRun::moduleWritten, this, [this](int AiIndex) {
        const TrRestoreModule &m = FRun->Modules().at(AiIndex);
        for (const TrRestoreLineResult &r : m.Lines) {
            const QString line =
                r.Result == rlOk ? tr("恢复成功-%1-AT+%2=%3").arg(m.sMac, r.sCmd, r.sValues)
                                 : tr("恢复失败-%1-AT+%2=%3: %4").arg(m.sMac, r.sCmd, r.sValues, r.sReply.trimmed());
            FResults->appendPlainText(line);
            Q_EMIT logLine(r.Result != rlOk, line);
        }
    });
    connect(FRun.get(), &TRestoreRun::written, this, [this] {
        FbWritten = true;
        int failed = 0;
        for (const TrRestoreModule &m : FRun->Modules())
            for (const TrRestoreLineResult &r : m.Lines)
                failed += r.Result != rlOk;
        FStatus->setText(failed ? tr("写入结束: %1 行未成功").arg(failed) : tr("写入结束: 全部成功"));
    });
}

bool TRestoreDialog::Start(const QString &AsSource, const QList<TDevice *> &AListed, const QList<TDevice *> &ATargets)
{
    const bool isDir = QFileInfo(AsSource).isDir();
    const QStringList files = isDir ? TRestorePlan::FolderFiles(AsSource) : QStringList{AsSource};
    QList<TrPlanModule> modules;
    for (const TDevice *d : AListed)
        modules.append({d->DsMac(), d->DsIp(), d->DsName()});
    QStringList targets;
    for (const TDevice *d : ATargets)
        targets << d->DsMac();
    int planned = 0;
    for (const TrRestoreItem &item : TRestorePlan::Match(files, modules, targets)) {
        if (item.Step == rsWrite) {
            FRun->Add(AListed.at(item.iModule), item.sFile);
            ++planned;
            continue;
        }
        const QString what = item.sFile.isEmpty() ? item.sMac : QFileInfo(item.sFile).fileName();
        const QString line = tr("不写入-%1: %2").arg(what, item.sWhy);
        FResults->appendPlainText(line);
        Q_EMIT logLine(item.Step == rsNoFile || item.Step == rsBadName || item.Step == rsOtherMac, line);
    }
    if (planned == 0) {
        FStatus->setText(files.isEmpty() ? tr("%1 中没有备份文件").arg(AsSource) : tr("没有可恢复的模块"));
        return false;
    }
    FTable->setRowCount(planned);
    for (int i = 0; i < FRun->Modules().size(); ++i) {
        const TrRestoreModule &m = FRun->Modules().at(i);
        const QStringList cells{m.sMac, m.sIp, QFileInfo(m.sFile).fileName(), tr("正在读取...")};
        for (int c = 0; c < cells.size(); ++c)
            FTable->setItem(i, c, new QTableWidgetItem(cells.at(c)));
    }
    FTable->resizeColumnsToContents();
    FStatus->setText(tr("正在读取模块当前的值..."));
    FRun->Check();
    return true;
}

void TRestoreDialog::ShowModule(int AiIndex)
{
    const TrRestoreModule &m = FRun->Modules().at(AiIndex);
    const QString text = !m.sError.isEmpty() ? m.sError : QString::number(m.Differing.Count());
    FTable->item(AiIndex, 3)->setText(text);
    if (!m.sError.isEmpty())
        Q_EMIT logLine(true, tr("恢复失败-%1: %2").arg(m.sMac, m.sError));
}
