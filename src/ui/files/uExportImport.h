#pragma once
// The press-and-stay pair "导出"/"导入" (at most one down) and what each mode shows: the export
// group with the ticked grid rows' save commands, or the import group in place of the parameter
// group. The grid is reached through a few calls so that it can be any parameter grid. The
// buttons follow the grid on every idle update (TIdleUpdate).

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

#include <functional>

class QAction;
class QActionGroup;
class QWidget;
class TExportGroup;
class TImportGroup;
class TParamGrid;

struct TrExportGrid
{
    // Rows of the grid (the selection row counts as one).
    std::function<int()> RowCount;
    // The export marks: 4 puts an unticked mark on every command row, -1 removes them.
    std::function<void(int AiStatus)> RowSelectStatus;
    // Command word and values of every ticked command row, in grid order.
    std::function<QList<QPair<QString, QString>>()> TickedRows;
};

class TExportImport : public QObject
{
    Q_OBJECT
public:
    // The actions are the tool bar's (made here when null); AParamGroup is hidden in import mode.
    TExportImport(TExportGroup *AExport, TImportGroup *AImport, QWidget *AParamGroup, QAction *AActionExport = nullptr,
                  QAction *AActionImport = nullptr, QObject *AParent = nullptr);

    void SetGrid(const TrExportGrid &AGrid);
    // The export's view of a parameter grid: rows, marks and the ticked command rows in grid
    // order (the first editor carries the ticked mark).
    static TrExportGrid GridOf(TParamGrid *AGrid);

    QAction *ActionExport() const { return FActionExport; }
    QAction *ActionImport() const { return FActionImport; }
    bool ExportMode() const;
    bool ImportMode() const;

    // The idle update: enablement and which groups show.
    void ActionExportUpdate();

public Q_SLOTS:
    // A command row was ticked or unticked in export mode: the pane shows the ticked rows again.
    void ExportTextByGridRowSelect();

private:
    void ActionExportExecute(bool AbDown);
    void ActionImportExecute(bool AbDown);

    QPointer<TExportGroup> FExport;
    QPointer<TImportGroup> FImport;
    QPointer<QWidget> FParamGroup;
    QAction *FActionExport;
    QAction *FActionImport;
    QActionGroup *FGroup;
    TrExportGrid FGrid;
    bool FbMarks = false;
};
