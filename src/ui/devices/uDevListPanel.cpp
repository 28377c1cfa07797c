#include "devices/uDevListPanel.h"

#include "devices/uDevListModel.h"
#include "devices/uDevPopup.h"
#include "devices/uReachProbe.h"
#include "model/uDevice.h"
#include "support/uPublic.h"
#include "support/uRichEditCtrl.h"
#include "trx/uTRX.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

// ---- TDevListView -----------------------------------------------------------------------

TDevListView::TDevListView(QWidget *AParent) : QTableView(AParent)
{
    setObjectName(QStringLiteral("cxListViewDevs"));
    setAccessibleName(QCoreApplication::translate("uDevListPanel", "设备列表"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(32, 32));
    setShowGrid(false);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(36);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed); // no per-row measuring
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(0);
    FHoverTimer.setSingleShot(true);
    connect(&FHoverTimer, &QTimer::timeout, this, [this] { Q_EMIT hoverRest(FHoverPos); });
}

int TDevListView::ColumnAtX(const QList<int> &AWidths, int AiScroll, int AiX)
{
    const int x = AiX + AiScroll;
    if (x < 0 || AWidths.isEmpty())
        return 0;
    int left = 0;
    for (int i = 0; i < AWidths.size(); ++i) {
        const int nextLeft = left + AWidths[i];
        if (i == AWidths.size() - 1 || (left <= x && nextLeft > x))
            return i;
        left = nextLeft;
    }
    return AWidths.size() - 1;
}

int TDevListView::ColumnAtX(int AiX) const
{
    QList<int> widths;
    const QHeaderView *h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        widths << (h->isSectionHidden(logical) ? 0 : h->sectionSize(logical));
    }
    return ColumnAtX(widths, horizontalScrollBar()->value(), AiX);
}

QRect TDevListView::RowRect(int AiRow) const
{
    if (!model() || AiRow < 0 || AiRow >= model()->rowCount())
        return QRect();
    return QRect(0, rowViewportPosition(AiRow), viewport()->width(), rowHeight(AiRow));
}

bool TDevListView::CursorInItem(int AiRow, const QPoint &APos) const
{
    const QRect r = RowRect(AiRow);
    // The row ends where its last column ends.
    const int right = horizontalHeader()->length() - horizontalScrollBar()->value();
    return r.isValid() && APos.y() >= r.top() && APos.y() <= r.bottom() && APos.x() >= 0 && APos.x() < qMax(right, 1);
}

void TDevListView::mouseReleaseEvent(QMouseEvent *AEvent)
{
    QTableView::mouseReleaseEvent(AEvent);
    if (AEvent->button() == Qt::LeftButton)
        Q_EMIT released(AEvent->position().toPoint());
}

void TDevListView::mouseMoveEvent(QMouseEvent *AEvent)
{
    QTableView::mouseMoveEvent(AEvent);
    FHoverPos = AEvent->position().toPoint();
    FHoverTimer.start(TDevListPanel::ciHintRestMs);
}

void TDevListView::keyPressEvent(QKeyEvent *AEvent)
{
    switch (AEvent->key()) {
    case Qt::Key_Space: Q_EMIT keyClick(TDevListModel::colSel); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: Q_EMIT keyClick(TDevListModel::colIp); return;
    case Qt::Key_Menu: Q_EMIT popupKey(); return;
    case Qt::Key_F10:
        if (AEvent->modifiers() & Qt::ShiftModifier) {
            Q_EMIT popupKey();
            return;
        }
        break;
    default: break;
    }
    QTableView::keyPressEvent(AEvent);
}

// ---- TDevListPanel ----------------------------------------------------------------------

