#include "uFwUpBatchDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString KiB(quint64 AuiBytes) { return QString::number(double(AuiBytes) / 1024.0, 'f', 1); }

} // namespace

TFwUpBatchDlg::TFwUpBatchDlg(std::shared_ptr<ISubject_FwUp> AServer, std::vector<TrFwUpTarget> ATargets,
                             QWidget *AParent)
    : QDialog(AParent), FBatch(std::make_unique<TFwUpBatch>(std::move(AServer))), FTargets(std::move(ATargets)),
      FEdtFile(new QLineEdit(this)), FBtnBrowse(new QPushButton(tr("浏览(&B)..."), this)),
      FSpnParallel(new QSpinBox(this)), FTable(new QTableWidget(this)), FLblMessage(new QLabel(this)),
      FBtnStart(new QPushButton(tr("开始升级(&S)"), this)), FBtnRetry(new QPushButton(tr("重试失败(&R)"), this)),
      FBtnCancel(new QPushButton(tr("停止(&T)"), this)), FBtnClose(new QPushButton(tr("关闭(&C)"), this))
{
    setObjectName(QStringLiteral("FwUpBatchDlg"));
    setWindowTitle(tr("批量升级"));
    setAccessibleName(tr("批量升级"));
    resize(760, 420);

    auto *fileLabel = new QLabel(tr("升级文件(&F):"), this);
    fileLabel->setBuddy(FEdtFile);
    FEdtFile->setObjectName(QStringLiteral("BatchFile"));
    FEdtFile->setAccessibleName(tr("升级文件"));
    FBtnBrowse->setObjectName(QStringLiteral("BatchBrowse"));
    FBtnBrowse->setAccessibleName(tr("浏览"));
    auto *parallelLabel = new QLabel(tr("同时升级(&P):"), this);
    parallelLabel->setBuddy(FSpnParallel);
    FSpnParallel->setObjectName(QStringLiteral("BatchParallel"));
    FSpnParallel->setAccessibleName(tr("同时升级"));
    FSpnParallel->setRange(1, TFwUpBatch::ciMaxParallel);
    FSpnParallel->setValue(TFwUpBatch::ciDefParallel);
    FSpnParallel->setSuffix(tr(" 台"));

    FTable->setObjectName(QStringLiteral("BatchTable"));
    FTable->setAccessibleName(tr("升级列表"));
    FTable->setColumnCount(colCount);
    FTable->setHorizontalHeaderLabels(
        {tr("MAC"), tr("IP"), tr("步骤"), tr("已发送(KB)"), tr("速度(KB/s)"), tr("结果"), tr("用时(秒)")});
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->verticalHeader()->hide();
    FTable->setTabKeyNavigation(false);   // arrows move in the table, Tab leaves it
    FTable->horizontalHeader()->setSectionResizeMode(colStep, QHeaderView::Stretch);
    FTable->horizontalHeader()->setSectionResizeMode(colResult, QHeaderView::Stretch);
    FTable->setRowCount(int(FTargets.size()));
    for (int i = 0; i < int(FTargets.size()); ++i) {
        for (int c = 0; c < colCount; ++c)
            FTable->setItem(i, c, new QTableWidgetItem);
        FTable->item(i, colMac)->setText(FTargets[size_t(i)].sMac);
        FTable->item(i, colIp)->setText(FTargets[size_t(i)].sDevIp);
        FTable->item(i, colResult)->setText(TFwUpBatch::StateText(rsQueued));
    }

    FLblMessage->setObjectName(QStringLiteral("BatchMessage"));
    FLblMessage->setTextFormat(Qt::PlainText);
    FLblMessage->setWordWrap(true);
    for (QPushButton *b : {FBtnStart, FBtnRetry, FBtnCancel, FBtnClose})
        b->setAutoDefault(false);
    FBtnStart->setObjectName(QStringLiteral("BatchStart"));
    FBtnStart->setAccessibleName(tr("开始升级"));
    FBtnRetry->setObjectName(QStringLiteral("BatchRetry"));
    FBtnRetry->setAccessibleName(tr("重试失败"));
    FBtnCancel->setObjectName(QStringLiteral("BatchCancel"));
    FBtnCancel->setAccessibleName(tr("停止"));
    FBtnClose->setObjectName(QStringLiteral("BatchClose"));
    FBtnClose->setAccessibleName(tr("关闭"));

    auto *top = new QGridLayout;
    top->addWidget(fileLabel, 0, 0);
    top->addWidget(FEdtFile, 0, 1);
    top->addWidget(FBtnBrowse, 0, 2);
    top->addWidget(parallelLabel, 1, 0);
    top->addWidget(FSpnParallel, 1, 1, Qt::AlignLeft);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FBtnStart);
    buttons->addWidget(FBtnRetry);
    buttons->addWidget(FBtnCancel);
    buttons->addStretch();
    buttons->addWidget(FBtnClose);
    auto *box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(FTable, 1);
    box->addWidget(FLblMessage);
    box->addLayout(buttons);
    setTabOrder(FEdtFile, FBtnBrowse);
    setTabOrder(FBtnBrowse, FSpnParallel);
    setTabOrder(FSpnParallel, FTable);
    setTabOrder(FTable, FBtnStart);
    setTabOrder(FBtnStart, FBtnRetry);
    setTabOrder(FBtnRetry, FBtnCancel);
    setTabOrder(FBtnCancel, FBtnClose);

    connect(FBtnBrowse, &QPushButton::clicked, this, &TFwUpBatchDlg::Browse);
    connect(FBtnStart, &QPushButton::clicked, this, &TFwUpBatchDlg::StartUpgrade);
    connect(FBtnRetry, &QPushButton::clicked, this, &TFwUpBatchDlg::RetryFailed);
    connect(FBtnCancel, &QPushButton::clicked, this, [this] { FBatch->Cancel(); });
    connect(FBtnClose, &QPushButton::clicked, this, &TFwUpBatchDlg::close);
    connect(FEdtFile, &QLineEdit::textChanged, this, &TFwUpBatchDlg::UpdateButtons);
    connect(FSpnParallel, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int AiCount) { FBatch->SetParallel(AiCount); });
    connect(FBatch.get(), &TFwUpBatch::rowChanged, this, &TFwUpBatchDlg::ShowRow);
    connect(FBatch.get(), &TFwUpBatch::finished, this, [this] {
        const int ok = FBatch->CountIn(rsSucceeded);
        ShowMessage(tr("升级结束: %1 台成功, %2 台失败").arg(ok).arg(FBatch->RowCount() - ok), ok < FBatch->RowCount());
        UpdateButtons();
    });
    UpdateButtons();
}

