#include "uMain.h"

#include <QCoreApplication>

#include "support/uHostUtils.h"
#include "support/uIniSearch.h"
#include "support/uPublic.h"
#include "support/uRichEditCtrl.h"
#include "trx/uUartTrx.h"
#include "trx/uUdpTrx.h"
#include "uAppInfo.h"
#include "uCanMonitor.h"
#include "uCmdExec.h"
#include "uDevListPanel.h"
#include "uMgrToolBar.h"
#include "uParamGrid.h"
#include "uLogView.h"
#include "uMainTools.h"
#include "uSearchSettings.h"
#include "uSendBox.h"
#include "uSoftCfg.h"
#include "uUiDebug.h"
#include "uUiImages.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <exception>

TfrmMain::TfrmMain(TSoftCfg *ASoftCfg, QWidget *AParent) : QMainWindow(AParent), FSoftCfg(ASoftCfg)
{
    setObjectName(QStringLiteral("frmMain"));
    BuildToolBar();
    BuildPanels();
    statusBar()->setObjectName(QStringLiteral("dxStatusBar1"));

    // The stored texts were read before the window existed; its own box takes its text now.
    if (FSoftCfg)
        FSoftCfg->Register(QStringLiteral("LocalIp"), FCbLocalIp);

    setWindowTitle(AppCaption());
    setWindowState(Qt::WindowMaximized);

    FMainLog = new TRichEditCtrl(FLogView->Pane(), QString());
    FMainLog->SetHeadFilter(DefHeadFilter);
    FMainLog->SetMsgFontSize(12);
    FCanMonitor->SetLog(FMainLog);
    FDevList->SetLog(FMainLog);

    // Loading the search edits must not apply them.
    if (IniSearch)
        FSearchSettings->LoadValues(IniSearch->SearchWord(), IniSearch->SearchPort());
    else
        FSearchSettings->LoadValues(gsDefSearchWord, giDefSearchPort);
    connect(FSearchSettings, &TSearchSettings::paramsEdited, this, &TfrmMain::ApplyUdpParams);

    connect(FDevList, &TDevListPanel::textCommitted, this, &TfrmMain::DebugSwitch);
    connect(FSendBox, &TSendBox::textCommitted, this, &TfrmMain::DebugSwitch);

    // The parameter grid with its management tool bar; reads, results, saves and free-text
    // sends go through the command execution.
    FParamGrid = new TParamGrid;
    FGridLayout->addWidget(FParamGrid);
    FMgrBar = new TMgrToolBar;
    FMiddleBottom->addWidget(FMgrBar);
    FCmdExec = new TCmdExec(FParamGrid, this);
    FCmdExec->SetLog(FMainLog);
    FCmdExec->SetMgrToolBar(FMgrBar);
    FCmdExec->AttachSendBox(FSendBox->Edit(), FSendBox->SendButton(), nullptr);
    connect(this, &TfrmMain::transceiverChanged, FCmdExec, &TCmdExec::SetTrx);
    connect(this, &TfrmMain::gridClearRequested, FParamGrid, &TParamGrid::ClearRows);
    connect(FDevList, &TDevListPanel::readDeviceRequested, FCmdExec, &TCmdExec::QueryDevParams);
    connect(FDevList, &TDevListPanel::selectionChanged, FParamGrid, &TParamGrid::UpdateSelectedDevsRow);
    connect(FParamGrid, &TParamGrid::paramGroupCaptionChanged, FGrpMiddle, &QGroupBox::setTitle);
    FTools = new TMainTools(this);
    FTools->ConnectGrid(FParamGrid, FCmdExec);
    SetUiMode(true);
    ShowShortcutsInToolTips();
    SetPanelTabOrder();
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
    FCatalogue = ACatalogue;
    FCmdExec->SetCatalogue(ACatalogue);
}