TDevListPanel::TDevListPanel(QWidget *AParent)
    : QGroupBox(QCoreApplication::translate("uDevListPanel", "设备列表"), AParent), FModel(new TDevListModel(this)),
      FView(new TDevListView(this)), FProbe(new TReachProbe(this)),
      FBtnCheckAll(new QPushButton(QCoreApplication::translate("uDevListPanel", "全选"), this)),
      FBtnInvert(new QPushButton(QCoreApplication::translate("uDevListPanel", "反选"), this)),
      FChkAutoSingle(new QCheckBox(QCoreApplication::translate("uDevListPanel", "自动单选"), this)),
      FEdtFind(new QLineEdit(this))
{
    setObjectName(QStringLiteral("cxGroupBoxDevs"));
    setAccessibleName(QCoreApplication::translate("uDevListPanel", "设备列表"));
    FView->setModel(FModel);
    QHeaderView *h = FView->horizontalHeader();
    for (int c = 0; c < TDevListModel::colCount; ++c)
        h->resizeSection(c, TDevListModel::ciColumnWidths[c]);
    h->setSectionResizeMode(TDevListModel::colName, QHeaderView::Stretch);
    FView->setColumnHidden(TDevListModel::colOper, true);
    // The stated column widths were made for a small system font: a MAC must fit its 90 px
    // column whole, so the list's font shrinks (never below 7 pt) until it does.
    QFont listFont = FView->font();
    const int macRoom = TDevListModel::ciColumnWidths[TDevListModel::colMac] - 10;
    while (QFontMetrics(listFont).horizontalAdvance(QStringLiteral("0256C6120102")) > macRoom &&
           listFont.pointSizeF() > 7.0)
        listFont.setPointSizeF(listFont.pointSizeF() - 0.5);
    FView->setFont(listFont);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(2, 4, 2, 2);
    box->addWidget(FView, 1);
    auto *bar = new QHBoxLayout;
    FBtnCheckAll->setObjectName(QStringLiteral("cxButton8"));
    FBtnInvert->setObjectName(QStringLiteral("cxButton4"));
    FChkAutoSingle->setObjectName(QStringLiteral("cxCheckBoxAutoSingle"));
    FChkAutoSingle->setChecked(true);
    FEdtFind->setObjectName(QStringLiteral("cxTextEditPos"));
    FEdtFind->setAccessibleName(QCoreApplication::translate("uDevListPanel", "查找设备"));
    FEdtFind->setToolTip(
            QCoreApplication::translate("uDevListPanel", "查找设备：IP、名称、MAC 或版本（Enter 查找下一个）"));
    // A hint, not text: the operator types straight into an empty box.
    FEdtFind->setPlaceholderText(QCoreApplication::translate("uDevListPanel", "查找设备 ..."));
    FEdtFind->setClearButtonEnabled(true);
    FEdtFind->installEventFilter(this);
    bar->addWidget(FBtnCheckAll);
    bar->addWidget(FBtnInvert);
    bar->addWidget(FChkAutoSingle);
    bar->addWidget(FEdtFind, 1);
    box->addLayout(bar);

    connect(FBtnCheckAll, &QPushButton::clicked, this, [this] { CheckAllDevs(1); });
    connect(FBtnInvert, &QPushButton::clicked, this, [this] { CheckAllDevs(0); });
    connect(FEdtFind, &QLineEdit::textChanged, this, &TDevListPanel::FindFirst);
    connect(FEdtFind, &QLineEdit::returnPressed, this, [this] { FindNext(FEdtFind->text()); });
    connect(FEdtFind, &QLineEdit::editingFinished, this, [this] { Q_EMIT textCommitted(FEdtFind->text()); });

    connect(FModel, &TDevListModel::deviceAdded, this, &TDevListPanel::OnDeviceAdded);
    connect(FModel, &TDevListModel::selectionChanged, this, [this] {
        CloseDevAlerts(true);
        Q_EMIT selectionChanged();
    });
    connect(FModel, &TDevListModel::rowsCleared, this, [this] {
        // Probes of the old rows are pointless now; their outcomes would be dropped anyway.
        FProbe->DropQueued();
        CloseDevAlerts(true);
    });
    connect(FProbe, &TReachProbe::probed, this, &TDevListPanel::OnProbed);
    connect(FView, &TDevListView::released, this, &TDevListPanel::HandleRelease);
    connect(FView, &TDevListView::hoverRest, this, &TDevListPanel::HandleHoverRest);
    connect(FView, &TDevListView::keyClick, this, [this](int AiColumn) {
        const int row = SelectedRow();
        TDevice *dev = DevOfRow(row);
        if (dev && CheckDevReachable(dev))
            ClickRow(row, AiColumn);
    });
    connect(FView, &TDevListView::popupKey, this, [this] {
        const int row = SelectedRow();
        if (DevOfRow(row)) {
            CloseDevAlerts(false);
            FiShownRow = row;
            OpenPopup(row, true);
        }
    });
    connect(FView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { CloseDevAlerts(true); });
}

TDevListPanel::~TDevListPanel()
{
    // The find edit goes with the base class and reports editingFinished as it loses focus:
    // by then this panel is no TDevListPanel any more.
    FEdtFind->disconnect(this);
    CloseDevAlerts(true);
}

void TDevListPanel::SetTrx(TTrx *ATrx)
{
    FTrx = ATrx;
    FModel->SetTrx(ATrx);
}

