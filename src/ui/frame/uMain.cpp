#include "frame/uMain.h"

#include <QCoreApplication>

#include "app/uAppInfo.h"
#include "app/uDropDownCombo.h"
#include "app/uSoftCfg.h"
#include "debug/uUiDebug.h"
#include "devices/uCanMonitor.h"
#include "devices/uDevListModel.h"
#include "devices/uDevListPanel.h"
#include "devices/uSearchSettings.h"
#include "files/uExportGroup.h"
#include "files/uExportImport.h"
#include "files/uImportGroup.h"
#include "frame/uLayoutMemory.h"
#include "frame/uLogView.h"
#include "frame/uMainLayout.h"
#include "frame/uMainSplitter.h"
#include "frame/uMainStatusBar.h"
#include "frame/uMainToolBar.h"
#include "frame/uSendBox.h"
#include "model/uDevice.h"
#include "params/uCmdExec.h"
#include "params/uMgrToolBar.h"
#include "params/uParamGrid.h"
#include "serial/uSerialMode.h"
#include "serial/uSerialSettings.h"
#include "session/uSession.h"
#include "support/uIniSearch.h"
#include "support/uPublic.h"
#include "support/uRichEditCtrl.h"
#include "fleet/uFleetActions.h"
#include "upgrade/uFwUpWindows.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <exception>

TfrmMain::TfrmMain(TSoftCfg *ASoftCfg, QWidget *AParent) : QMainWindow(AParent), FSoftCfg(ASoftCfg)
{
    setObjectName(QStringLiteral("frmMain"));
    FSession = new TSession(this);
    FSession->setObjectName(QStringLiteral("Session"));
    FToolBar = new TMainToolBar(this);
    addToolBar(FToolBar);
    addAction(FToolBar->ActSearchSettings());
    addAction(FToolBar->ActSerialSettings());
    BuildPanels();
    FStatusBar = new TMainStatusBar(this);
    setStatusBar(FStatusBar);
    FStatusBar->SetSession(FSession);

    // The stored texts were read before the window existed; its own box takes its text now.
    if (FSoftCfg)
        FSoftCfg->Register(QStringLiteral("LocalIp"), FCbLocalIp);

    setWindowTitle(AppCaption());
    // The layout the user left (maximised, the first time), kept up to date from now on.
    FLayoutMemory = new TLayoutMemory(this, FSplitMain, FSplitMiddle, FSplitLog, FDevList->View()->horizontalHeader(),
                                      TDevListModel::colName, this);
    FLayoutMemory->Restore();
    FLayoutMemory->Watch();

    FMainLog = new TRichEditCtrl(FLogView->Pane(), QString());
    FMainLog->SetHeadFilter(DefHeadFilter);
    FMainLog->SetMsgFontSize(12);
    FCanMonitor->SetLog(FMainLog);
    FDevList->SetLog(FMainLog);
    // The transceivers' traffic and the session's results go to the log pane.
    FSession->SetTrafficPane(FLogView->Pane());
    connect(FSession, &TSession::logLine, this, &TfrmMain::OnSessionLog);
    connect(FSession, &TSession::logLine, this, [this](int AKind, const QString &AsText) {
        if (AKind == slOk || AKind == slWarn)
            FStatusBar->SetResult(AsText, AKind == slOk);
    });

    // Loading the search edits must not apply them.
    TSearchSettings *search = FToolBar->SearchSettings();
    if (IniSearch)
        search->LoadValues(IniSearch->SearchWord(), IniSearch->SearchPort());
    else
        search->LoadValues(gsDefSearchWord, giDefSearchPort);
    connect(search, &TSearchSettings::paramsEdited, this, &TfrmMain::ApplyUdpParams);
    connect(FDevList, &TDevListPanel::textCommitted, this, &TfrmMain::DebugSwitch);
    connect(FSendBox, &TSendBox::textCommitted, this, &TfrmMain::DebugSwitch);

    // The parameter grid reads, shows and saves through the command execution.
    FCmdExec->SetSession(FSession);
    FCmdExec->SetLog(FMainLog);
    FCmdExec->AttachSendBox(FSendBox->Edit(), FSendBox->SendButton(), nullptr);
    connect(FDevList, &TDevListPanel::readDeviceRequested, FCmdExec, &TCmdExec::QueryDevParams);
    connect(FDevList, &TDevListPanel::selectionChanged, FParamGrid, &TParamGrid::UpdateSelectedDevsRow);
    connect(FParamGrid, &TParamGrid::paramGroupCaptionChanged, FGrpMiddle, &QGroupBox::setTitle);
    connect(FSession, &TSession::canStatus, FCanMonitor, &TCanMonitor::HandleCanStatus);
    connect(FSession, &TSession::transceiverAboutToChange, this, [this] {
        FDevList->SetTrx(nullptr);
        FCanMonitor->SetTrx(nullptr);
    });
    connect(FSession, &TSession::transceiverChanged, this, &TfrmMain::OnTransceiverChanged);

    connect(FToolBar->ActUseUdp(), &QAction::triggered, this, [this] { SwitchTransport(true); });
    connect(FToolBar->ActUseUart(), &QAction::triggered, this, [this] { SwitchTransport(false); });
    connect(FToolBar->ActSearch(), &QAction::triggered, this, &TfrmMain::ActionSearchExecute);
    connect(FToolBar->ActSearchSettings(), &QAction::triggered, FToolBar, &TMainToolBar::PopupSearchSettings);
    connect(FToolBar->ActUiDebug(), &QAction::triggered, this, &TfrmMain::OpenUiDebug);
    BuildTools();
    SetUiMode(true);
    ShowShortcutsInToolTips();
    SetPanelTabOrder();
}

