#include "devices/uCanMonitor.h"

#include <QCoreApplication>

#include "app/uUiImages.h"
#include "parse/uCanStatusText.h"
#include "support/uRichEditCtrl.h"
#include "trx/uSendIntf.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace {
constexpr int cKindRole = Qt::UserRole;
constexpr int cImageRole = Qt::UserRole + 1;
constexpr int cCmdRole = Qt::UserRole + 2;
} // namespace

TCanMonitor::TCanMonitor(QWidget *AParent) : QTreeWidget(AParent)
{
    setObjectName(QStringLiteral("cxVerticalGrid1"));
    setAccessibleName(QCoreApplication::translate("uCanMonitor", "状态监控"));
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(20, 20));
    setFrameShape(QFrame::NoFrame);
    header()->setStretchLastSection(true);
    setColumnWidth(0, ciCaptionWidth);
    setMinimumHeight(ciRowHeight);
    InitCanStateRows();
    FTmrCanCache.setInterval(ciResetMs);
    connect(&FTmrCanCache, &QTimer::timeout, this, &TCanMonitor::tmrCanCacheTimer);
    // The keyboard opens and closes the category too; the height follows as after a click.
    connect(this, &QTreeWidget::itemExpanded, this, [this] { AdjustHeight(); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this] { AdjustHeight(); });
}

void TCanMonitor::InitCanStateRows()
{
    setUpdatesEnabled(false);
    FCategory = new QTreeWidgetItem(this, {TCanStatusText::CategoryCaption()});
    FCategory->setFlags(Qt::ItemIsEnabled);
    FCategory->setFirstColumnSpanned(true);
    FCategory->setSizeHint(0, QSize(-1, ciRowHeight));
    QFont bold = font();
    bold.setBold(true);
    FCategory->setFont(0, bold);
    for (const TrCanRow &info : TCanStatusText::Rows()) {
        auto *row = new QTreeWidgetItem(FCategory, {TCanStatusText::Caption(info)});
        row->setFlags(Qt::ItemIsEnabled); // never focusable or selectable
        row->setData(0, cKindRole, int(info.Kind));
        row->setData(0, cCmdRole, int(info.CanCmd));
        row->setSizeHint(0, QSize(-1, ciRowHeight));
        row->setToolTip(0, TCanStatusText::RowName(info.CanCmd));
        switch (info.Kind) {
        case ckBuffer: ShowBufState(row, true); break;
        case ckCounter: ShowCountValue(row, 0); break;
        case ckConnection: ShowConnState(row, false); break;
        case ckHidden: row->setHidden(true); break;
        }
    }
    FCategory->setExpanded(false);
    FiWantedHeight = ciRowHeight;
    setUpdatesEnabled(true);
}

QTreeWidgetItem *TCanMonitor::Row(quint8 ACanCmd) const
{
    for (int i = 0; i < FCategory->childCount(); ++i) {
        QTreeWidgetItem *row = FCategory->child(i);
        if (row->data(0, cCmdRole).toInt() == ACanCmd)
            return row;
    }
    return nullptr;
}

QString TCanMonitor::RowText(const QTreeWidgetItem *ARow)
{
    return ARow ? ARow->text(1) : QString();
}

int TCanMonitor::RowImage(const QTreeWidgetItem *ARow)
{
    return ARow && ARow->data(1, cImageRole).isValid() ? ARow->data(1, cImageRole).toInt() : -1;
}

void TCanMonitor::ShowBufState(QTreeWidgetItem *ARow, bool AbNormal)
{
    if (!ARow || ARow->data(0, cKindRole).toInt() != ckBuffer)
        return;
    const int image = AbNormal ? TUiImages::imBufNormal : TUiImages::imBufOverflow;
    ARow->setData(1, cImageRole, image);
    ARow->setIcon(1, TUiImages::Image(image, 20));
    ARow->setText(1, TCanStatusText::BufText(AbNormal));
}

void TCanMonitor::ShowConnState(QTreeWidgetItem *ARow, bool AbConnected)
{
    if (!ARow || ARow->data(0, cKindRole).toInt() != ckConnection)
        return;
    const int image = AbConnected ? TUiImages::imConnected : TUiImages::imNotConnected;
    ARow->setData(1, cImageRole, image);
    ARow->setIcon(1, TUiImages::Image(image, 20));
    ARow->setText(1, TCanStatusText::ConnText(AbConnected));
}

void TCanMonitor::ShowCountValue(QTreeWidgetItem *ARow, quint32 AValue)
{
    if (!ARow || ARow->data(0, cKindRole).toInt() != ckCounter)
        return;
    ARow->setText(1, TCanStatusText::CountText(AValue));
}

void TCanMonitor::HandleCanStatus(TDevice *ADev, quint8 ACanCmd, quint32 ACanValue)
{
    if (!FTrx || !ADev || ADev != FTrx->GetCurrentDev())
        return;
    const TrCanRow *info = TCanStatusText::FindRow(ACanCmd);
    if (!info) {
        if (FLog)
            FLog->AddWarn(TCanStatusText::UnknownWarning(ACanCmd, ACanValue));
        return;
    }
    QTreeWidgetItem *row = Row(ACanCmd);
    switch (info->Kind) {
    case ckBuffer: ShowBufState(row, false); break;
    case ckCounter: ShowCountValue(row, ACanValue); break;
    case ckConnection: ShowConnState(row, ACanValue == 1); break;
    case ckHidden: break; // no editor: nothing visible, no warning
    }
}

void TCanMonitor::tmrCanCacheTimer()
{
    for (quint8 cmd : {0x00, 0x01, 0x02, 0x03, 0x20, 0x21})
        ShowBufState(Row(cmd), true);
}

void TCanMonitor::SetCanStatusVisible(bool AValue)
{
    setVisible(AValue);
    FTmrCanCache.setInterval(ciResetMs);
    if (AValue)
        FTmrCanCache.start();
    else
        FTmrCanCache.stop();
}

void TCanMonitor::AdjustHeight()
{
    // The category row and every row but the two hidden ones.
    const int rows = FCategory->childCount() + 1;
    FiWantedHeight = FCategory->isExpanded() ? (rows - 2) * ciRowHeight : ciRowHeight;
    Q_EMIT heightWanted(FiWantedHeight);
}

void TCanMonitor::mouseReleaseEvent(QMouseEvent *AEvent)
{
    QTreeWidget::mouseReleaseEvent(AEvent);
    // A click on the category's caption opens or closes it, as one on its arrow does.
    if (itemAt(AEvent->pos()) == FCategory && AEvent->pos().x() > indentation())
        FCategory->setExpanded(!FCategory->isExpanded());
    AdjustHeight();
}