void TDevListPanel::SetFwUpVisible(bool AbVisible)
{
    FbFwUpVisible = AbVisible;
    if (FPopup)
        FPopup->SetFwUpVisible(AbVisible);
}

void TDevListPanel::ClearDevs()
{
    FModel->Clear();
}

void TDevListPanel::CheckAllDevs(int AiMode)
{
    if (FModel->rowCount() == 0)
        return;
    FView->setUpdatesEnabled(false);
    FModel->CheckAllDevs(AiMode);
    FView->setUpdatesEnabled(true);
}

TDevice *TDevListPanel::DevOfRow(int AiRow) const
{
    return FModel->DevOfRow(AiRow);
}

QString TDevListPanel::ProbeRefusedWarning()
{
    return QCoreApplication::translate("uDevListPanel",
                                       "本系统不允许发送 ICMP 回显（ping），无法检测设备是否可达；设备仍可操作。"
                                       "如需检测，请以具有 CAP_NET_RAW 权限的方式运行，或允许本用户组使用 ICMP：") +
           QStringLiteral("sysctl -w net.ipv4.ping_group_range=\"0 2147483647\"");
}

bool TDevListPanel::CheckDevReachable(TDevice *ADev, bool AbPing)
{
    if (!ADev)
        return false;
    if (AbPing) {
        const TePingOutcome outcome = PingHostOutcome(ADev->BindPeerIP());
        // A refused probe tells nothing: the device stays usable.
        if (outcome != poRefused)
            ADev->SetPingReply(outcome == poReply);
    }
    if (ADev->PingReply())
        return true;
    if (FLog)
        FLog->AddWarn(QCoreApplication::translate("uDevListPanel", "此设备和PC不在同一网段,无法操作:\r\n[%1,%2,%3]")
                              .arg(ADev->DsIp(), ADev->DsName(), ADev->DsMac()));
    return false;
}

void TDevListPanel::OnDeviceAdded(int AiRow, TDevice *ADev)
{
    CloseDevAlerts(true);
    FProbe->Start(FModel->Generation(), AiRow, ADev->BindPeerIP());
}

void TDevListPanel::OnProbed(quint64 AiGeneration, int AiRow, const QString &AsIp, int AOutcome)
{
    // The list has been emptied since (a search, a transport switch): the device is gone.
    if (AiGeneration != FModel->Generation())
        return;
    TDevice *dev = FModel->DevOfRow(AiRow);
    if (!dev || dev->BindPeerIP() != AsIp)
        return;
    switch (AOutcome) {
    case poReply: dev->SetPingReply(true); break;
    case poNoReply:
        FModel->MarkUnreachable(AiRow);
        CheckDevReachable(dev);
        break;
    default:
        if (!FbRefusedWarned && FLog) {
            FbRefusedWarned = true;
            FLog->AddWarn(ProbeRefusedWarning());
        }
        break;
    }
}