TfrmMain::~TfrmMain()
{
    // Once this destructor has run, the panels still emit while the base class takes them down
    // (a focus change commits the send box's text): nothing of theirs may reach this window.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    FLayoutMemory->SaveAll();
    // Shutdown: the log writer first, then the list, then the session with its transceiver.
    if (FInspector)
        delete FInspector.data();
    // The fleet windows (their runs, their log lines) go before the log and the session.
    delete FFleet;
    FFleet = nullptr;
    FCmdExec->SetLog(nullptr);
    delete FMainLog;
    FMainLog = nullptr;
    FCanMonitor->SetLog(nullptr);
    FDevList->SetLog(nullptr);
    FDevList->ClearDevs();
    FDevList->SetTrx(nullptr);
    FCanMonitor->SetTrx(nullptr);
    delete FSession;
    FSession = nullptr;
}

void TfrmMain::BuildPanels()
{
    using L = TMainLayout;
    FSplitMain = new TMainSplitter(this);
    FSplitMain->setObjectName(QStringLiteral("cxSplitterMain"));
    FSplitMain->setAccessibleName(QCoreApplication::translate("uMain", "主分隔条"));
    FSplitMain->setHandleWidth(L::ciSplitterWidth);
    FSplitMain->setChildrenCollapsible(false);

    FDevList = new TDevListPanel(FSplitMain);
    FDevList->setMinimumWidth(L::ciMinPanel);

    // Middle: the parameter area over the import and export groups.
    auto *middle = new QWidget(FSplitMain);
    middle->setObjectName(QStringLiteral("MiddleHost"));
    middle->setMinimumWidth(L::ciMinGridWidth); // the side panels give way first
    auto *middleBox = new QVBoxLayout(middle);
    middleBox->setContentsMargins(0, 0, 0, 0);
    FGrpMiddle = new QGroupBox(QCoreApplication::translate("uMain", "参数及操作区"), middle);
    FGrpMiddle->setObjectName(QStringLiteral("cxGroupBoxParams"));
    FGrpMiddle->setAccessibleName(QCoreApplication::translate("uMain", "参数及操作区"));
    middleBox->addWidget(FGrpMiddle, 1);
    FImportExport = new QVBoxLayout;
    FImportExport->setContentsMargins(0, 0, 0, 0);
    middleBox->addLayout(FImportExport);

    auto *groupBox = new QVBoxLayout(FGrpMiddle);
    groupBox->setContentsMargins(2, 4, 2, 2);
    FSplitMiddle = new QSplitter(Qt::Vertical, FGrpMiddle);
    FSplitMiddle->setObjectName(QStringLiteral("cxSplitter5"));
    FSplitMiddle->setAccessibleName(QCoreApplication::translate("uMain", "参数与状态分隔条"));
    FSplitMiddle->setHandleWidth(L::ciSplitterWidth);
    FSplitMiddle->setChildrenCollapsible(false);
    auto *gridHost = new QWidget(FSplitMiddle);
    gridHost->setObjectName(QStringLiteral("GridHost"));
    gridHost->setMinimumHeight(L::ciMinPanel);
    auto *gridLayout = new QVBoxLayout(gridHost);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    FCanMonitor = new TCanMonitor(FSplitMiddle);
    FSplitMiddle->setStretchFactor(0, 1);
    FSplitMiddle->setStretchFactor(1, 0);
    groupBox->addWidget(FSplitMiddle, 1);
    auto *middleBottom = new QVBoxLayout;
    middleBottom->setContentsMargins(0, 0, 0, 0);
    groupBox->addLayout(middleBottom);
    connect(FCanMonitor, &TCanMonitor::heightWanted, this, [this](int AiHeight) {
        const QList<int> sizes = FSplitMiddle->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        FSplitMiddle->setSizes({qMax(total - AiHeight, TMainLayout::ciMinPanel), AiHeight});
    });

    // Right: the log over the send box.
    auto *grpLog = new QGroupBox(QCoreApplication::translate("uMain", "日志"), FSplitMain);
    grpLog->setObjectName(QStringLiteral("cxGroupBoxLog"));
    grpLog->setAccessibleName(QCoreApplication::translate("uMain", "日志"));
    grpLog->setMinimumWidth(L::ciMinPanel);
    auto *logBox = new QVBoxLayout(grpLog);
    logBox->setContentsMargins(2, 4, 2, 2);
    FSplitLog = new QSplitter(Qt::Vertical, grpLog);
    FSplitLog->setObjectName(QStringLiteral("cxSplitterLog"));
    FSplitLog->setAccessibleName(QCoreApplication::translate("uMain", "日志分隔条"));
    FSplitLog->setChildrenCollapsible(false);
    FLogView = new TLogView(FSplitLog);
    FLogView->setMinimumHeight(L::ciMinPanel);
    FSendBox = new TSendBox(FSplitLog);
    FSplitLog->setStretchFactor(0, 1);
    FSplitLog->setStretchFactor(1, 0);
    logBox->addWidget(FSplitLog);

    FSplitMain->addWidget(FDevList);
    FSplitMain->addWidget(middle);
    FSplitMain->addWidget(grpLog);
    FSplitMain->setStretchFactor(0, 0);
    FSplitMain->setStretchFactor(1, 1);
    FSplitMain->setStretchFactor(2, 0);
    for (QSplitter *split : {static_cast<QSplitter *>(FSplitMain), FSplitMiddle, FSplitLog})
        for (int i = 0; i < split->count(); ++i)
            split->setCollapsible(i, false); // a collapse request is refused
    FSplitMain->ApplyPreferred();
    FSplitMiddle->setSizes({400, TCanMonitor::ciRowHeight});
    FSplitLog->setSizes({400, TSendBox::ciEditHeight + FSendBox->SendButton()->sizeHint().height()});
    setCentralWidget(FSplitMain);

    // The local address box is kept between runs but not shown.
    FCbLocalIp = new QComboBox(this);
    FCbLocalIp->setObjectName(QStringLiteral("cxComboBoxLocalIp"));
    FCbLocalIp->setAccessibleName(QCoreApplication::translate("uMain", "本机IP"));
    FCbLocalIp->setEditable(true);
    FCbLocalIp->setVisible(false);

    // The parameter grid with its management tool bar under it.
    FParamGrid = new TParamGrid;
    gridLayout->addWidget(FParamGrid);
    auto *mgrBar = new TMgrToolBar;
    middleBottom->addWidget(mgrBar);
    FCmdExec = new TCmdExec(FParamGrid, this);
    FCmdExec->SetMgrToolBar(mgrBar);
}

