#include "params/uParamGrid.h"

#include <QCoreApplication>

#include "params/uGridText.h"
#include "params/uParamGridDelegate.h"
#include "params/uParamRowEditor.h"
#include "params/uRowLayout.h"

#include "app/uUserSettings.h"

#include "catalogue/uDmSql.h"
#include "model/uDevice.h"
#include "trx/uSendIntf.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>

#include <algorithm>
#include <cstdlib>

namespace {

const QString csCaptionWidthKey = QStringLiteral("ParamGrid/CaptionWidth");
// Neither column is dragged narrower than this.
constexpr int ciMinColumn = 60;
// How near the line between the columns the mouse grabs it.
constexpr int ciEdgeGrip = 3;

} // namespace

TParamGrid::TParamGrid(QWidget *AParent)
    : QTreeView(AParent), FModel(new TParamGridModel(this)), FDelegate(new TParamGridDelegate(FModel, this))
{
    setModel(FModel);
    setItemDelegate(FDelegate);
    setObjectName(QStringLiteral("cxVerticalGridParams"));
    setAccessibleName(QCoreApplication::translate("uParamGrid", "参数区"));
    header()->hide();
    header()->setStretchLastSection(true);
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers); // editors open where the operator clicks or on F2/Enter
    setAllColumnsShowFocus(true);
    setIndentation(16);
    viewport()->setMouseTracking(true); // the resize cursor over the line between the columns
    FiCaptionWidth = std::max(0, TUserSettings::Value(csCaptionWidthKey, 0).toInt());
    // Rows are as high as their editors' lines: narrower columns may need more of them.
    connect(header(), &QHeaderView::sectionResized, this, [this] { scheduleDelayedItemsLayout(); });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &AIndex) { OnExpandedChanged(AIndex, true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &AIndex) { OnExpandedChanged(AIndex, false); });
}

TParamGrid::~TParamGrid() = default;

void TParamGrid::ClearRows()
{
    ClearHitMark();
    FModel->Clear();
    FDev = nullptr;
}

void TParamGrid::ForgetDevice()
{
    FModel->DetachParams();
    FDev = nullptr;
}

bool TParamGrid::ShowDevParams(TDevice *ADev, QString *AsError)
{
    ClearRows();
    if (!ADev)
        return true;
    FDev = ADev;
    bool ok = true;
    {
        FModel->BeginBuild(); // the view repaints once, at the end, also on errors
        auto end = qScopeGuard([this] { FModel->EndBuild(); });
        UpdateSelectedDevsRow();

        TGridRow *devRow = FModel->AddRow(nullptr, rkCategory, TDevice::GetDevRowName(ADev->DsMac()));
        devRow->iImage = giImgDevice;
        devRow->sCaption = TDevice::GetDevRowCaption(ADev->DsMac());
        devRow->sHint = ADev->DsMac();

        QString error;
        TDataSet *ds = FDm ? FDm->QueryCatgs(&error) : nullptr;
        if (!ds) {
            ok = false;
            if (error.isEmpty())
                error = QCoreApplication::translate("uParamGrid", "参数数据库未打开");
        }
        for (; ds && !ds->Eof(); ds->Next()) {
            QString own, name, caption, hint;
            qint64 expand = 0;
            if (!ds->FieldAsString(QStringLiteral("catg_own_category"), own) ||
                !ds->FieldAsString(QStringLiteral("catg_name"), name) ||
                !ds->FieldAsInteger(QStringLiteral("catg_expand"), expand) ||
                !ds->FieldAsString(QStringLiteral("catg_caption"), caption) ||
                !ds->FieldAsString(QStringLiteral("catg_hint"), hint)) {
                ok = false;
                error = ds->LastError();
                break;
            }
            // A category whose parent row does not exist yet lands at the top level.
            TGridRow *parent =
                    own == QLatin1String("Dev") ? devRow : FModel->RowByName(TDataModuleSql::GetCatgRowName(own));
            const QString rowName = TDataModuleSql::GetCatgRowName(name);
            TGridRow *row = FModel->RowByName(rowName);
            if (!row)
                row = FModel->AddRow(parent, rkCategory, rowName);
            if (expand == 0)
                row->bExpanded = false;
            row->sCaption = caption;
            row->sHint = hint;
        }
        if (ds && ok && !ds->LastError().isEmpty()) {
            ok = false;
            error = ds->LastError();
        }
        if (!ok) {
            if (AsError)
                *AsError = error;
        } else {
            TOrders *orders = ADev->Orders();
            for (int i = 0; i < orders->Count(); ++i) {
                TQueryOrder *query = OrderAs<TQueryOrder>(orders->GetItem(i));
                if (!query)
                    continue;
                const QString rowName = TQueryOrder::GetCmdRowName(query->sCmdWord());
                if (FModel->RowByName(rowName))
                    continue;
                TGridRow *parent = FModel->RowByName(TDataModuleSql::GetCatgRowName(query->sCatg()));
                TGridRow *row = FModel->AddRow(parent, rkCommand, rowName);
                row->sCmdWord = query->sCmdWord();
                row->Style = cxStyleWaitQueryResult;
                TOdrParams *params = query->Params();
                row->Editors.reserve(size_t(params->Count()));
                for (int k = 0; k < params->Count(); ++k) {
                    TOdrParam *p = params->GetItem(k);
                    TGridEditor e;
                    e.sCaption = p->sParamCaption();
                    e.sHint = p->sParamHint();
                    e.sKindName = p->sParamType();
                    e.Kind = TGridEditor::KindOfName(e.sKindName);
                    if (e.Kind == ekComboBox)
                        e.Items = SplitComboItems(p->sParamOptional());
                    else if (e.Kind == ekRadioGroup)
                        e.Items = SplitRadioCaptions(p->sParamOptional());
                    if (e.Kind != ekPlainText)
                        e.Value = p->sParamDef();
                    e.Param = p;
                    row->Editors.push_back(std::move(e));
                }
            }
        }
    }
    ApplyViewState();
    return ok;
}

