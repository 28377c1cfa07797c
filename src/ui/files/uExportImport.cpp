#include "files/uExportImport.h"

#include <QCoreApplication>

#include "files/uExportGroup.h"
#include "files/uImportGroup.h"
#include "frame/uIdleUpdate.h"
#include "params/uParamGrid.h"

#include <QAction>
#include <QActionGroup>
#include <QWidget>

TExportImport::TExportImport(TExportGroup *AExport, TImportGroup *AImport, QWidget *AParamGroup, QAction *AActionExport,
                             QAction *AActionImport, QObject *AParent)
    : QObject(AParent), FExport(AExport), FImport(AImport), FParamGroup(AParamGroup),
      FActionExport(AActionExport ? AActionExport
                                  : new QAction(QCoreApplication::translate("uExportImport", "导出"), this)),
      FActionImport(AActionImport ? AActionImport
                                  : new QAction(QCoreApplication::translate("uExportImport", "导入"), this)),
      FGroup(new QActionGroup(this))
{
    FActionExport->setCheckable(true);
    FActionImport->setCheckable(true);
    // The tool bar may have paired them already; else they are paired here.
    if (!FActionExport->actionGroup() || FActionExport->actionGroup() != FActionImport->actionGroup()) {
        FGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        FGroup->addAction(FActionExport);
        FGroup->addAction(FActionImport);
    }
    // toggled, not triggered: pressing one button releases the other.
    connect(FActionExport, &QAction::toggled, this, &TExportImport::ActionExportExecute);
    connect(FActionImport, &QAction::toggled, this, &TExportImport::ActionImportExecute);

    TIdleUpdate::Follow(this, [this] { ActionExportUpdate(); });
    ActionExportUpdate();
}

void TExportImport::SetGrid(const TrExportGrid &AGrid)
{
    FGrid = AGrid;
    ActionExportUpdate();
}

TrExportGrid TExportImport::GridOf(TParamGrid *AGrid)
{
    QPointer<TParamGrid> grid(AGrid);
    TrExportGrid hooks;
    hooks.RowCount = [grid] { return grid ? grid->Model()->RowTotal() : 0; };
    hooks.RowSelectStatus = [grid](int AiStatus) {
        if (grid)
            grid->GridRowSelectStatus(AiStatus);
    };
    hooks.TickedRows = [grid] { return grid ? grid->TickedRows() : QList<QPair<QString, QString>>(); };
    return hooks;
}

bool TExportImport::ExportMode() const
{
    return FActionExport->isChecked();
}

bool TExportImport::ImportMode() const
{
    return FActionImport->isChecked();
}

void TExportImport::ActionExportExecute(bool AbDown)
{
    if (AbDown == FbMarks)
        return;
    FbMarks = AbDown;
    if (FGrid.RowSelectStatus)
        FGrid.RowSelectStatus(AbDown ? 4 : -1);
    ExportTextByGridRowSelect();
    if (FExport)
        FExport->ResetFileName();
    ActionExportUpdate();
}

void TExportImport::ActionImportExecute(bool AbDown)
{
    Q_UNUSED(AbDown);
    if (FbMarks && !ExportMode()) {
        // The import button released export mode.
        FbMarks = false;
        if (FGrid.RowSelectStatus)
            FGrid.RowSelectStatus(-1);
    }
    if (FImport)
        FImport->UpdateCaption();
    ActionExportUpdate();
}

void TExportImport::ExportTextByGridRowSelect()
{
    if (!FExport)
        return;
    const auto rows = FbMarks && FGrid.TickedRows ? FGrid.TickedRows() : QList<QPair<QString, QString>>();
    FExport->SetExportText(TExportGroup::ExportText(rows));
}

void TExportImport::ActionExportUpdate()
{
    const int rows = FGrid.RowCount ? FGrid.RowCount() : 0;
    FActionExport->setEnabled(rows > 1);
    if (FExport)
        FExport->setVisible(ExportMode());
    if (FImport)
        FImport->setVisible(ImportMode());
    if (FParamGroup)
        FParamGroup->setVisible(!ImportMode());
}