void TfrmMain::BuildTools()
{
    // Upgrade windows: "手动固件升级" and the device pop-up's "固件升级".
    auto *fwUp = new TFwUpWindows(this, FLogView->Pane(), this);
    connect(FToolBar->ActFwUp(), &QAction::triggered, fwUp, [fwUp] { fwUp->ActionFwUpExecute(); });
    connect(FDevList, &TDevListPanel::upgradeRequested, FSession,
            [this](TDevice *ADev) { FSession->RequestUpgrade(ADev); });
    connect(FSession, &TSession::upgradeRequested, fwUp, &TFwUpWindows::OpenForTarget);

    // "批量操作": backup, restore, compare, batch upgrade and range search of the ticked modules.
    FFleet = new TFleetActions(FSession, [fwUp] { return fwUp->GetFwUpSvr(); }, FMainLog, this);
    FToolBar->SetFleetMenu(FFleet->Menu());

    // Serial mode: the settings drop-down under the port switch and the three commands.
    auto *serialSettings = new TSerialSettings;
    auto *wa = new QWidgetAction(FToolBar->SerialMenu());
    wa->setDefaultWidget(serialSettings);
    FToolBar->SerialMenu()->addAction(wa);
    if (FSoftCfg)
        serialSettings->RegisterTexts(FSoftCfg);
    auto *serialMode = new TSerialMode(serialSettings, FToolBar->ActSerial(), FToolBar->ActEnterCfg(),
                                       FToolBar->ActReadParams(), FToolBar->ActLeaveCfg(), this);
    serialMode->SetSession(FSession);
    connect(serialMode, &TSerialMode::readParamsRequested, FCmdExec, &TCmdExec::QueryDevParams);
    connect(FToolBar->ActSerialSettings(), &QAction::triggered, this,
            [this, serialSettings] { FToolBar->PopupSerialMenu(serialSettings->ComboCommName()); });

    // Export and import under the middle group; import takes the group's place.
    auto *exportGroup = new TExportGroup(this);
    auto *importGroup = new TImportGroup(this);
    exportGroup->SetLogCtrl(FMainLog);
    importGroup->SetLogCtrl(FMainLog);
    // A finished export names its file and opens its folder on a click; failures say why.
    connect(exportGroup, &TExportGroup::fileSaved, this, [this](const QString &AsPath) {
        FStatusBar->SetResult(QCoreApplication::translate("uMain", "已导出到: %1").arg(QDir::toNativeSeparators(AsPath)),
                              true, QFileInfo(AsPath).absolutePath());
    });
    const auto failed = [this](const QString &AsWhy) { FStatusBar->SetResult(AsWhy, false); };
    connect(exportGroup, &TExportGroup::operationFailed, this, failed);
    connect(importGroup, &TImportGroup::operationFailed, this, failed);
    connect(importGroup, &TImportGroup::fileLoaded, this, [this](const QString &AsPath) {
        FStatusBar->SetResult(QCoreApplication::translate("uMain", "已载入: %1").arg(QDir::toNativeSeparators(AsPath)),
                              true, QFileInfo(AsPath).absolutePath());
    });
    connect(importGroup, &TImportGroup::imported, this, [this](int AiPackets, int AiDevices) {
        FStatusBar->SetResult(
                QCoreApplication::translate("uMain", "导入完成: %1 个数据包, %2 台设备").arg(AiPackets).arg(AiDevices),
                AiDevices > 0);
    });
    importGroup->SetSession(FSession);
    FImportExport->addWidget(importGroup, 1);
    FImportExport->addWidget(exportGroup);
    auto *exportImport =
            new TExportImport(exportGroup, importGroup, FGrpMiddle, FToolBar->ActExport(), FToolBar->ActImport(), this);
    exportImport->SetGrid(TExportImport::GridOf(FParamGrid));
    connect(FParamGrid, &TParamGrid::exportTicksChanged, exportImport, &TExportImport::ExportTextByGridRowSelect);
    connect(FDevList, &TDevListPanel::selectionChanged, importGroup, &TImportGroup::UpdateCaption);
}

