// The parameter grid: a tree view over TParamGridModel that shows the parameters of one
// device grouped by the catalogue's categories, with the selection row on top. It builds
// itself for a device, finds rows by name, reads a command row's word and values, puts
// the export marks and the click mark, and tells when the operator expands a category or
// commits a value (the command execution acts on both).
#pragma once

#include "params/uParamGridModel.h"

#include <QList>
#include <QPair>
#include <QPersistentModelIndex>
#include <QTreeView>

class ISend;
class TDataModuleSql;
class TDevice;
class TParamGridDelegate;

class TParamGrid : public QTreeView
{
    Q_OBJECT
public:
    explicit TParamGrid(QWidget *AParent = nullptr);
    ~TParamGrid() override;

    TParamGridModel *Model() const { return FModel; }
    TParamGridDelegate *Delegate() const { return FDelegate; }

    // The transceiver whose registry the selection row describes (may be null).
    void SetTrx(ISend *ATrx) { FTrx = ATrx; }
    ISend *Trx() const { return FTrx; }
    // The catalogue the category rows are read from.
    void SetCatalogue(TDataModuleSql *ADm) { FDm = ADm; }

    // Rebuilds the grid for a device (nullptr: only empties it). False with the reason in
    // AsError when the catalogue could not be read; the rows built so far stay.
    bool ShowDevParams(TDevice *ADev, QString *AsError = nullptr);
    // The device the grid was built for; null after the registry was emptied.
    TDevice *Device() const { return FDev; }
    // Removes every row.
    void ClearRows();
    // The registry is about to be emptied: the rows stay, their parameters and the device
    // are forgotten, so nothing uses what is freed.
    void ForgetDevice();

    // Creates or refreshes the selection row; tells the selected count (the management
    // tool bar shows while it is above 0).
    void UpdateSelectedDevsRow();

    TGridRow *GridRowByName(const QString &AsName) const { return FModel->RowByName(AsName); }
    // Every ancestor up to the top level is expanded.
    bool GetCmdRowVisiable(const TGridRow *ARow) const;
    // The command word of a command row with editors (kept by the row itself, so it outlives
    // the parameters); empty otherwise.
    static QString GetsCmdWordByGridRow(const TGridRow *ARow);
    static QString GetsParamsByGridRow(const TGridRow *ARow) { return TParamGridModel::RowValuesText(ARow); }

    // Puts (4 or 5) or removes (-1) the export marks on the first editor of each command row.
    void GridRowSelectStatus(int AiStatus);
    bool ExportMode() const { return FbExportMode; }
    // Command word and values of every command row ticked for export, in grid order.
    QList<QPair<QString, QString>> TickedRows();
    QString ParamGroupCaption() const;

    // Width of the caption column. The operator drags the line between the two columns to
    // change it; the width is kept for the user and comes back with the next grid. Until the
    // operator has set one, the caption column takes half of the grid.
    int CaptionWidth() const { return columnWidth(TParamGridModel::ColCaption); }
    void SetCaptionWidth(int AiWidth);
    // Where editor AiEditor of a command row sits in the viewport, in the caption or the
    // value column (empty when the row is not shown).
    QRect EditorRect(const TGridRow *ARow, int AiEditor, int AiColumn = TParamGridModel::ColValue) const;

    // Expand or collapse a category as the operator would (tests, keyboard paths).
    void SetRowExpanded(TGridRow *ARow, bool AbExpanded);
    // A row's editors are open: the operator may be typing in them.
    bool IsEditing() const { return state() == EditingState; }

Q_SIGNALS:
    // The operator expanded a category: the commands it reveals are to be read.
    void categoryExpanded(TGridRow *ACatgRow);
    void selectedCountChanged(int AiCount);
    // Export mode: a command's export mark flipped.
    void exportTicksChanged();
    void paramGroupCaptionChanged(const QString &AsCaption);

protected:
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    QModelIndex moveCursor(CursorAction ACursorAction, Qt::KeyboardModifiers AModifiers) override;

private:
    void ApplyViewState();
    void SetupCategoryRow(TGridRow *ARow);
    void OnExpandedChanged(const QModelIndex &AIndex, bool AbExpanded);
    void FlipExportMark(TGridRow *ARow);
    void ClearHitMark();
    void EditRow(TGridRow *ARow, int AiEditor);
    bool OnCaptionEdge(const QPoint &APos) const;
    void ApplyCaptionWidth();
    void DragCaptionTo(const QPoint &APos);

    TParamGridModel *FModel;
    TParamGridDelegate *FDelegate;
    ISend *FTrx = nullptr;
    TDataModuleSql *FDm = nullptr;
    TDevice *FDev = nullptr;
    bool FbApplying = false;
    bool FbExportMode = false;
    int FiCaptionWidth = 0; // set by the operator; 0: half of the grid
    bool FbDraggingCaption = false;
    // Click state: the rows under the last click and the editor it marked.
    QPersistentModelIndex FPrevHitCagtRow;
    QPersistentModelIndex FPrevHitCmdRow;
    QPersistentModelIndex FPrevHitEdtRow;
    int FiPrevHitEdt = -1;
};