void TParamGrid::SetupCategoryRow(TGridRow *ARow)
{
    const QModelIndex idx = FModel->IndexOf(ARow);
    setFirstColumnSpanned(idx.row(), idx.parent(), true);
    if (ARow->bExpanded != isExpanded(idx))
        setExpanded(idx, ARow->bExpanded);
}

void TParamGrid::ApplyViewState()
{
    FbApplying = true;
    auto done = qScopeGuard([this] { FbApplying = false; });
    // Everything expanded in one layout, then the few collapsed categories closed: expanding
    // one category after the other would lay the tree out, and ask rows for their heights, for
    // each of them.
    std::vector<TGridRow *> collapsed;
    FModel->ForEachRow([&](TGridRow *ARow) {
        if (!ARow->IsCategory())
            return;
        const QModelIndex idx = FModel->IndexOf(ARow);
        setFirstColumnSpanned(idx.row(), idx.parent(), true);
        if (!ARow->bExpanded)
            collapsed.push_back(ARow);
    });
    expandAll(); // tells each row it is expanded
    for (TGridRow *row : collapsed)
        collapse(FModel->IndexOf(row));
}

void TParamGrid::OnExpandedChanged(const QModelIndex &AIndex, bool AbExpanded)
{
    TGridRow *row = FModel->RowOf(AIndex);
    if (!row)
        return;
    row->bExpanded = AbExpanded;
    if (AbExpanded && !FbApplying)
        Q_EMIT categoryExpanded(row);
}

void TParamGrid::SetRowExpanded(TGridRow *ARow, bool AbExpanded)
{
    if (ARow)
        setExpanded(FModel->IndexOf(ARow), AbExpanded);
}

void TParamGrid::UpdateSelectedDevsRow()
{
    if (!FTrx)
        return;
    TDevices *devs = FTrx->GetDevices();
    const QString name = TDevices::GetDevsRowName(devs);
    TGridRow *row = FModel->RowByName(name);
    const bool added = !row;
    if (!row)
        row = FModel->AddRow(nullptr, rkCategory, name);
    FModel->MoveToTop(row);
    row->iImage = giImgSelection;
    row->sCaption = FTrx->GetDevsRowCaption();
    row->bCaptionImp = true;
    FModel->RowChanged(row);
    if (added && !FModel->IsBuilding())
        SetupCategoryRow(row);
    Q_EMIT selectedCountChanged(devs ? devs->SelectedCount() : 0);
}

bool TParamGrid::GetCmdRowVisiable(const TGridRow *ARow) const
{
    if (!ARow)
        return false;
    for (const TGridRow *p = ARow->Parent; p && p->Parent; p = p->Parent)
        if (!p->bExpanded)
            return false;
    return true;
}

QString TParamGrid::GetsCmdWordByGridRow(const TGridRow *ARow)
{
    if (!ARow || !ARow->IsCommand() || ARow->Editors.empty())
        return QString();
    // The row's own word: it stays when a search has freed the parameters.
    return ARow->sCmdWord;
}

