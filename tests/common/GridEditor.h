#pragma once
// Opens a command row's editors in the parameter grid as the operator's click on one value
// does, and returns the open row editor (nullptr when none opened).
//
//   TParamRowEditor *ed = ClickGridEditor(grid, grid->GridRowByName("cxGrid_Cmd_NAME"), 0);
//   auto *text = qobject_cast<QLineEdit *>(ed->EditorWidget(0));
#include "ui/params/uParamGrid.h"
#include "ui/params/uParamGridDelegate.h"
#include "ui/params/uParamGridModel.h"
#include "ui/params/uParamRowEditor.h"

#include <QtTest>

inline TParamRowEditor *ClickGridEditor(TParamGrid *AGrid, TGridRow *ARow, int AiEditor)
{
    AGrid->scrollTo(AGrid->Model()->IndexOf(ARow, TParamGridModel::ColValue));
    QTest::mouseClick(AGrid->viewport(), Qt::LeftButton, {}, AGrid->EditorRect(ARow, AiEditor).center());
    return AGrid->Delegate()->OpenEditor();
}