void TfrmMain::SetPanelTabOrder()
{
    // Tab goes through the panels as they are read: tool bar, device list, parameter area
    // (grid, its commands, the status monitor, import and export), send box, log. Within a panel
    // the order it was built in stays. Hidden controls are skipped by Qt as the mode changes.
    const QList<QWidget *> panels = {FToolBar, FDevList, FParamGrid, FGrpMiddle->parentWidget(), FSendBox, FLogView};
    QList<QList<QWidget *>> byPanel(panels.size());
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus))
            continue;
        for (int i = 0; i < panels.size(); ++i)
            if (w == panels.at(i) || panels.at(i)->isAncestorOf(w)) {
                byPanel[i] << w;
                break;
            }
    }
    QWidget *prev = nullptr;
    for (const QList<QWidget *> &list : byPanel)
        for (QWidget *w : list) {
            if (prev)
                setTabOrder(prev, w);
            prev = w;
        }
}

void TfrmMain::ShowShortcutsInToolTips()
{
    // An action's key is named in its tool tip, "设置搜索参数 (Ctrl+F5)", unless it is already.
    for (QAction *a : findChildren<QAction *>()) {
        if (a->shortcut().isEmpty())
            continue;
        const QString key = a->shortcut().toString(QKeySequence::NativeText);
        if (!a->toolTip().contains(key))
            a->setToolTip(QStringLiteral("%1 (%2)").arg(a->toolTip(), key));
    }
}

void TfrmMain::SetCatalogue(TDataModuleSql *ACatalogue)
{
    FCmdExec->SetCatalogue(ACatalogue);
}