QString TParamGrid::ParamGroupCaption() const
{
    return FbExportMode ? QCoreApplication::translate("uParamGrid", "参数区 -- 请勾选要导出的参数")
                        : QCoreApplication::translate("uParamGrid", "参数区");
}

void TParamGrid::GridRowSelectStatus(int AiStatus)
{
    FbExportMode = AiStatus != -1;
    Q_EMIT paramGroupCaptionChanged(ParamGroupCaption());
    if (FbExportMode)
        ClearHitMark();
    FModel->ForEachRow([AiStatus](TGridRow *ARow) {
        if (!ARow->IsCommand() || ARow->Editors.empty())
            return;
        ARow->Editors.front().iImage = AiStatus;
        for (TGridEditor &e : ARow->Editors)
            e.bReadOnly = false;
    });
    // The marks take room before the first captions: the rows are laid out again, and repainted
    // once.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

QList<QPair<QString, QString>> TParamGrid::TickedRows()
{
    QList<QPair<QString, QString>> out;
    FModel->ForEachRow([&](TGridRow *ARow) {
        if (ARow->IsCommand() && !ARow->Editors.empty() && ARow->Editors.front().iImage == giImgExportOn)
            out.append({GetsCmdWordByGridRow(ARow), GetsParamsByGridRow(ARow)});
    });
    return out;
}

void TParamGrid::FlipExportMark(TGridRow *ARow)
{
    if (!ARow || ARow->Editors.empty())
        return;
    const int img = ARow->Editors.front().iImage;
    if (img == giImgExportOff || img == giImgExportOn) {
        FModel->SetEditorImage(ARow, 0, img == giImgExportOff ? giImgExportOn : giImgExportOff);
        Q_EMIT exportTicksChanged();
    }
}

void TParamGrid::ClearHitMark()
{
    TGridRow *row = FModel->RowOf(FPrevHitEdtRow);
    if (row && FiPrevHitEdt >= 0 && FiPrevHitEdt < int(row->Editors.size())) {
        const int img = row->Editors[size_t(FiPrevHitEdt)].iImage;
        if (img != giImgExportOff && img != giImgExportOn)
            FModel->SetEditorImage(row, FiPrevHitEdt, -1);
    }
    FPrevHitEdtRow = QPersistentModelIndex();
    FiPrevHitEdt = -1;
}

void TParamGrid::EditRow(TGridRow *ARow, int AiEditor)
{
    if (!ARow || !ARow->IsCommand() || ARow->Editors.empty() || !isEnabled())
        return;
    const QModelIndex idx = FModel->IndexOf(ARow, TParamGridModel::ColValue);
    FDelegate->SetFocusEditor(std::max(0, AiEditor));
    setCurrentIndex(idx);
    edit(idx);
    if (TParamRowEditor *ed = FDelegate->OpenEditor())
        ed->FocusEditor(std::max(0, AiEditor));
}

QRect TParamGrid::EditorRect(const TGridRow *ARow, int AiEditor, int AiColumn) const
{
    const QModelIndex idx = FModel->IndexOf(ARow, AiColumn);
    const QRect cell = visualRect(idx);
    if (!idx.isValid() || cell.isEmpty())
        return QRect();
    return FDelegate->EditorRect(idx, this, cell, AiEditor);
}

bool TParamGrid::OnCaptionEdge(const QPoint &APos) const
{
    return std::abs(APos.x() - columnViewportPosition(TParamGridModel::ColValue)) <= ciEdgeGrip;
}

void TParamGrid::SetCaptionWidth(int AiWidth)
{
    FiCaptionWidth = std::max(ciMinColumn, AiWidth);
    ApplyCaptionWidth();
    TUserSettings::SetValue(csCaptionWidthKey, FiCaptionWidth);
}

void TParamGrid::ApplyCaptionWidth()
{
    // The operator's width as far as the grid has room for it; half of the grid until then.
    const int room = viewport()->width();
    const int wanted = FiCaptionWidth > 0 ? FiCaptionWidth : width() / 2;
    const int w = std::max(std::min(ciMinColumn, room), std::min(wanted, room - ciMinColumn));
    if (columnWidth(TParamGridModel::ColCaption) != w)
        setColumnWidth(TParamGridModel::ColCaption, w);
}

void TParamGrid::DragCaptionTo(const QPoint &APos)
{
    FiCaptionWidth = std::clamp(APos.x() + horizontalOffset(), ciMinColumn,
                                std::max(ciMinColumn, viewport()->width() - ciMinColumn));
    ApplyCaptionWidth();
}

void TParamGrid::mousePressEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() == Qt::LeftButton && OnCaptionEdge(AEvent->position().toPoint())) {
        FbDraggingCaption = true;
        AEvent->accept();
        return;
    }
    QTreeView::mousePressEvent(AEvent);
}

