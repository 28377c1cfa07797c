#include "uMainTools.h"

#include <QCoreApplication>

#include "uCmdExec.h"
#include "uDevListPanel.h"
#include "uExportGroup.h"
#include "uFwUpWindows.h"
#include "uImportGroup.h"
#include "uMain.h"
#include "uParamGrid.h"
#include "uSerialMode.h"
#include "uSerialSettings.h"
#include "uSoftCfg.h"

#include "uDropDownCombo.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

TMainTools::TMainTools(TfrmMain *AMain) : QObject(AMain), FMain(AMain)
{
    // Upgrade windows: "手动固件升级" and the device pop-up's "固件升级".
    FFwUp = new TFwUpWindows(AMain, AMain->MainLogPane(), this);
    connect(AMain->ActionFwUp(), &QAction::triggered, FFwUp, [this] { FFwUp->ActionFwUpExecute(); });
    connect(AMain->DevList(), &TDevListPanel::upgradeRequested, FFwUp,
            [this](TDevice *ADev) { FFwUp->OpenForDevice(ADev); });

    // Serial mode: the settings drop-down under the port switch and the three commands.
    FSerialSettings = new TSerialSettings;
    auto *wa = new QWidgetAction(AMain->SerialMenu());
    wa->setDefaultWidget(FSerialSettings);
    AMain->SerialMenu()->addAction(wa);
    if (TSoftCfg *cfg = AMain->SoftCfg())
        for (QComboBox *box : FSerialSettings->Combos())
            cfg->Register(box->objectName(), box);
    FSerialMode = new TSerialMode(FSerialSettings, AMain->ActionSerialSwitch(), AMain->ActionEnterCfg(),
                                  AMain->ActionReadParams(), AMain->ActionLeaveCfg(), this);
    connect(FSerialMode, &TSerialMode::readParamsRequested, this, &TMainTools::readParamsRequested);
    // A keyboard path to the drop-down: assistive technology cannot open it.
    auto *showSettings = new QAction(QCoreApplication::translate("uMainTools", "设置串口参数"), AMain);
    showSettings->setObjectName(QStringLiteral("ActionSerialSettings"));
    showSettings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6));
    AMain->addAction(showSettings);
    connect(showSettings, &QAction::triggered, this, [this] {
        if (!FMain->ActionSerialSwitch()->isVisible())
            return;
        QToolButton *button = FMain->SerialButton();
        FMain->SerialMenu()->popup(button->mapToGlobal(QPoint(0, button->height())));
        FSerialSettings->ComboCommName()->setFocus(Qt::ShortcutFocusReason);
    });
    AMain->ActionSerialSwitch()->setToolTip(
            QCoreApplication::translate("uMainTools", "打开/关闭串口；设置串口参数 (Ctrl+F6)"));

    // Export and import under the middle group; import takes the group's place.
    FExport = new TExportGroup(AMain);
    FImport = new TImportGroup(AMain);
    FExport->SetLogCtrl(AMain->MainLog());
    FImport->SetLogCtrl(AMain->MainLog());
    AMain->ImportExportLayout()->addWidget(FImport, 1);
    AMain->ImportExportLayout()->addWidget(FExport);
    FExportImport = new TExportImport(FExport, FImport, AMain->MiddleGroup(), AMain->ActionExport(),
                                      AMain->ActionImport(), this);
    connect(AMain->DevList(), &TDevListPanel::selectionChanged, FImport, &TImportGroup::UpdateCaption);

    connect(AMain, &TfrmMain::transceiverChanged, this, [this](TTrx *ATrx) {
        FSerialMode->SetTrx(ATrx);
        FImport->SetTrx(ATrx);
    });
    if (AMain->TrxObject()) {
        FSerialMode->SetTrx(AMain->TrxObject());
        FImport->SetTrx(AMain->TrxObject());
    }
}

void TMainTools::SetExportGrid(const TrExportGrid &AGrid)
{
    FExportImport->SetGrid(AGrid);
}

TrExportGrid TMainTools::ExportGridOf(TParamGrid *AGrid)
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

void TMainTools::ConnectGrid(TParamGrid *AGrid, TCmdExec *AExec)
{
    if (AGrid) {
        SetExportGrid(ExportGridOf(AGrid));
        connect(AGrid, &TParamGrid::exportTicksChanged, FExportImport, &TExportImport::ExportTextByGridRowSelect);
    }
    if (AExec)
        connect(this, &TMainTools::readParamsRequested, AExec, [AExec](TDevice *ADev) { AExec->QueryDevParams(ADev); });
}