TfrmMain::~TfrmMain()
{
    // Once this destructor has run, the panels still emit while the base class takes them down
    // (a focus change commits the send box's text): nothing of theirs may reach this window.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    // Shutdown: the log writer first, then the list, then the transceiver.
    if (FInspector)
        delete FInspector.data();
    FCmdExec->SetLog(nullptr);
    FCmdExec->SetTrx(nullptr);
    delete FMainLog;
    FMainLog = nullptr;
    FCanMonitor->SetLog(nullptr);
    FDevList->SetLog(nullptr);
    FDevList->ClearDevs();
    DropTrx();
}

void TfrmMain::BuildToolBar()
{
    FToolBar = addToolBar(QCoreApplication::translate("uMain", "工具栏"));
    FToolBar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    FToolBar->setAccessibleName(QCoreApplication::translate("uMain", "工具栏"));
    FToolBar->setIconSize(QSize(32, 32));
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    FToolBar->setMovable(false);

    auto make = [this](const char *AsText, const char *AsIcon, const char *AsName) {
        auto *a = new QAction(TUiImages::Tool(QString::fromLatin1(AsIcon)),
                              QCoreApplication::translate("uMain", AsText), this);
        a->setObjectName(QString::fromLatin1(AsName));
        FToolBar->addAction(a);
        return a;
    };
    FActUseUdp = make(QT_TRANSLATE_NOOP("uMain", "通过网络操作"), "udp", "ActionUseUdp");
    FActUseUart = make(QT_TRANSLATE_NOOP("uMain", "通过串口操作"), "uart", "ActionUseUart");
    FModeGroup = new QActionGroup(this);
    for (QAction *a : {FActUseUdp, FActUseUart}) {
        a->setCheckable(true);
        FModeGroup->addAction(a);
    }
    FActUseUdp->setChecked(true);
    FActSearch = make(QT_TRANSLATE_NOOP("uMain", "刷新设备列表"), "search", "ActionSearch");
    FActSearch->setShortcut(QKeySequence(Qt::Key_F5));
    FActSerial = make(QT_TRANSLATE_NOOP("uMain", "打开串口"), "serial", "ActionUartOpen");
    FActEnCfg = make(QT_TRANSLATE_NOOP("uMain", "进入配置状态"), "encfg", "ActionEnCfg");
    FActQuery = make(QT_TRANSLATE_NOOP("uMain", "读取参数"), "query", "ActionUartQuery");
    FActEntm = make(QT_TRANSLATE_NOOP("uMain", "退出配置状态"), "entm", "ActionEntm");
    FActFwUp = make(QT_TRANSLATE_NOOP("uMain", "手动固件升级"), "fwup", "ActionFwUp");
    FActUiDebug = make("UI debug", "debug", "dxBarLargeButtonUiDebug");
    FActExport = make(QT_TRANSLATE_NOOP("uMain", "导出"), "export", "ActionExport");
    FActImport = make(QT_TRANSLATE_NOOP("uMain", "导入"), "import", "ActionImport");
    // Press-and-stay pair: at most one of them is down.
    FPortGroup = new QActionGroup(this);
    FPortGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction *a : {FActExport, FActImport}) {
        a->setCheckable(true);
        FPortGroup->addAction(a);
    }

    // The search settings drop down under "刷新设备列表".
    FSearchMenu = new QMenu(this);
    FSearchMenu->setObjectName(QStringLiteral("dxBarPopupMenuSearch"));
    FSearchSettings = new TSearchSettings(FSearchMenu);
    auto *wa = new QWidgetAction(FSearchMenu);
    wa->setDefaultWidget(FSearchSettings);
    FSearchMenu->addAction(wa);
    SearchButton()->setMenu(FSearchMenu);
    SearchButton()->setPopupMode(QToolButton::MenuButtonPopup);
    // A keyboard path to the drop-down: assistive technology cannot open it.
    FActSearchSettings = new QAction(QCoreApplication::translate("uMain", "设置搜索参数"), this);
    FActSearchSettings->setObjectName(QStringLiteral("ActionSearchSettings"));
    FActSearchSettings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F5));
    addAction(FActSearchSettings);
    connect(FActSearchSettings, &QAction::triggered, this, &TfrmMain::ShowSearchSettings);
    FActSearch->setToolTip(QCoreApplication::translate("uMain", "刷新设备列表 (F5)；设置搜索参数 (Ctrl+F5)"));

    FSerialMenu = new QMenu(this);
    FSerialMenu->setObjectName(QStringLiteral("dxBarPopupMenuSerial"));
    SerialButton()->setMenu(FSerialMenu);
    SerialButton()->setPopupMode(QToolButton::MenuButtonPopup);

    for (QAction *a : FToolBar->actions())
        if (QWidget *w = FToolBar->widgetForAction(a)) {
            w->setAccessibleName(a->text());
            w->setFocusPolicy(Qt::TabFocus); // tool bars leave their buttons out of the Tab chain
        }

    connect(FActUseUdp, &QAction::triggered, this, &TfrmMain::ActionUseUdpExecute);
    connect(FActUseUart, &QAction::triggered, this, &TfrmMain::ActionUseUartExecute);
    connect(FActSearch, &QAction::triggered, this, &TfrmMain::ActionSearchExecute);
    connect(FActUiDebug, &QAction::triggered, this, &TfrmMain::OpenUiDebug);
}