void TParamGrid::mouseMoveEvent(QMouseEvent *AEvent)
{
    const QPoint pos = AEvent->position().toPoint();
    if (FbDraggingCaption) {
        DragCaptionTo(pos);
        // Kept while the operator pauses too, should the release never come.
        TUserSettings::Debounced(this, csCaptionWidthKey,
                                 [this] { TUserSettings::SetValue(csCaptionWidthKey, FiCaptionWidth); });
        AEvent->accept();
        return;
    }
    if (AEvent->buttons() == Qt::NoButton) {
        if (OnCaptionEdge(pos))
            viewport()->setCursor(Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
    }
    QTreeView::mouseMoveEvent(AEvent);
}

void TParamGrid::mouseDoubleClickEvent(QMouseEvent *AEvent)
{
    if (OnCaptionEdge(AEvent->position().toPoint())) {
        AEvent->accept(); // on the line between the columns: no row is meant
        return;
    }
    QTreeView::mouseDoubleClickEvent(AEvent);
}

void TParamGrid::mouseReleaseEvent(QMouseEvent *AEvent)
{
    if (FbDraggingCaption) {
        FbDraggingCaption = false;
        DragCaptionTo(AEvent->position().toPoint());
        TUserSettings::SetValue(csCaptionWidthKey, FiCaptionWidth);
        AEvent->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(AEvent);
    FPrevHitCagtRow = QPersistentModelIndex();
    FPrevHitCmdRow = QPersistentModelIndex();
    ClearHitMark();
    const QPoint pos = AEvent->position().toPoint();
    const QModelIndex idx = indexAt(pos);
    TGridRow *row = FModel->RowOf(idx);
    if (!row)
        return;
    if (row->IsCategory()) {
        FPrevHitCagtRow = idx.siblingAtColumn(0);
        return;
    }
    FPrevHitCmdRow = idx.siblingAtColumn(0);
    const int k = FDelegate->EditorAt(idx, this, visualRect(idx), pos);
    if (FbExportMode) {
        FlipExportMark(row);
    } else if (k >= 0) {
        FPrevHitEdtRow = idx.siblingAtColumn(0);
        FiPrevHitEdt = k;
        FModel->SetEditorImage(row, k, giImgHit);
    }
    if (AEvent->button() == Qt::LeftButton && idx.column() == TParamGridModel::ColValue && k >= 0)
        EditRow(row, k);
}

void TParamGrid::keyPressEvent(QKeyEvent *AEvent)
{
    TGridRow *row = FModel->RowOf(currentIndex());
    if (row && row->IsCommand() && AEvent->modifiers() == Qt::NoModifier) {
        switch (AEvent->key()) {
        case Qt::Key_F2:
        case Qt::Key_Return:
        case Qt::Key_Enter: EditRow(row, 0); return;
        case Qt::Key_Space:
            if (FbExportMode) {
                FlipExportMark(row);
                return;
            }
            break;
        default: break;
        }
    }
    QTreeView::keyPressEvent(AEvent);
}

QModelIndex TParamGrid::moveCursor(CursorAction ACursorAction, Qt::KeyboardModifiers AModifiers)
{
    if (ACursorAction != MoveNext && ACursorAction != MovePrevious)
        return QTreeView::moveCursor(ACursorAction, AModifiers);
    // Enter and Tab go from one command row's editors to the next command row's.
    QModelIndex idx = currentIndex().siblingAtColumn(0);
    while (true) {
        idx = ACursorAction == MoveNext ? indexBelow(idx) : indexAbove(idx);
        if (!idx.isValid())
            return QModelIndex();
        const TGridRow *row = FModel->RowOf(idx);
        if (row && row->IsCommand() && !row->Editors.empty())
            return idx.siblingAtColumn(TParamGridModel::ColValue);
    }
}

void TParamGrid::resizeEvent(QResizeEvent *AEvent)
{
    QTreeView::resizeEvent(AEvent);
    ApplyCaptionWidth();
}
