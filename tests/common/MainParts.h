#pragma once
// The parts of the workbench's main window as automation reaches them: by object name or by
// type among the window's children, since the window keeps them to itself.
//
//   Parts(win).DevList()->Model()
//   Parts(FWin).ActionUseUart()->trigger();
//   Parts(win).Tools()->SerialMode()    (the serial mode, export, import, upgrade windows)
#include "session/uSession.h"
#include "ui/frame/uMain.h"

#include "ui/debug/uUiDebug.h"
#include "ui/devices/uCanMonitor.h"
#include "ui/devices/uDevListPanel.h"
#include "ui/devices/uSearchSettings.h"
#include "ui/files/uExportGroup.h"
#include "ui/files/uExportImport.h"
#include "ui/files/uImportGroup.h"
#include "ui/frame/uLogView.h"
#include "ui/frame/uMainSplitter.h"
#include "ui/frame/uMainStatusBar.h"
#include "ui/frame/uMainToolBar.h"
#include "ui/frame/uSendBox.h"
#include "ui/params/uCmdExec.h"
#include "ui/params/uMgrToolBar.h"
#include "ui/params/uParamGrid.h"
#include "ui/serial/uSerialMode.h"
#include "ui/serial/uSerialSettings.h"
#include "ui/upgrade/uFwUpWindows.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>

class TMainParts
{
public:
    explicit TMainParts(TfrmMain *AWin) : W(AWin) {}

    // The session and its transceiver.
    TSession *Session() const { return W->findChild<TSession *>(QStringLiteral("Session")); }
    TTrx *TrxObject() const { return Session()->Trx(); }
    ISend *Trx() const { return TrxObject(); }
    bool IsUdpMode() const { return Session()->Transport() != tpSerial; }

    // Panels.
    TLogView *LogView() const { return W->findChild<TLogView *>(); }
    TLogPane *MainLogPane() const { return LogView()->Pane(); }
    TRichEditCtrl *MainLog() const { return W->MainLog(); }
    TDevListPanel *DevList() const { return W->findChild<TDevListPanel *>(); }
    TCanMonitor *CanMonitor() const { return W->findChild<TCanMonitor *>(); }
    TParamGrid *ParamGrid() const { return W->findChild<TParamGrid *>(); }
    TMgrToolBar *MgrToolBar() const { return W->findChild<TMgrToolBar *>(); }
    TCmdExec *CmdExec() const { return W->findChild<TCmdExec *>(); }
    TSendBox *SendBox() const { return W->findChild<TSendBox *>(); }
    TSearchSettings *SearchSettings() const { return W->findChild<TSearchSettings *>(); }
    QComboBox *LocalIpCombo() const { return W->findChild<QComboBox *>(QStringLiteral("cxComboBoxLocalIp")); }
    QGroupBox *MiddleGroup() const { return W->findChild<QGroupBox *>(QStringLiteral("cxGroupBoxParams")); }
    QSplitter *MainSplitter() const { return W->findChild<QSplitter *>(QStringLiteral("cxSplitterMain")); }
    TMainSplitter *SideSplitter() const { return W->findChild<TMainSplitter *>(QStringLiteral("cxSplitterMain")); }
    QSplitter *MiddleSplitter() const { return W->findChild<QSplitter *>(QStringLiteral("cxSplitter5")); }
    QSplitter *LogSplitter() const { return W->findChild<QSplitter *>(QStringLiteral("cxSplitterLog")); }
    TMainStatusBar *StatusBar() const { return W->findChild<TMainStatusBar *>(QStringLiteral("dxStatusBar1")); }
    TUiDebugInspector *UiDebugInspector() const { return W->findChild<TUiDebugInspector *>(); }

    // The tool bar and its actions.
    TMainToolBar *MainToolBar() const { return W->findChild<TMainToolBar *>(); }
    QAction *ActionUseUdp() const { return Action("ActionUseUdp"); }
    QAction *ActionUseUart() const { return Action("ActionUseUart"); }
    QAction *ActionSearch() const { return Action("ActionSearch"); }
    QAction *ActionSearchSettings() const { return Action("ActionSearchSettings"); }
    QAction *ActionSerialSwitch() const { return Action("ActionUartOpen"); }
    QAction *ActionEnterCfg() const { return Action("ActionEnCfg"); }
    QAction *ActionReadParams() const { return Action("ActionUartQuery"); }
    QAction *ActionLeaveCfg() const { return Action("ActionEntm"); }
    QAction *ActionFwUp() const { return Action("ActionFwUp"); }
    QAction *ActionUiDebug() const { return Action("dxBarLargeButtonUiDebug"); }
    QAction *ActionExport() const { return Action("ActionExport"); }
    QAction *ActionImport() const { return Action("ActionImport"); }
    QToolButton *SearchButton() const { return Button(ActionSearch()); }
    QToolButton *SerialButton() const { return Button(ActionSerialSwitch()); }
    QMenu *SerialMenu() const { return MainToolBar()->SerialMenu(); }

    // The upgrade windows, the serial mode, export and import.
    const TMainParts *Tools() const { return this; }
    TFwUpWindows *FwUpWindows() const { return W->findChild<TFwUpWindows *>(); }
    TSerialSettings *SerialSettings() const { return W->findChild<TSerialSettings *>(); }
    TSerialMode *SerialMode() const { return W->findChild<TSerialMode *>(); }
    TExportGroup *ExportGroup() const { return W->findChild<TExportGroup *>(); }
    TImportGroup *ImportGroup() const { return W->findChild<TImportGroup *>(); }
    TExportImport *ExportImport() const { return W->findChild<TExportImport *>(); }
    void SetExportGrid(const TrExportGrid &AGrid) const { ExportImport()->SetGrid(AGrid); }

    // A text committed in the send box, as the operator types it (the debug switch).
    void DebugSwitch(const QString &AsText) const { Q_EMIT SendBox()->textCommitted(AsText); }

private:
    QAction *Action(const char *AsName) const { return W->findChild<QAction *>(QString::fromLatin1(AsName)); }
    QToolButton *Button(QAction *AAction) const
    {
        return qobject_cast<QToolButton *>(MainToolBar()->widgetForAction(AAction));
    }

    TfrmMain *W;
};

inline TMainParts Parts(TfrmMain *AWin)
{
    return TMainParts(AWin);
}
inline TMainParts Parts(TfrmMain &AWin)
{
    return TMainParts(&AWin);
}