void TfrmMain::BuildPanels()
{
    FSplitMain = new QSplitter(Qt::Horizontal, this);
    FSplitMain->setObjectName(QStringLiteral("cxSplitterMain"));
    FSplitMain->setAccessibleName(QCoreApplication::translate("uMain", "主分隔条"));
    FSplitMain->setHandleWidth(ciSplitterWidth);
    FSplitMain->setChildrenCollapsible(false);

    FDevList = new TDevListPanel(FSplitMain);
    FDevList->setMinimumWidth(ciMinPanel);

    // Middle: the parameter area over the import and export groups.
    auto *middle = new QWidget(FSplitMain);
    middle->setObjectName(QStringLiteral("MiddleHost"));
    middle->setMinimumWidth(ciMinPanel);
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
    FSplitMiddle->setHandleWidth(ciSplitterWidth);
    FSplitMiddle->setChildrenCollapsible(false);
    auto *gridHost = new QWidget(FSplitMiddle);
    gridHost->setObjectName(QStringLiteral("GridHost"));
    gridHost->setMinimumHeight(ciMinPanel);
    FGridLayout = new QVBoxLayout(gridHost);
    FGridLayout->setContentsMargins(0, 0, 0, 0);
    FCanMonitor = new TCanMonitor(FSplitMiddle);
    FSplitMiddle->setStretchFactor(0, 1);
    FSplitMiddle->setStretchFactor(1, 0);
    groupBox->addWidget(FSplitMiddle, 1);
    FMiddleBottom = new QVBoxLayout;
    FMiddleBottom->setContentsMargins(0, 0, 0, 0);
    groupBox->addLayout(FMiddleBottom);
    connect(FCanMonitor, &TCanMonitor::heightWanted, this, [this](int AiHeight) {
        const QList<int> sizes = FSplitMiddle->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        FSplitMiddle->setSizes({qMax(total - AiHeight, ciMinPanel), AiHeight});
    });

    // Right: the log over the send box.
    FGrpLog = new QGroupBox(QCoreApplication::translate("uMain", "日志"), FSplitMain);
    FGrpLog->setObjectName(QStringLiteral("cxGroupBoxLog"));
    FGrpLog->setAccessibleName(QCoreApplication::translate("uMain", "日志"));
    FGrpLog->setMinimumWidth(ciMinPanel);
    auto *logBox = new QVBoxLayout(FGrpLog);
    logBox->setContentsMargins(2, 4, 2, 2);
    FSplitLog = new QSplitter(Qt::Vertical, FGrpLog);
    FSplitLog->setObjectName(QStringLiteral("cxSplitterLog"));
    FSplitLog->setAccessibleName(QCoreApplication::translate("uMain", "日志分隔条"));
    FSplitLog->setChildrenCollapsible(false);
    FLogView = new TLogView(FSplitLog);
    FLogView->setMinimumHeight(ciMinPanel);
    FSendBox = new TSendBox(FSplitLog);
    FSplitLog->setStretchFactor(0, 1);
    FSplitLog->setStretchFactor(1, 0);
    logBox->addWidget(FSplitLog);

    FSplitMain->addWidget(FDevList);
    FSplitMain->addWidget(middle);
    FSplitMain->addWidget(FGrpLog);
    FSplitMain->setStretchFactor(0, 0);
    FSplitMain->setStretchFactor(1, 1);
    FSplitMain->setStretchFactor(2, 0);
    for (QSplitter *split : {FSplitMain, FSplitMiddle, FSplitLog})
        for (int i = 0; i < split->count(); ++i)
            split->setCollapsible(i, false); // a collapse request is refused
    FSplitMain->setSizes({ciDevsWidth, 600, ciLogWidth});
    FSplitMiddle->setSizes({400, TCanMonitor::ciRowHeight});
    FSplitLog->setSizes({400, TSendBox::ciEditHeight + FSendBox->SendButton()->sizeHint().height()});
    setCentralWidget(FSplitMain);

    // The local address box is kept between runs but not shown.
    FCbLocalIp = new QComboBox(this);
    FCbLocalIp->setObjectName(QStringLiteral("cxComboBoxLocalIp"));
    FCbLocalIp->setAccessibleName(QCoreApplication::translate("uMain", "本机IP"));
    FCbLocalIp->setEditable(true);
    FCbLocalIp->setVisible(false);
}

