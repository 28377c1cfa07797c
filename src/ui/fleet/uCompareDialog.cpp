#include "fleet/uCompareDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TCompareDialog::TCompareDialog(QWidget *AParent) : QDialog(AParent)
{
    setWindowTitle(tr("对比"));
    setObjectName(QStringLiteral("CompareDialog"));
    FSummary = new QLabel(this);
    FSummary->setTextFormat(Qt::PlainText);
    FShowAll = new QCheckBox(tr("显示全部(&A)"), this);
    FShowAll->setAccessibleName(tr("显示全部"));
    FTable = new QTableWidget(this);
    FTable->setAccessibleName(tr("对比结果"));
    FTable->setColumnCount(4);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FTable->verticalHeader()->hide();
    FTable->horizontalHeader()->setStretchLastSection(true);
    FTable->setTabKeyNavigation(false);
    FToLeft = new QPushButton(tr("复制到左侧(&L)"), this);
    FToLeft->setAccessibleName(tr("复制到左侧"));
    FToRight = new QPushButton(tr("复制到右侧(&R)"), this);
    FToRight->setAccessibleName(tr("复制到右侧"));
    FQuestion = new QLabel(this);
    FQuestion->setTextFormat(Qt::PlainText);
    FQuestion->setWordWrap(true);
    FConfirm = new QPushButton(tr("确认写入(&W)"), this);
    FConfirm->setAccessibleName(tr("确认写入"));
    auto *close = new QPushButton(tr("关闭"), this);
    close->setAccessibleName(tr("关闭"));

    auto *top = new QHBoxLayout;
    top->addWidget(FSummary, 1);
    top->addWidget(FShowAll);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FToLeft);
    buttons->addWidget(FToRight);
    buttons->addWidget(FQuestion, 1);
    buttons->addWidget(FConfirm);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FTable, 1);
    layout->addLayout(buttons);
    resize(760, 480);

    connect(FShowAll, &QCheckBox::toggled, this, [this] { Fill(); });
    connect(FTable, &QTableWidget::itemSelectionChanged, this, [this] {
        FsPendingCmd.clear();
        UpdateButtons();
    });
    connect(FToLeft, &QPushButton::clicked, this, [this] { AskCopy(false); });
    connect(FToRight, &QPushButton::clicked, this, [this] { AskCopy(true); });
    connect(FConfirm, &QPushButton::clicked, this, [this] {
        if (FsPendingCmd.isEmpty())
            return;
        const QString cmd = FsPendingCmd, values = FsPendingValues;
        const bool toRight = FbPendingToRight;
        FsPendingCmd.clear();
        UpdateButtons();
        Q_EMIT copyRequested(cmd, values, toRight);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    UpdateButtons();
}

void TCompareDialog::SetSides(const QString &AsLeft, const TParamSet &ALeft, bool AbLeftWritable,
                              const QString &AsRight, const TParamSet &ARight, bool AbRightWritable,
                              const TOrders *ACatalogue)
{
    FsLeft = AsLeft;
    FsRight = AsRight;
    FLeft = ALeft;
    FRight = ARight;
    FbLeftWritable = AbLeftWritable;
    FbRightWritable = AbRightWritable;
    FCatalogue = ACatalogue;
    Fill();
}

void TCompareDialog::Fill()
{
    FRows = TParamCompare::Compare(FLeft, FRight, FCatalogue, FShowAll->isChecked());
    const int differing = FShowAll->isChecked() ? TParamCompare::DiffCount(FRows) : int(FRows.size());
    FSummary->setText(tr("%1 个命令不同").arg(differing));
    FTable->clearContents();
    FTable->setRowCount(int(FRows.size()));
    FTable->setHorizontalHeaderLabels({tr("命令"), tr("名称"), FsLeft, FsRight});
    for (int r = 0; r < FRows.size(); ++r) {
        const TrCompareRow &row = FRows.at(r);
        const QStringList cells{row.sCmd, row.sCaption, row.bHasLeft ? row.sLeft : tr("(无)"),
                                row.bHasRight ? row.sRight : tr("(无)")};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (row.bDiffers) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            FTable->setItem(r, c, item);
        }
    }
    FTable->resizeColumnsToContents();
    FsPendingCmd.clear();
    UpdateButtons();
}

void TCompareDialog::UpdateButtons()
{
    const int r = FTable->currentRow();
    const bool differing = r >= 0 && r < FRows.size() && FTable->selectionModel()->hasSelection() && FRows.at(r).bDiffers;
    FToLeft->setEnabled(differing && FbLeftWritable && FRows.at(r).bHasRight);
    FToRight->setEnabled(differing && FbRightWritable && FRows.at(r).bHasLeft);
    FConfirm->setEnabled(!FsPendingCmd.isEmpty());
    if (FsPendingCmd.isEmpty())
        FQuestion->clear();
}

void TCompareDialog::AskCopy(bool AbToRight)
{
    const int r = FTable->currentRow();
    if (r < 0 || r >= FRows.size())
        return;
    const TrCompareRow &row = FRows.at(r);
    FsPendingCmd = row.sCmd;
    FsPendingValues = AbToRight ? row.sLeft : row.sRight;
    FbPendingToRight = AbToRight;
    FQuestion->setText(tr("将 %1=%2 写入 %3?").arg(FsPendingCmd, FsPendingValues, AbToRight ? FsRight : FsLeft));
    UpdateButtons();
    FConfirm->setFocus();
}
