// The main window: composes the tool bar and the panels (device list, parameter area with the
// CAN status monitor, log with the send box, the serial mode, export and import, the upgrade
// windows) around one session, and ties them to it. What the panels do is theirs and the
// session's: the window only puts them in place, follows the transport in use with what it
// shows, and runs the search button.
//
// Every panel and action carries an object name; automation (tests, the tour) finds them by
// name or type (tests/common/MainParts.h).
#pragma once

#include <QMainWindow>
#include <QPointer>

class QComboBox;
class QGroupBox;
class QSplitter;
class QVBoxLayout;
class TCanMonitor;
class TCmdExec;
class TDataModuleSql;
class TDevListPanel;
class TFleetActions;
class TLayoutMemory;
class TLogView;
class TMainSplitter;
class TMainStatusBar;
class TMainToolBar;
class TParamGrid;
class TRichEditCtrl;
class TSendBox;
class TSession;
class TSoftCfg;
class TTrx;
class TUiDebugInspector;

class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    // ASoftCfg: the stored control texts, loaded already (the window registers its combo boxes;
    // nullptr: none are stored). The settings objects (IniSearch...) exist before the window.
    explicit TfrmMain(TSoftCfg *ASoftCfg = nullptr, QWidget *AParent = nullptr);
    ~TfrmMain() override;

    // The catalogue the grid and the reads use (owned by the caller, outliving the window).
    void SetCatalogue(TDataModuleSql *ACatalogue);
    // The main log's writer: what the operator must see.
    TRichEditCtrl *MainLog() const { return FMainLog; }
    // Bounds of the log pane ([Log] MaxLines and MaxMiB of the settings file).
    void SetLogBounds(qint64 AiMaxLines, qint64 AiMaxBytes);

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void BuildPanels();
    void BuildTools();
    void SetPanelTabOrder();
    void ShowShortcutsInToolTips();
    void SwitchTransport(bool AbUdp);
    void OnTransceiverChanged(TTrx *ATrx);
    void OnSessionLog(int AKind, const QString &AsText);
    void SetUiMode(bool AbUdp);
    void ApplyUdpParams();
    void ActionSearchExecute();
    // "trace=go" / "trace=end" switch the debug mode; any other text changes nothing.
    void DebugSwitch(const QString &AsText);
    void OpenUiDebug();

    TSoftCfg *FSoftCfg;
    TSession *FSession = nullptr;
    TRichEditCtrl *FMainLog = nullptr;
    bool FbShownOnce = false;

    TMainToolBar *FToolBar = nullptr;
    TMainSplitter *FSplitMain = nullptr;
    QSplitter *FSplitMiddle = nullptr;
    QSplitter *FSplitLog = nullptr;
    TDevListPanel *FDevList = nullptr;
    QGroupBox *FGrpMiddle = nullptr;
    QVBoxLayout *FImportExport = nullptr;
    TCanMonitor *FCanMonitor = nullptr;
    TParamGrid *FParamGrid = nullptr;
    TCmdExec *FCmdExec = nullptr;
    TLogView *FLogView = nullptr;
    TSendBox *FSendBox = nullptr;
    QComboBox *FCbLocalIp = nullptr;
    QPointer<TUiDebugInspector> FInspector;
    TFleetActions *FFleet = nullptr;
    TMainStatusBar *FStatusBar = nullptr;
    TLayoutMemory *FLayoutMemory = nullptr;
};