void TfrmMain::SetLogBounds(qint64 AiMaxLines, qint64 AiMaxBytes)
{
    FLogView->SetMaxLines(AiMaxLines);
    FLogView->SetMaxBytes(AiMaxBytes);
}

void TfrmMain::showEvent(QShowEvent *AEvent)
{
    QMainWindow::showEvent(AEvent);
    if (FbShownOnce)
        return;
    FbShownOnce = true;
    // The side panels get their widths once the window has its size; the middle takes the rest.
    FSplitMain->ApplyPreferred();
    SwitchTransport(true);
}

void TfrmMain::OnSessionLog(int AKind, const QString &AsText)
{
    if (!FMainLog)
        return;
    switch (AKind) {
    case slOk: FMainLog->AddOk(AsText); break;
    case slWarn: FMainLog->AddWarn(AsText); break;
    default: FMainLog->AddHint(AsText); break;
    }
}

void TfrmMain::SwitchTransport(bool AbUdp)
{
    // Refused while a command is under way (the transceiver logs why); the mode buttons show
    // the mode in use.
    if (!FSession->SwitchTransport(AbUdp ? tpNetwork : tpSerial))
        (FSession->Transport() == tpSerial ? FToolBar->ActUseUart() : FToolBar->ActUseUdp())->setChecked(true);
}

void TfrmMain::OnTransceiverChanged(TTrx *ATrx)
{
    const bool udp = FSession->Transport() != tpSerial;
    FCanMonitor->SetTrx(ATrx);
    FDevList->SetTrx(udp ? ATrx : nullptr);
    FCanMonitor->SetCanStatusVisible(udp);
    SetUiMode(udp);
    if (udp)
        FDevList->SetFwUpVisible(true);
    FDevList->ClearDevs();
    FParamGrid->ClearRows();
    if (udp && ATrx)
        ApplyUdpParams();
    (udp ? FToolBar->ActUseUdp() : FToolBar->ActUseUart())->setChecked(true);
}

void TfrmMain::SetUiMode(bool AbUdp)
{
    FToolBar->SetUiMode(AbUdp);
    FToolBar->ActFleet()->setVisible(AbUdp);
    if (FFleet)
        FFleet->SetUdpMode(AbUdp);
    FDevList->setVisible(AbUdp);
}

void TfrmMain::ApplyUdpParams()
{
    TSearchSettings *search = FToolBar->SearchSettings();
    TrUdpTrxParam param;
    param._sSearchWord = search->SearchWord();
    param._iSearchPort = search->Port(); // a refused port text leaves the port in use
    if (IniSearch) {
        IniSearch->SetSearchWord(param._sSearchWord);
        IniSearch->SetSearchPort(param._iSearchPort);
        param._iMaxDevices = IniSearch->SearchMaxDevices();
    }
    FSession->SetUdpParams(param);
}

void TfrmMain::ActionSearchExecute()
{
    if (!FSession->Trx())
        return;
    TSearchSettings *search = FToolBar->SearchSettings();
    if (!search->PortAccepted()) {
        if (FMainLog)
            FMainLog->AddWarn(QCoreApplication::translate("uMain", "搜索被拒绝: %1").arg(search->PortRefusalText()));
        return;
    }
    QPointer<TfrmMain> self(this);
    QAction *action = FToolBar->ActSearch();
    action->setEnabled(false);
    FDevList->ClearDevs();
    try {
        FSession->Search(TMainLayout::ciSearchWaitMs);
    } catch (const std::exception &e) {
        if (self && FMainLog)
            FMainLog->AddWarn(
                    QCoreApplication::translate("uMain", "搜索设备出错: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        if (self && FMainLog)
            FMainLog->AddWarn(QCoreApplication::translate("uMain", "搜索设备出错"));
    }
    if (!self)
        return;
    action->setEnabled(true);
    const TDevices *devs = FSession->Devices();
    FStatusBar->SetResult(
            QCoreApplication::translate("uMain", "搜索完成: 找到 %1 台设备").arg(devs ? devs->Count() : 0), true);
}

void TfrmMain::DebugSwitch(const QString &AsText)
{
    if (AsText == QLatin1String("trace=go")) {
        gbDebug = true;
        FToolBar->ActUiDebug()->setVisible(true);
    } else if (AsText == QLatin1String("trace=end")) {
        gbDebug = false;
        FToolBar->ActUiDebug()->setVisible(false);
    }
}

void TfrmMain::OpenUiDebug()
{
    if (!FInspector)
        FInspector = new TUiDebugInspector(this);
    FInspector->Refresh();
    FInspector->show();
    FInspector->raise();
}