QToolButton *TfrmMain::SearchButton() const
{
    return qobject_cast<QToolButton *>(FToolBar->widgetForAction(FActSearch));
}

QToolButton *TfrmMain::SerialButton() const
{
    return qobject_cast<QToolButton *>(FToolBar->widgetForAction(FActSerial));
}

ISend *TfrmMain::Trx() const
{
    return FTrx.data();
}

TLogPane *TfrmMain::MainLogPane() const
{
    return FLogView->Pane();
}

void TfrmMain::showEvent(QShowEvent *AEvent)
{
    QMainWindow::showEvent(AEvent);
    if (FbShownOnce)
        return;
    FbShownOnce = true;
    // The side panels get their widths once the window has its size; the middle takes the rest.
    const int total = FSplitMain->width() - 2 * ciSplitterWidth;
    FSplitMain->setSizes({ciDevsWidth, qMax(total - ciDevsWidth - ciLogWidth, ciMinPanel), ciLogWidth});
    ActionUseUdpExecute();
}

void TfrmMain::ShowSearchSettings()
{
    if (!FActSearch->isVisible())
        return;
    QToolButton *button = SearchButton();
    FSearchMenu->popup(button->mapToGlobal(QPoint(0, button->height())));
    FSearchSettings->SearchWordEdit()->setFocus(Qt::ShortcutFocusReason);
}

void TfrmMain::DropTrx()
{
    if (!FTrx)
        return;
    TTrx *old = FTrx;
    disconnect(old, nullptr, this, nullptr);
    FDevList->SetTrx(nullptr);
    FCanMonitor->SetTrx(nullptr);
    FTrx = nullptr;
    old->SetIsActive(false);
    // A switch is refused while the transceiver is busy (SwitchTransport), so this runs in the
    // middle of a batch only when the window itself goes: the transceiver, a child of the
    // window, then goes with it.
    if (old->GetIsBusy())
        old->deleteLater();
    else
        delete old;
    if (FTrxLog)
        FTrxLog->deleteLater();
}