TFwUpBatchDlg::~TFwUpBatchDlg()
{
    // The rows' signals reach a half-destroyed window no more.
    FBatch->disconnect(this);
    FBatch->Cancel();
}

void TFwUpBatchDlg::SetFile(const QString &AsFile) { FEdtFile->setText(AsFile); }

void TFwUpBatchDlg::SetParallel(int AiCount) { FSpnParallel->setValue(AiCount); }

void TFwUpBatchDlg::Browse()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("选择升级文件"), FEdtFile->text(),
                                                      tr("升级文件 (*.bin);;所有文件 (*)"));
    if (!file.isEmpty())
        FEdtFile->setText(file);
}

void TFwUpBatchDlg::StartUpgrade()
{
    if (FBatch->IsRunning())
        return;
    FBatch->SetParallel(FSpnParallel->value());
    if (!FBatch->Start(FEdtFile->text().trimmed(), FTargets)) {
        ShowMessage(tr("无法开始升级: %1").arg(FBatch->LastError()), true);
        UpdateButtons();
        return;
    }
    FbStarted = true;
    ShowMessage(tr("正在升级 %1 台设备, 同时 %2 台").arg(FBatch->RowCount()).arg(FBatch->Parallel()), false);
    UpdateButtons();
}

void TFwUpBatchDlg::RetryFailed()
{
    if (FBatch->RetryFailed() == 0) {
        ShowMessage(tr("无法重试: %1").arg(FBatch->LastError()), true);
        return;
    }
    ShowMessage(tr("正在重试失败的设备"), false);
    UpdateButtons();
}

void TFwUpBatchDlg::ShowRow(int AiRow)
{
    if (AiRow < 0 || AiRow >= FTable->rowCount())
        return;
    const TrFwUpRow row = FBatch->Row(AiRow);
    const bool started = row.eState != rsQueued;
    FTable->item(AiRow, colStep)->setText(started ? row.sStep : QString());
    FTable->item(AiRow, colBytes)->setText(started ? QStringLiteral("%1 / %2").arg(KiB(row.uiBytes), KiB(row.uiTotalBytes))
                                                   : QString());
    // A transfer that ended between two refreshes has no measured speed: its average then.
    double speed = row.dBytesPerSec;
    if (speed <= 0 && row.uiBytes > 0 && row.iElapsedMs > 0)
        speed = double(row.uiBytes) * 1000.0 / double(row.iElapsedMs);
    FTable->item(AiRow, colSpeed)->setText(started && speed > 0 ? KiB(quint64(speed)) : QString());
    FTable->item(AiRow, colResult)->setText(row.eState == rsRunning || row.eState == rsQueued
                                                ? TFwUpBatch::StateText(row.eState)
                                                : row.sResult);
    for (int c : {int(colStep), int(colResult)})
        FTable->item(AiRow, c)->setToolTip(FTable->item(AiRow, c)->text());
    FTable->item(AiRow, colElapsed)->setText(started ? QString::number(row.iElapsedMs / 1000.0, 'f', 1) : QString());
    const bool failed = row.eState == rsFailed || row.eState == rsCancelled;
    FTable->item(AiRow, colResult)->setForeground(failed ? QBrush(Qt::red) : QBrush());
    UpdateButtons();
}

void TFwUpBatchDlg::UpdateButtons()
{
    const bool running = FBatch->IsRunning();
    FEdtFile->setEnabled(!running);
    FBtnBrowse->setEnabled(!running);
    FBtnStart->setEnabled(!running && !FEdtFile->text().trimmed().isEmpty() && !FTargets.empty());
    FBtnRetry->setEnabled(FbStarted && FBatch->CountIn(rsFailed) + FBatch->CountIn(rsCancelled) > 0);
    FBtnCancel->setEnabled(running);
}

void TFwUpBatchDlg::ShowMessage(const QString &AsText, bool AbError)
{
    QPalette pal = palette();
    if (AbError)
        pal.setColor(QPalette::WindowText, Qt::red);
    FLblMessage->setPalette(pal);
    FLblMessage->setText(AsText);
}

bool TFwUpBatchDlg::MayClose()
{
    if (!FBatch->IsRunning())
        return true;
    const bool yes = FConfirmClose ? FConfirmClose()
                                   : QMessageBox::question(this, tr("批量升级"), tr("升级正在进行, 停止升级并关闭窗口吗?"),
                                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                                         == QMessageBox::Yes;
    if (yes)
        FBatch->Cancel();
    return yes;
}

void TFwUpBatchDlg::closeEvent(QCloseEvent *AEvent)
{
    if (MayClose())
        AEvent->accept();
    else
        AEvent->ignore();
}

void TFwUpBatchDlg::reject()
{
    // Escape goes through the same question as the close button.
    if (MayClose())
        QDialog::reject();
}
