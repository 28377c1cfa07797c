// The main window: composes the panels (device list, parameter area with the CAN status
// monitor, log with the send box), the tool bar and the search settings, owns the transceiver in
// use and switches between the network and the serial transport.
//
// Panels of other windows' work plug in through the accessors: the grid goes into GridLayout(),
// the management tool bar into MiddleBottomLayout(), the import and export groups into
// ImportExportLayout(); they follow the transceiver through transceiverChanged().
#pragma once

#include "support/uRichEditCtrl.h"
#include "trx/uTRX.h"
#include "uUiDebug.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QActionGroup;
class QComboBox;
class QGroupBox;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class ISend;
class TCanMonitor;
class TDataModuleSql;
class TDevListPanel;
class TLogPane;
class TLogView;
class TMainTools;
class TSearchSettings;
class TSendBox;
class TCmdExec;
class TMgrToolBar;
class TParamGrid;
class TSoftCfg;

class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int ciDevsWidth = 408;
    static constexpr int ciLogWidth = 440;
    static constexpr int ciSplitterWidth = 5;
    static constexpr int ciMinPanel = 80;
    static constexpr int ciSearchWaitMs = 500;

    // ASoftCfg: the stored control texts, loaded already (the window registers its combo box;
    // nullptr: none are stored). The settings objects (IniSearch...) exist before the window.
    explicit TfrmMain(TSoftCfg *ASoftCfg = nullptr, QWidget *AParent = nullptr);
    ~TfrmMain() override;

    // The transceiver in use (changes on every transport switch; nullptr before the first).
    ISend *Trx() const;
    TTrx *TrxObject() const { return FTrx; }
    bool IsUdpMode() const { return FbUdp; }

    TLogPane *MainLogPane() const;
    TRichEditCtrl *MainLog() const { return FMainLog; }
    TLogView *LogView() const { return FLogView; }
    TSoftCfg *SoftCfg() const { return FSoftCfg; }
    TDataModuleSql *Catalogue() const { return FCatalogue; }
    void SetCatalogue(TDataModuleSql *ACatalogue);

    TDevListPanel *DevList() const { return FDevList; }
    TCanMonitor *CanMonitor() const { return FCanMonitor; }
    // The parameter grid, the management tool bar and the command execution behind them.
    TParamGrid *ParamGrid() const { return FParamGrid; }
    TMgrToolBar *MgrToolBar() const { return FMgrBar; }
    TCmdExec *CmdExec() const { return FCmdExec; }
    TSendBox *SendBox() const { return FSendBox; }
    TSearchSettings *SearchSettings() const { return FSearchSettings; }
    QComboBox *LocalIpCombo() const { return FCbLocalIp; }

    QGroupBox *MiddleGroup() const { return FGrpMiddle; }
    QVBoxLayout *GridLayout() const { return FGridLayout; }
    QVBoxLayout *MiddleBottomLayout() const { return FMiddleBottom; }
    QVBoxLayout *ImportExportLayout() const { return FImportExport; }
    QSplitter *MainSplitter() const { return FSplitMain; }
    QSplitter *MiddleSplitter() const { return FSplitMiddle; }
    QSplitter *LogSplitter() const { return FSplitLog; }

    QToolBar *MainToolBar() const { return FToolBar; }
    QAction *ActionUseUdp() const { return FActUseUdp; }
    QAction *ActionUseUart() const { return FActUseUart; }
    QAction *ActionSearch() const { return FActSearch; }
    QAction *ActionSearchSettings() const { return FActSearchSettings; }
    QAction *ActionSerialSwitch() const { return FActSerial; }
    QAction *ActionEnterCfg() const { return FActEnCfg; }
    QAction *ActionReadParams() const { return FActQuery; }
    QAction *ActionLeaveCfg() const { return FActEntm; }
    QAction *ActionFwUp() const { return FActFwUp; }
    QAction *ActionUiDebug() const { return FActUiDebug; }
    QAction *ActionExport() const { return FActExport; }
    QAction *ActionImport() const { return FActImport; }
    QToolButton *SearchButton() const;
    QToolButton *SerialButton() const;
    // The serial settings drop-down (filled by the serial mode).
    QMenu *SerialMenu() const { return FSerialMenu; }
    TUiDebugInspector *UiDebugInspector() const { return FInspector; }
    // Upgrade windows, serial mode, export and import.
    TMainTools *Tools() const { return FTools; }

public Q_SLOTS:
    void ActionUseUdpExecute();
    void ActionUseUartExecute();
    void ActionSearchExecute();
    void ApplyUdpParams();
    void SetUiMode(bool AbUdp);
    void ClearDevsAndGrid();
    // "trace=go" / "trace=end" switch the debug mode; any other text changes nothing.
    void DebugSwitch(const QString &AsText);
    void OpenUiDebug();

Q_SIGNALS:
    // After every transport switch, with the new transceiver's signals connected to the frame.
    void transceiverChanged(TTrx *ATrx);
    // The parameter grid is to be emptied (transport switch).
    void gridClearRequested();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void BuildToolBar();
    void BuildPanels();
    void SetPanelTabOrder();
    void ShowShortcutsInToolTips();
    void SwitchTransport(bool AbUdp);
    void DropTrx();
    void ShowSearchSettings();

    TSoftCfg *FSoftCfg;
    TDataModuleSql *FCatalogue = nullptr;
    QPointer<TTrx> FTrx;
    QPointer<TRichEditCtrl> FTrxLog;
    TRichEditCtrl *FMainLog = nullptr;
    bool FbUdp = true;
    bool FbShownOnce = false;

    QToolBar *FToolBar = nullptr;
    QActionGroup *FModeGroup = nullptr;
    QActionGroup *FPortGroup = nullptr;
    QAction *FActUseUdp = nullptr;
    QAction *FActUseUart = nullptr;
    QAction *FActSearch = nullptr;
    QAction *FActSearchSettings = nullptr;
    QAction *FActSerial = nullptr;
    QAction *FActEnCfg = nullptr;
    QAction *FActQuery = nullptr;
    QAction *FActEntm = nullptr;
    QAction *FActFwUp = nullptr;
    QAction *FActUiDebug = nullptr;
    QAction *FActExport = nullptr;
    QAction *FActImport = nullptr;
    QMenu *FSearchMenu = nullptr;
    QMenu *FSerialMenu = nullptr;
    TSearchSettings *FSearchSettings = nullptr;

    QSplitter *FSplitMain = nullptr;
    QSplitter *FSplitMiddle = nullptr;
    QSplitter *FSplitLog = nullptr;
    TDevListPanel *FDevList = nullptr;
    QGroupBox *FGrpMiddle = nullptr;
    QVBoxLayout *FGridLayout = nullptr;
    QVBoxLayout *FMiddleBottom = nullptr;
    QVBoxLayout *FImportExport = nullptr;
    TCanMonitor *FCanMonitor = nullptr;
    TParamGrid *FParamGrid = nullptr;
    TMgrToolBar *FMgrBar = nullptr;
    TCmdExec *FCmdExec = nullptr;
    QGroupBox *FGrpLog = nullptr;
    TLogView *FLogView = nullptr;
    TSendBox *FSendBox = nullptr;
    QComboBox *FCbLocalIp = nullptr;
    QPointer<TUiDebugInspector> FInspector;
    TMainTools *FTools = nullptr;
};