void TfrmMain::SwitchTransport(bool AbUdp)
{
    // A wait inside a batch runs the window's events: a switch there would free the
    // transceiver that is sending. It is refused (the transceiver logs why); the mode
    // buttons show the mode in use.
    if (FTrx && FTrx->RefusedWhileBusy(QCoreApplication::translate("uMain", "切换通信方式"))) {
        (FbUdp ? FActUseUdp : FActUseUart)->setChecked(true);
        return;
    }
    DropTrx();
    FbUdp = AbUdp;
    TTrx *trx = AbUdp ? static_cast<TTrx *>(new TUdpTrx(this)) : static_cast<TTrx *>(new TUartTrx(this));
    trx->setObjectName(AbUdp ? QStringLiteral("UdpTrx") : QStringLiteral("UartTrx"));
    FTrx = trx;
    FTrxLog = trx->CreatLogCtrl(FLogView->Pane());
    FCanMonitor->SetTrx(trx);
    if (AbUdp) {
        FDevList->SetTrx(trx);
        connect(trx, &TTrx::canStatus, FCanMonitor, &TCanMonitor::HandleCanStatus);
    }
    FCanMonitor->SetCanStatusVisible(AbUdp);
    SetUiMode(AbUdp);
    if (AbUdp)
        FDevList->SetFwUpVisible(true);
    ClearDevsAndGrid();
    if (AbUdp)
        ApplyUdpParams();
    (AbUdp ? FActUseUdp : FActUseUart)->setChecked(true);
    Q_EMIT transceiverChanged(trx);
}

void TfrmMain::ActionUseUdpExecute()
{
    SwitchTransport(true);
}

void TfrmMain::ActionUseUartExecute()
{
    SwitchTransport(false);
}

void TfrmMain::SetUiMode(bool AbUdp)
{
    FActFwUp->setVisible(AbUdp);
    FDevList->setVisible(AbUdp);
    FActSearch->setVisible(AbUdp);
    for (QAction *a : {FActSerial, FActQuery, FActEnCfg, FActEntm})
        a->setVisible(!AbUdp);
    FActUiDebug->setVisible(false);
}

void TfrmMain::ClearDevsAndGrid()
{
    FDevList->ClearDevs();
    Q_EMIT gridClearRequested();
}

void TfrmMain::ApplyUdpParams()
{
    TrUdpTrxParam param;
    param._sSearchWord = FSearchSettings->SearchWord();
    param._iSearchPort = FSearchSettings->Port(); // a refused port text leaves the port in use
    if (IniSearch) {
        IniSearch->SetSearchWord(param._sSearchWord);
        IniSearch->SetSearchPort(param._iSearchPort);
        param._iMaxDevices = IniSearch->SearchMaxDevices();
    }
    if (FTrx)
        FTrx->SetTrxParam(param);
}

void TfrmMain::ActionSearchExecute()
{
    if (!FTrx)
        return;
    if (!FSearchSettings->PortAccepted()) {
        if (FMainLog)
            FMainLog->AddWarn(QCoreApplication::translate("uMain", "搜索被拒绝: %1").arg(FSearchSettings->PortRefusalText()));
        return;
    }
    QPointer<TfrmMain> self(this);
    FActSearch->setEnabled(false);
    FDevList->ClearDevs();
    try {
        FTrx->Search();
        DelayPumping(ciSearchWaitMs);
    } catch (const std::exception &e) {
        if (self && FMainLog)
            FMainLog->AddWarn(
                    QCoreApplication::translate("uMain", "搜索设备出错: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        if (self && FMainLog)
            FMainLog->AddWarn(QCoreApplication::translate("uMain", "搜索设备出错"));
    }
    if (self)
        FActSearch->setEnabled(true);
}

void TfrmMain::DebugSwitch(const QString &AsText)
{
    if (AsText == QLatin1String("trace=go")) {
        gbDebug = true;
        FActUiDebug->setVisible(true);
    } else if (AsText == QLatin1String("trace=end")) {
        gbDebug = false;
        FActUiDebug->setVisible(false);
    }
}

void TfrmMain::OpenUiDebug()
{
    if (!FInspector) {
        FInspector = new TUiDebugInspector(this);
    }
    FInspector->Refresh();
    FInspector->show();
    FInspector->raise();
}