int TDevListPanel::SelectedRow() const
{
    const QModelIndexList rows = FView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TDevListPanel::SelectRow(int AiRow)
{
    const QModelIndex idx = FModel->index(AiRow, TDevListModel::colIp);
    FView->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FView->scrollTo(idx);
}

void TDevListPanel::ClickRow(int AiRow, int AiColumn)
{
    TDevice *dev = DevOfRow(AiRow);
    if (!dev)
        return;
    if (FChkAutoSingle->isChecked()) {
        CheckAllDevs(-1);
        FModel->SetTicked(AiRow, true);
        Q_EMIT readDeviceRequested(dev);
        return;
    }
    if (AiColumn == TDevListModel::colSel) {
        FModel->SetTicked(AiRow, !FModel->Ticked(AiRow));
        return;
    }
    Q_EMIT readDeviceRequested(dev);
}

void TDevListPanel::HandleRelease(const QPoint &APos)
{
    const int row = SelectedRow();
    if (row < 0 || !FView->CursorInItem(row, APos))
        return; // a click on empty space
    TDevice *dev = DevOfRow(row);
    if (!dev || !CheckDevReachable(dev))
        return;
    ClickRow(row, FView->ColumnAtX(APos.x()));
}

bool TDevListPanel::RowMatches(int AiRow, const QString &AsText) const
{
    for (const QString &t : FModel->FindTexts(AiRow))
        if (t.contains(AsText, Qt::CaseInsensitive))
            return true;
    return false;
}

void TDevListPanel::FindFrom(int AiFirstRow, const QString &AsText)
{
    for (int row = AiFirstRow; row < FModel->rowCount(); ++row) {
        if (RowMatches(row, AsText)) {
            SelectRow(row);
            return;
        }
    }
}

void TDevListPanel::FindFirst(const QString &AsText)
{
    if (AsText.isEmpty() || FModel->rowCount() == 0)
        return;
    FView->clearSelection();
    FindFrom(0, AsText);
}

void TDevListPanel::FindNext(const QString &AsText)
{
    if (AsText.isEmpty() || FModel->rowCount() == 0)
        return;
    FindFrom(SelectedRow() + 1, AsText);
}

void TDevListPanel::CloseDevAlerts(bool AbResetTag)
{
    if (FPopup)
        FPopup->close();
    FPopup = nullptr;
    if (AbResetTag)
        FiShownRow = -1;
}

void TDevListPanel::HandleHoverRest(const QPoint &APos)
{
    const int row = FView->rowAt(APos.y());
    if (row < 0 || !FView->CursorInItem(row, APos)) {
        CloseDevAlerts(true);
        return;
    }
    if (row == FiShownRow && FPopup)
        return;
    CloseDevAlerts(false);
    if (!DevOfRow(row))
        return;
    FiShownRow = row;
    OpenPopup(row, false);
}

void TDevListPanel::OpenPopup(int AiRow, bool AbFocus)
{
    TDevice *dev = DevOfRow(AiRow);
    if (!dev)
        return;
    auto *popup =
            new TDevPopup(dev->DsMac(), QStringLiteral("\r\n  %1  [ %2 ]").arg(dev->DsName(), dev->DsIp()), window(), AbFocus);
    popup->SetFwUpVisible(FbFwUpVisible);
    // The buttons act on this row's device: the same module may be listed once per interface.
    const quint64 generation = FModel->Generation();
    connect(popup, &TDevPopup::buttonClicked, this, [this, generation, AiRow](int AiIndex, const QString &AsMac) {
        HandlePopupButton(AiIndex, DevOfRowIn(generation, AiRow, AsMac));
    });
    connect(popup, &TDevPopup::closeClicked, this, [this, popup] {
        FbHintUp = !FbHintUp;
        popup->close();
    });
    FPopup = popup;
    popup->adjustSize();
    const QRect list(FView->viewport()->mapToGlobal(QPoint(0, 0)), FView->viewport()->size());
    popup->Popup(TDevPopup::Placement(FView->RowRect(AiRow), list, popup->size(), FbHintUp));
}

TDevice *TDevListPanel::DevOfRowIn(quint64 AiGeneration, int AiRow, const QString &AsMac) const
{
    if (AiGeneration != FModel->Generation())
        return nullptr; // the list was emptied since: that device is gone
    TDevice *dev = DevOfRow(AiRow);
    return dev && dev->DsMac() == AsMac ? dev : nullptr;
}

void TDevListPanel::HandlePopupButton(int AiIndex, TDevice *ADev)
{
    TDevice *dev = ADev;
    if (!dev || !FTrx)
        return;
    switch (AiIndex) {
    case TDevPopup::pbRead:
        if (CheckDevReachable(dev))
            Q_EMIT readDeviceRequested(dev);
        break;
    case TDevPopup::pbWeb:
        // The address came from the network: only a plain dotted address becomes a web
        // address, so that the browser goes exactly where the list says.
        if (!IsDottedIpv4(dev->DsIp())) {
            if (FLog)
                FLog->AddWarn(QCoreApplication::translate("uDevListPanel",
                                                          "设备IP不是有效的IPv4地址,无法打开网页:\r\n[%1,%2,%3]")
                                      .arg(dev->DsIp(), dev->DsName(), dev->DsMac()));
            break;
        }
        QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + dev->DsIp()));
        break;
    case TDevPopup::pbReset:
        if (CheckDevReachable(dev))
            FTrx->SendStrToDev(dev, QStringLiteral("AT+RELD\r"));
        break;
    case TDevPopup::pbFwUp:
        if (CheckDevReachable(dev))
            Q_EMIT upgradeRequested(dev);
        break;
    default: break;
    }
}

void TDevListPanel::leaveEvent(QEvent *AEvent)
{
    QGroupBox::leaveEvent(AEvent);
    // Moving onto the pop-up is not leaving.
    if (FPopup && FPopup->geometry().contains(QCursor::pos()))
        return;
    CloseDevAlerts(true);
}

bool TDevListPanel::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FEdtFind && AEvent->type() == QEvent::MouseButtonRelease) {
        // A click into the find box selects its whole text.
        FEdtFind->selectAll();
    }
    return QGroupBox::eventFilter(AWatched, AEvent);
}
