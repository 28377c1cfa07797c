// The main window's frame: tool bar, panels and splitters, mode visibility, the transport
// switch (a fresh transceiver every press), the search settings, the debug switch, accessible
// names, how the panels share a narrow window, the layout remembered for the user, and the
// status bar.
#include "MainParts.h"
#include "PtyPair.h"
#include "model/uDevice.h"
#include "support/uIniSearch.h"
#include "support/uIniSettings.h"
#include "support/uPublic.h"
#include "trx/uUartTrx.h"
#include "trx/uUdpTrx.h"
#include "ui/app/uAppInfo.h"
#include "ui/app/uDropDownCombo.h"
#include "ui/app/uUserSettings.h"
#include "ui/debug/uUiDebug.h"
#include "ui/devices/uCanMonitor.h"
#include "ui/devices/uDevListModel.h"
#include "ui/devices/uDevListPanel.h"
#include "ui/devices/uDevPopup.h"
#include "ui/devices/uReachProbe.h"
#include "ui/devices/uSearchSettings.h"
#include "ui/frame/uLogView.h"
#include "ui/fleet/uRangeSearchDlg.h"
#include "ui/frame/uMain.h"
#include "ui/frame/uLayoutMemory.h"
#include "ui/frame/uMainLayout.h"
#include "ui/frame/uMainSplitter.h"
#include "ui/frame/uMainStatusBar.h"
#include "ui/frame/uSendBox.h"
#include "ui/serial/uSerialMode.h"
#include "ui/serial/uSerialSettings.h"

#include "Screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QGroupBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QSplitterHandle>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void captionAndPanels();
    void toolBar();
    void modeVisibility();
    void switchBuildsFreshTransceiver();
    void canMonitorAcrossSwitches();
    void switchDuringWaitRefused_data();
    void switchDuringWaitRefused();
    void searchParams_data();
    void searchParams();
    void debugSwitch_data();
    void debugSwitch();
    void uiDebugInspector();
    void uiDebugInspectorOutlivesWidgets();
    void everyControlNamed();
    void fleetMenu();
    void devPopupBesideItsRow();
    void sideSplitterSizes_data();
    void sideSplitterSizes();
    void narrowWindowGivesTheGridTheRoom();
    void firstNormalSizeFitsTheScreen();
    void layoutRemembered();
    void statusBar();

private:
    bool MainLogHas(const QString &AsText);
    void AddDevice(const QString &AsIp);

    QTemporaryDir FDir;
    TfrmMain *FWin = nullptr;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(FDir.isValid());
    QFile cfg(FDir.filePath(QStringLiteral("Cfg.ini")));
    QVERIFY(cfg.open(QIODevice::WriteOnly));
    cfg.write("[Search]\r\nWord=MYWORD\r\nPort=40001\r\n");
    cfg.close();
    IniCreateAndLoad(cfg.fileName());
}

void TestMainWindow::cleanupTestCase()
{
    IniSaveAndFree(FDir.filePath(QStringLiteral("Cfg.ini")));
}

void TestMainWindow::init()
{
    // Every case starts as a user who never opened the workbench.
    TUserSettings::Store().clear();
    TUserSettings::Sync();
    IniSearch->SetSearchWord(QStringLiteral("MYWORD"));
    IniSearch->SetSearchPort(40001);
    FWin = new TfrmMain;
    FWin->resize(1400, 900);
    FWin->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWin));
}

void TestMainWindow::cleanup()
{
    delete FWin;
    FWin = nullptr;
    gbDebug = false;
}

bool TestMainWindow::MainLogHas(const QString &AsText)
{
    Parts(FWin).MainLogPane()->Flush();
    return Parts(FWin).LogView()->toPlainText().contains(AsText);
}

void TestMainWindow::AddDevice(const QString &AsIp)
{
    TrSocketBinding b;
    b.sPeerIP = AsIp;
    b.iPeerPort = 48899;
    b.iIndex = 0;
    Parts(FWin).TrxObject()->PerformParseSearch(AsIp + QStringLiteral(",0256C6000001,M,V1\r\n"), b);
    Parts(FWin).DevList()->Model()->Flush();
}

void TestMainWindow::captionAndPanels()
{
    QCOMPARE(FWin->windowTitle(), AppCaption());
    QVERIFY(QRegularExpression(QStringLiteral("^Olma-Vireo V\\d+\\.\\d+\\.\\d+ \\(Beta\\)$")).match(FWin->windowTitle()).hasMatch());
    QVERIFY(FWin->windowState() & Qt::WindowMaximized);
    QCOMPARE(Parts(FWin).DevList()->title(), QStringLiteral("设备列表"));
    QCOMPARE(Parts(FWin).MiddleGroup()->title(), QStringLiteral("参数及操作区"));
    QSplitter *main = Parts(FWin).MainSplitter();
    QCOMPARE(main->count(), 3);
    QCOMPARE(main->handleWidth(), 5);
    {
        // On a screen wide enough the side panels have their widths, and keep them when the
        // window grows (this offscreen screen is narrower: a window of its own, not maximised).
        TfrmMain wide;
        wide.setWindowState(Qt::WindowNoState);
        wide.resize(1600, 900);
        wide.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wide));
        QCOMPARE(Parts(wide).MainSplitter()->sizes().at(0), TMainLayout::ciDevsWidth);
        QCOMPARE(Parts(wide).MainSplitter()->sizes().at(2), TMainLayout::ciLogWidth);
        wide.resize(1800, 900);
        QTRY_COMPARE(Parts(wide).MainSplitter()->widget(1)->width(), 1800 - 408 - 440 - 10);
        QCOMPARE(Parts(wide).MainSplitter()->sizes().at(0), TMainLayout::ciDevsWidth);
    }
    // The side panels refuse to collapse and keep 80 px.
    for (int i : {0, 2}) {
        QVERIFY(!main->isCollapsible(i));
        QCOMPARE(main->widget(i)->minimumWidth(), 80);
    }
    main->setSizes({0, 2000, 0});
    QVERIFY(main->sizes().at(0) >= 80 && main->sizes().at(2) >= 80);
    // The send box: 16 pt, its two buttons.
    QCOMPARE(Parts(FWin).SendBox()->Edit()->font().pointSize(), 16);
    QCOMPARE(Parts(FWin).SendBox()->SendButton()->text(), QStringLiteral("发送(Ctrl+Enter)"));
    QCOMPARE(Parts(FWin).SendBox()->ClearButton()->text(), QStringLiteral("清空"));
    Parts(FWin).SendBox()->Edit()->setPlainText(QStringLiteral("AT+VER"));
    QTest::mouseClick(Parts(FWin).SendBox()->ClearButton(), Qt::LeftButton);
    QCOMPARE(Parts(FWin).SendBox()->Edit()->toPlainText(), QString());
    // The main log writer writes into the log pane.
    QCOMPARE(Parts(FWin).MainLog()->MsgFontSize(), 12);
    QVERIFY(Parts(FWin).MainLog()->HeadFilter() == DefHeadFilter);
    QCOMPARE(Parts(FWin).MainLogPane(), Parts(FWin).LogView()->Pane());
}

void TestMainWindow::toolBar()
{
    QStringList texts;
    for (QAction *a : Parts(FWin).MainToolBar()->actions())
        texts << a->text();
    QCOMPARE(texts, (QStringList{"通过网络操作", "通过串口操作", "刷新设备列表", "打开串口", "进入配置状态", "读取参数",
                                 "退出配置状态", "手动固件升级", "批量操作", "UI debug", "导出", "导入"}));
    QVERIFY(Parts(FWin).ActionUseUdp()->isChecked());
    QVERIFY(!Parts(FWin).ActionUseUart()->isChecked());
    QCOMPARE(Parts(FWin).SearchButton()->popupMode(), QToolButton::MenuButtonPopup);
    QCOMPARE(Parts(FWin).SerialButton()->popupMode(), QToolButton::MenuButtonPopup);
    QVERIFY(Parts(FWin).SerialMenu());
    QCOMPARE(Parts(FWin).MainToolBar()->iconSize(), QSize(32, 32));
    // The press-and-stay pair: at most one down, both may be up. Export needs a grid with rows.
    TrExportGrid grid;
    grid.RowCount = [] { return 2; };
    Parts(FWin).Tools()->SetExportGrid(grid);
    Parts(FWin).ActionExport()->trigger();
    QVERIFY(Parts(FWin).ActionExport()->isChecked());
    Parts(FWin).ActionImport()->trigger();
    QVERIFY(Parts(FWin).ActionImport()->isChecked() && !Parts(FWin).ActionExport()->isChecked());
    Parts(FWin).ActionImport()->trigger();
    QVERIFY(!Parts(FWin).ActionImport()->isChecked() && !Parts(FWin).ActionExport()->isChecked());
}

void TestMainWindow::modeVisibility()
{
    struct TrCase
    {
        QAction *action;
        bool bUdp;
    };
    auto check = [this](bool AbUdp) {
        QCOMPARE(Parts(FWin).IsUdpMode(), AbUdp);
        QCOMPARE(Parts(FWin).DevList()->isVisible(), AbUdp);
        QCOMPARE(Parts(FWin).CanMonitor()->isVisible(), AbUdp);
        QCOMPARE(Parts(FWin).ActionSearch()->isVisible(), AbUdp);
        QCOMPARE(Parts(FWin).ActionFwUp()->isVisible(), AbUdp);
        for (QAction *a : {Parts(FWin).ActionSerialSwitch(), Parts(FWin).ActionEnterCfg(),
                           Parts(FWin).ActionReadParams(), Parts(FWin).ActionLeaveCfg()})
            QCOMPARE(a->isVisible(), !AbUdp);
        for (QAction *a : {Parts(FWin).ActionUseUdp(), Parts(FWin).ActionUseUart(), Parts(FWin).ActionExport(),
                           Parts(FWin).ActionImport()})
            QVERIFY(a->isVisible());
        QVERIFY(!Parts(FWin).ActionUiDebug()->isVisible());
        QCOMPARE(Parts(FWin).ActionUseUdp()->isChecked(), AbUdp);
        QCOMPARE(Parts(FWin).ActionUseUart()->isChecked(), !AbUdp);
    };
    check(true);
    QVERIFY(qobject_cast<TUdpTrx *>(Parts(FWin).TrxObject()));
    Parts(FWin).ActionUseUart()->trigger();
    check(false);
    QVERIFY(dynamic_cast<TUartTrx *>(Parts(FWin).TrxObject()));
    Parts(FWin).ActionUseUdp()->trigger();
    check(true);
}

void TestMainWindow::switchBuildsFreshTransceiver()
{
    QSignalSpy changed(Parts(FWin).Session(), &TSession::transceiverChanged);
    QSignalSpy gridCleared(Parts(FWin).ParamGrid()->Model(), &QAbstractItemModel::modelReset);
    for (QAction *press : {Parts(FWin).ActionUseUdp(), Parts(FWin).ActionUseUart(), Parts(FWin).ActionUseUart(),
                           Parts(FWin).ActionUseUdp()}) {
        if (Parts(FWin).IsUdpMode())
            AddDevice(QStringLiteral("198.18.1.2"));
        QPointer<TTrx> old = Parts(FWin).TrxObject();
        QVERIFY(old);
        changed.clear();
        gridCleared.clear();
        press->trigger(); // also when that mode is active already
        QVERIFY(!old); // the old one is gone
        QVERIFY(Parts(FWin).TrxObject());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).value<TTrx *>(), Parts(FWin).TrxObject());
        QCOMPARE(Parts(FWin).Trx(), static_cast<ISend *>(Parts(FWin).TrxObject()));
        QCOMPARE(gridCleared.size(), 1);
        QCOMPARE(Parts(FWin).DevList()->Model()->rowCount(), 0);
    }
    // The new network transceiver feeds the list and has the search settings.
    AddDevice(QStringLiteral("198.18.1.3"));
    QCOMPARE(Parts(FWin).DevList()->Model()->rowCount(), 1);
    auto *udp = qobject_cast<TUdpTrx *>(Parts(FWin).TrxObject());
    QCOMPARE(udp->sSearchWord(), QStringLiteral("MYWORD"));
    QCOMPARE(udp->iSearchPort(), quint16(40001));
}

void TestMainWindow::canMonitorAcrossSwitches()
{
    AddDevice(QStringLiteral("198.18.1.2"));
    TDevice *dev = Parts(FWin).DevList()->DevOfRow(0);
    Parts(FWin).Trx()->SetCurrentDev(dev);
    QVERIFY(Parts(FWin).CanMonitor()->ResetTimer().isActive());
    // Reports reach the monitor through the transceiver's signal.
    Q_EMIT Parts(FWin).TrxObject()->canStatus(dev, 0x10, 1);
    QCOMPARE(TCanMonitor::RowText(Parts(FWin).CanMonitor()->Row(0x10)), QStringLiteral("已连接"));
    Parts(FWin).ActionUseUart()->trigger();
    QVERIFY(!Parts(FWin).CanMonitor()->isVisible());
    QVERIFY(!Parts(FWin).CanMonitor()->ResetTimer().isActive());
    Parts(FWin).ActionUseUdp()->trigger();
    QVERIFY(Parts(FWin).CanMonitor()->isVisible());
    QVERIFY(Parts(FWin).CanMonitor()->ResetTimer().isActive());
    QCOMPARE(TCanMonitor::RowText(Parts(FWin).CanMonitor()->Row(0x10)), QStringLiteral("已连接"));
}

void TestMainWindow::switchDuringWaitRefused_data()
{
    QTest::addColumn<bool>("serial");
    // A text sent over the serial port waits for the module after each send; a batch over the
    // network pauses after each packet. Both run the window's events while the transceiver
    // is in the middle of its work.
    QTest::newRow("serial send") << true;
    QTest::newRow("network batch") << false;
}

void TestMainWindow::switchDuringWaitRefused()
{
    QFETCH(bool, serial);
    TPtyPair pty; // the serial row's module; the network row needs none
    if (serial && !pty.IsValid())
        QSKIP(qPrintable("no pseudo-terminal: " + pty.ErrorText()));
    FWin->activateWindow();
    if (serial) {
        Parts(FWin).ActionUseUart()->trigger();
        Parts(FWin).Tools()->SerialSettings()->ComboCommName()->setEditText(pty.SlavePath());
        QVERIFY(Parts(FWin).Tools()->SerialMode()->ActionUartOpenExecute());
    } else {
        AddDevice(QStringLiteral("198.18.1.2"));
        Parts(FWin).DevList()->Model()->SetTicked(0, true);
    }
    QPointer<TTrx> trx = Parts(FWin).TrxObject();
    QAction *other = serial ? Parts(FWin).ActionUseUdp() : Parts(FWin).ActionUseUart();
    // The operator presses the other mode while the command waits.
    bool pressedDuringWait = false;
    QTimer::singleShot(20, this, [&] {
        pressedDuringWait = trx && trx->GetIsBusy();
        other->trigger();
    });
    TOrders orders;
    orders.AddSave(QStringLiteral("WANN"), QStringLiteral("1"));
    orders.AddSave(QStringLiteral("WANN"), QStringLiteral("2"));
    if (serial) {
        Parts(FWin).SendBox()->Edit()->setFocus();
        Parts(FWin).SendBox()->Edit()->setPlainText(QStringLiteral("AT+VER"));
        Parts(FWin).SendBox()->SendButton()->click();
        QVERIFY(pty.Received().contains("AT+VER"));
    } else {
        QVERIFY(Parts(FWin).TrxObject()->SendOrdersToDevs(&orders, 1, 150));
    }
    QVERIFY(pressedDuringWait);
    // Refused: the same transceiver, the same mode, its button still down, and the reason
    // in the log.
    QCOMPARE(Parts(FWin).TrxObject(), trx.data());
    QCOMPARE(Parts(FWin).IsUdpMode(), !serial);
    QVERIFY(!other->isChecked());
    QTRY_VERIFY(Parts(FWin).LogView()->toPlainText().contains(QStringLiteral("切换通信方式被拒绝")));
    // Once the command is done the switch goes through.
    other->trigger();
    QVERIFY(!trx);
    QCOMPARE(Parts(FWin).IsUdpMode(), serial);
}

void TestMainWindow::searchParams_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("expectedPort");
    QTest::addColumn<bool>("refused");
    QTest::newRow("plain") << "ABCDEFGHIJ" << "48000" << 48000 << false;
    QTest::newRow("not a number") << "abc" << "port" << 48899 << false;
    QTest::newRow("empty port") << "abc" << "" << 48899 << false;
    QTest::newRow("hex as the settings read it") << "abc" << "$BEEF" << 0xBEEF << false;
    QTest::newRow("highest port") << "abc" << "65535" << 65535 << false;
    // Outside 1..65535: refused, the port in use stays (never cut to 16 bits).
    QTest::newRow("above 65535") << "abc" << "70000" << 40001 << true;
    QTest::newRow("zero") << "abc" << "0" << 40001 << true;
    QTest::newRow("negative") << "abc" << "-1" << 40001 << true;
    QTest::newRow("beyond 32 bits") << "abc" << "99999999999" << 40001 << true;
}

void TestMainWindow::searchParams()
{
    QFETCH(QString, word);
    QFETCH(QString, port);
    QFETCH(int, expectedPort);
    QFETCH(bool, refused);
    // Loaded at creation without applying.
    QCOMPARE(Parts(FWin).SearchSettings()->SearchWordEdit()->text(), QStringLiteral("MYWORD"));
    QCOMPARE(Parts(FWin).SearchSettings()->SearchPortEdit()->text(), QStringLiteral("40001"));
    Parts(FWin).SearchSettings()->SearchWordEdit()->setText(word);
    Parts(FWin).SearchSettings()->SearchPortEdit()->setText(port);
    auto *udp = qobject_cast<TUdpTrx *>(Parts(FWin).TrxObject());
    QCOMPARE(udp->sSearchWord(), word);
    QCOMPARE(int(udp->iSearchPort()), expectedPort);
    QCOMPARE(IniSearch->SearchWord(), word);
    QCOMPARE(IniSearch->SearchPort(), expectedPort);
    // A refused port says so where it was typed, and a search is refused until it is mended.
    QLabel *refusal = Parts(FWin).SearchSettings()->PortRefusal();
    QCOMPARE(!refusal->isHidden(), refused);
    QCOMPARE(refusal->text().contains(QStringLiteral("1 到 65535")), refused);
    QCOMPARE(refusal->textFormat(), Qt::PlainText);
    if (refused && port == "70000")
        SaveShot(Parts(FWin).SearchSettings(), QStringLiteral("search-port-refused"));
    if (refused) { // (an accepted port would search the host's network: not here)
        Parts(FWin).ActionSearch()->trigger();
        QVERIFY(MainLogHas(QStringLiteral("搜索被拒绝")));
    }
    Parts(FWin).SearchSettings()->SearchPortEdit()->setText("40002");
    QVERIFY(refusal->isHidden());
    QCOMPARE(int(udp->iSearchPort()), 40002);
    // The description line names the default word and says it is case-sensitive.
    const QString hint = Parts(FWin).SearchSettings()->SearchWordEdit()->accessibleDescription();
    QVERIFY(hint.contains(gsDefSearchWord) && hint.contains(QStringLiteral("区分大小写")));
    QCOMPARE(Parts(FWin).SearchSettings()->SearchPortEdit()->accessibleDescription(),
             QStringLiteral("默认端口号为：48899"));
}

void TestMainWindow::debugSwitch_data()
{
    QTest::addColumn<bool>("inSendBox");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("debug");
    QTest::newRow("find box") << false << "trace=go" << true;
    QTest::newRow("send box") << true << "trace=go" << true;
    QTest::newRow("other case") << true << "TRACE=GO" << false;
    QTest::newRow("extra characters") << false << "trace=go " << false;
    QTest::newRow("other text") << true << "AT+VER" << false;
}

void TestMainWindow::debugSwitch()
{
    QFETCH(bool, inSendBox);
    QFETCH(QString, text);
    QFETCH(bool, debug);
    auto commit = [this, inSendBox](const QString &AsText) {
        if (inSendBox) {
            Parts(FWin).SendBox()->Edit()->setFocus();
            Parts(FWin).SendBox()->Edit()->setPlainText(AsText);
            Parts(FWin).DevList()->FindEdit()->setFocus(); // leaving the box commits it
        } else {
            QLineEdit *find = Parts(FWin).DevList()->FindEdit();
            find->setFocus();
            find->setText(AsText);
            QTest::keyClick(find, Qt::Key_Return);
        }
    };
    FWin->activateWindow();
    commit(text);
    QCOMPARE(bool(gbDebug), debug);
    QCOMPARE(Parts(FWin).ActionUiDebug()->isVisible(), debug);
    commit(QStringLiteral("trace=end"));
    QVERIFY(!gbDebug);
    QVERIFY(!Parts(FWin).ActionUiDebug()->isVisible());
}

void TestMainWindow::uiDebugInspector()
{
    Parts(FWin).DebugSwitch(QStringLiteral("trace=go"));
    Parts(FWin).ActionUiDebug()->trigger();
    TUiDebugInspector *inspector = Parts(FWin).UiDebugInspector();
    QVERIFY(inspector && inspector->isVisible());
    Parts(FWin).ActionUiDebug()->trigger();
    QCOMPARE(Parts(FWin).UiDebugInspector(), inspector); // one instance
    // Finds a widget by typed text, shows its properties, outlines it.
    QVERIFY(inspector->FindWidget(QStringLiteral("cxGroupBoxDevs")));
    QCOMPARE(inspector->Selected(), static_cast<QWidget *>(Parts(FWin).DevList()));
    QVERIFY(inspector->Outline()->isVisible());
    QCOMPARE(inspector->Outline()->geometry().adjusted(2, 2, -2, -2).size(), Parts(FWin).DevList()->size());
    bool listed = false;
    for (int r = 0; r < inspector->Properties()->rowCount(); ++r)
        listed |= inspector->Properties()->item(r, 0)->text() == QLatin1String("title")
                  && inspector->Properties()->item(r, 1)->text() == QStringLiteral("设备列表");
    QVERIFY(listed);
    // Simple properties are editable; others are refused.
    QVERIFY(inspector->SetProperty(QStringLiteral("title"), QStringLiteral("设备列表X")));
    QCOMPARE(Parts(FWin).DevList()->title(), QStringLiteral("设备列表X"));
    QVERIFY(!inspector->SetProperty(QStringLiteral("font"), QStringLiteral("x")));
    QVERIFY(inspector->FindWidget(QStringLiteral("QPlainTextEdit")));
    QVERIFY(!inspector->FindWidget(QStringLiteral("no such widget")));
    QTRY_VERIFY_WITH_TIMEOUT(!inspector->Outline()->isVisible(), 3000); // the outline flashes
}

void TestMainWindow::uiDebugInspectorOutlivesWidgets()
{
    Parts(FWin).DebugSwitch(QStringLiteral("trace=go"));
    auto *passing = new QLabel(QStringLiteral("passing"), Parts(FWin).MiddleGroup());
    passing->setObjectName(QStringLiteral("PassingLabel"));
    passing->show();
    Parts(FWin).ActionUiDebug()->trigger();
    TUiDebugInspector *inspector = Parts(FWin).UiDebugInspector();
    QTreeWidgetItem *row = nullptr;
    for (QTreeWidgetItemIterator it(inspector->Tree()); *it; ++it)
        if ((*it)->text(1) == QLatin1String("PassingLabel"))
            row = *it;
    QVERIFY(row);
    QVERIFY(inspector->FindWidget(QStringLiteral("PassingLabel")));
    QCOMPARE(inspector->Selected(), static_cast<QWidget *>(passing));

    // The widget goes while its row is still listed: the row leads nowhere.
    delete passing;
    QVERIFY(!inspector->Selected());
    QVERIFY(!inspector->FindWidget(QStringLiteral("PassingLabel")));
    QVERIFY(inspector->FindWidget(QStringLiteral("cxGroupBoxDevs")));
    inspector->Tree()->setCurrentItem(row);
    QCOMPARE(inspector->Selected(), static_cast<QWidget *>(Parts(FWin).DevList())); // the last one shown stays
    // A fresh look lists it no more.
    inspector->Refresh();
    QVERIFY(!inspector->FindWidget(QStringLiteral("PassingLabel")));
}

void TestMainWindow::everyControlNamed()
{
    for (bool udp : {true, false}) {
        (udp ? Parts(FWin).ActionUseUdp() : Parts(FWin).ActionUseUart())->trigger();
        QStringList unnamed;
        for (QWidget *w : FWin->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus)
                continue;
            auto *button = qobject_cast<QAbstractButton *>(w);
            if (w->accessibleName().isEmpty() && !(button && !button->text().isEmpty()))
                unnamed << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('/') + w->objectName();
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char(' '))));
    }
}

// "批量操作": the fleet operations under one tool-bar button, network mode only. Without ticked
// modules they say what is needed instead of opening an empty window; the range search opens.
void TestMainWindow::fleetMenu()
{
    QAction *fleet = FWin->findChild<QAction *>(QStringLiteral("ActionFleet"));
    QVERIFY(fleet);
    QToolButton *button = qobject_cast<QToolButton *>(Parts(FWin).MainToolBar()->widgetForAction(fleet));
    QVERIFY(button && button->menu());
    QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
    QCOMPARE(button->accessibleName(), QStringLiteral("批量操作"));
    QStringList texts;
    for (QAction *a : button->menu()->actions())
        if (!a->isSeparator())
            texts << a->text();
    QCOMPARE(texts, (QStringList{"备份...", "恢复...", "对比", "批量升级...", "范围搜索...", "批量设置IP..."}));

    for (const char *name : {"ActionFleetBackup", "ActionFleetCompare", "ActionFleetUpgrade", "ActionFleetAddress"}) {
        FWin->findChild<QAction *>(QString::fromLatin1(name))->trigger();
        QVERIFY2(MainLogHas(QStringLiteral("请先勾选设备")), name);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<QDialog *>(w) || !w->isVisible(), name);
    }
    FWin->findChild<QAction *>(QStringLiteral("ActionFleetRangeSearch"))->trigger();
    QDialog *range = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            range = d;
    QVERIFY(range);
    QCOMPARE(range->metaObject()->className(), "TRangeSearchDlg");
    // What a range search was started with comes back in the next range-search window, from
    // the user's settings (the search itself is not run here: no datagram leaves).
    auto *rangeDlg = static_cast<TRangeSearchDlg *>(range);
    rangeDlg->SetBroadcastsText(QStringLiteral("198.18.9.255"));
    Q_EMIT rangeDlg->rangesUsed(QStringLiteral("198.18.4.0/24, 198.18.5.1-198.18.5.9"), 750);
    range->close();
    TUserSettings::Sync();
    QCOMPARE(TUserSettings::Value(QStringLiteral("RangeSearch/Rate")).toInt(), 750);
    FWin->findChild<QAction *>(QStringLiteral("ActionFleetRangeSearch"))->trigger();
    rangeDlg = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TRangeSearchDlg *>(w); d && d->isVisible())
            rangeDlg = d;
    QVERIFY(rangeDlg && rangeDlg != range);
    QCOMPARE(rangeDlg->RangesText(), QStringLiteral("198.18.4.0/24, 198.18.5.1-198.18.5.9"));
    QCOMPARE(rangeDlg->BroadcastsText(), QStringLiteral("198.18.9.255"));
    QCOMPARE(rangeDlg->Rate(), 750);
    rangeDlg->close();

    Parts(FWin).ActionUseUart()->trigger();
    QVERIFY(!fleet->isVisible());
    Parts(FWin).ActionUseUdp()->trigger();
    QVERIFY(fleet->isVisible());
}

void TestMainWindow::devPopupBesideItsRow()
{
    // Away from the screen's corner, so that window and screen coordinates differ.
    FWin->setWindowState(Qt::WindowNoState);
    FWin->setGeometry(150, 90, 1400, 900);
    QTRY_COMPARE(FWin->geometry().topLeft(), QPoint(150, 90));
    TDevListPanel *list = Parts(FWin).DevList();
    list->Prober()->SetProbeFunc([](const QString &) { return poReply; }); // nothing is sent
    AddDevice(QStringLiteral("198.18.1.2"));
    AddDevice(QStringLiteral("198.18.1.3"));
    QCOMPARE(list->Model()->rowCount(), 2);
    TDevListView *view = list->View();
    const QRect row = view->RowRect(1);
    const QRect rowOnScreen(view->viewport()->mapToGlobal(row.topLeft()), row.size());

    // The mouse resting on the row: a pop-up of the main window's (Wayland places it from its
    // transient parent), a tool tip window (a pop-up surface there), its right edge at the
    // row's and its top inside the row's lower part.
    list->HandleHoverRest(view->viewport()->rect().topLeft() + QPoint(20, row.center().y()));
    QPointer<TDevPopup> hovered = list->Popup();
    QVERIFY(hovered && hovered->isVisible());
    QVERIFY(hovered->windowHandle());
    QCOMPARE(hovered->windowHandle()->transientParent(), FWin->windowHandle());
    QCOMPARE(hovered->windowType(), Qt::ToolTip);
    const QRect shown = hovered->frameGeometry();
    QCOMPARE(shown.right(), rowOnScreen.right());
    QVERIFY2(shown.top() > rowOnScreen.center().y() && shown.top() <= rowOnScreen.bottom() + 1,
             qPrintable(QStringLiteral("pop-up at %1, row from %2 to %3").arg(shown.top()).arg(rowOnScreen.top()).arg(rowOnScreen.bottom())));
    hovered->close();
    QTRY_VERIFY(!hovered);

    // Opened from the keyboard (the focus goes into it): the main window's too, beside the row.
    view->setFocus();
    view->selectRow(1);
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    QPointer<TDevPopup> keyed = list->Popup();
    QVERIFY(keyed);
    QCOMPARE(keyed->windowHandle()->transientParent(), FWin->windowHandle());
    QCOMPARE(keyed->frameGeometry().right(), rowOnScreen.right());
    QVERIFY(keyed->frameGeometry().top() > rowOnScreen.center().y());
    keyed->close();

namespace {

// Drags a splitter's handle by AiBy pixels with the left button, as the operator would.
void DragHandle(QSplitter *ASplit, int AiHandle, int AiBy)
{
    QSplitterHandle *h = ASplit->handle(AiHandle);
    const QPoint from = h->rect().center();
    const QPoint to = from + (ASplit->orientation() == Qt::Horizontal ? QPoint(AiBy, 0) : QPoint(0, AiBy));
    QMouseEvent press(QEvent::MouseButtonPress, from, h->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(h, &press);
    QMouseEvent move(QEvent::MouseMove, to, h->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, h->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(h, &release);
}

// The user's settings as they are in the file now (not what the store holds in memory).
QVariant OnDisk(const char *AsKey)
{
    QSettings disk(TUserSettings::Store().fileName(), QSettings::IniFormat);
    return disk.value(QString::fromLatin1(AsKey));
}

} // namespace

void TestMainWindow::sideSplitterSizes_data()
{
    QTest::addColumn<int>("avail");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("room for all") << 1590 << 408 << 440 << QList<int>{408, 742, 440};
    QTest::newRow("just room") << 1248 << 408 << 440 << QList<int>{408, 400, 440};
    // About 920 pixels wide: the side panels give way in proportion, the grid keeps its least.
    QTest::newRow("un-maximised") << 900 << 408 << 440 << QList<int>{240, 400, 260};
    QTest::newRow("wide list, narrow log") << 1000 << 700 << 100 << QList<int>{525, 395, 80};
    QTest::newRow("narrower than all least widths") << 400 << 408 << 440 << QList<int>{80, 240, 80};
    QTest::newRow("nothing") << 0 << 408 << 440 << QList<int>{80, 0, 80};
}

void TestMainWindow::sideSplitterSizes()
{
    QFETCH(int, avail);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QList<int>, sizes);
    QCOMPARE(TMainSplitter::SizesFor(avail, left, right, TMainLayout::ciMinGridWidth, TMainLayout::ciMinPanel), sizes);
}

void TestMainWindow::narrowWindowGivesTheGridTheRoom()
{
    // The first un-maximised size of a desktop that does not maximise the window.
    TfrmMain win;
    win.setWindowState(Qt::WindowNoState);
    win.resize(920, 530);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QCOMPARE(win.size(), QSize(920, 530)); // the window's least size allows it
    TMainSplitter *split = Parts(win).SideSplitter();
    QList<int> s = split->sizes();
    QVERIFY2(s.at(1) >= TMainLayout::ciMinGridWidth, qPrintable(QStringLiteral("middle %1").arg(s.at(1))));
    QVERIFY(Parts(win).ParamGrid()->width() >= TMainLayout::ciMinGridWidth - 20);
    // The side panels gave way in proportion to their widths, and keep a readable share.
    QVERIFY(s.at(0) < TMainLayout::ciDevsWidth && s.at(2) < TMainLayout::ciLogWidth);
    QVERIFY(s.at(0) >= 200 && s.at(2) >= 200);
    QVERIFY(qAbs(s.at(0) * TMainLayout::ciLogWidth - s.at(2) * TMainLayout::ciDevsWidth) <= 2 * 848);
    // Growing again, they get their widths back and the grid the rest.
    win.resize(1600, 900);
    QTRY_COMPARE(split->sizes().at(0), TMainLayout::ciDevsWidth);
    QCOMPARE(split->sizes().at(2), TMainLayout::ciLogWidth);
    QCOMPARE(split->sizes().at(1), split->width() - 2 * split->handleWidth() - 408 - 440);
    // Narrowing once more squeezes the sides again, not the grid.
    win.resize(920, 530);
    QTRY_VERIFY(split->sizes().at(1) >= TMainLayout::ciMinGridWidth);
    QCOMPARE(split->sizes(), s);
}

void TestMainWindow::firstNormalSizeFitsTheScreen()
{
    // A user who never opened the workbench: maximised, and un-maximising gives a window that
    // lies on the screen, not one larger than it.
    QVERIFY(FWin->windowState() & Qt::WindowMaximized);
    TfrmMain win;
    QVERIFY(win.windowState() & Qt::WindowMaximized);
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect normal = win.normalGeometry();
    QVERIFY2(normal.width() >= win.minimumSizeHint().width() && normal.height() >= win.minimumSizeHint().height(),
             qPrintable(QStringLiteral("%1x%2").arg(normal.width()).arg(normal.height())));
    if (avail.width() >= win.minimumSizeHint().width() && avail.height() >= win.minimumSizeHint().height())
        QVERIFY(avail.contains(normal));
    QVERIFY(normal.width() <= TMainLayout::ciNormalWidth && normal.height() <= TMainLayout::ciNormalHeight);
}

void TestMainWindow::layoutRemembered()
{
    // A size the screen can take back (restoring keeps a window on its screen).
    const QSize avail = QGuiApplication::primaryScreen()->availableGeometry().size();
    delete FWin;
    FWin = nullptr;
    QList<int> logSizes;
    QSize normalSize;
    {
        auto *win = new TfrmMain;
        win->setWindowState(Qt::WindowNoState);
        win->resize(1500, 800);
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win));
        TMainSplitter *split = Parts(win).SideSplitter();
        QTRY_COMPARE(split->sizes().at(0), TMainLayout::ciDevsWidth);

        // The operator widens the device list: written once the drag rests, not at once.
        DragHandle(split, 1, 60);
        QCOMPARE(split->sizes().at(0), TMainLayout::ciDevsWidth + 60);
        QCOMPARE(split->PreferredLeft(), TMainLayout::ciDevsWidth + 60);
        QVERIFY(OnDisk(TLayoutMemory::csDevsWidth).toInt() != TMainLayout::ciDevsWidth + 60);
        QTRY_COMPARE(OnDisk(TLayoutMemory::csDevsWidth).toInt(), TMainLayout::ciDevsWidth + 60);
        QCOMPARE(OnDisk(TLayoutMemory::csLogWidth).toInt(), TMainLayout::ciLogWidth);

        // The send box grows, a column is widened, the window is made smaller.
        const int sendBox = Parts(win).LogSplitter()->sizes().at(1);
        DragHandle(Parts(win).LogSplitter(), 1, -50);
        QCOMPARE(Parts(win).LogSplitter()->sizes().at(1), sendBox + 50);
        QHeaderView *columns = Parts(win).DevList()->View()->horizontalHeader();
        columns->resizeSection(1, 150);
        normalSize = QSize(1100, 700).boundedTo(avail - QSize(40, 40)).expandedTo(win->minimumSizeHint());
        win->resize(normalSize);
        // All of it reaches the file while the window is still open.
        QTRY_COMPARE(OnDisk(TLayoutMemory::csColumns).toList().value(1).toInt(), 150);
        QTRY_COMPARE(OnDisk(TLayoutMemory::csLogSplit).toByteArray(), Parts(win).LogSplitter()->saveState());
        QTRY_COMPARE(OnDisk(TLayoutMemory::csGeometry).toByteArray(), win->saveGeometry());
        logSizes = Parts(win).LogSplitter()->sizes();
        delete win;
    }
    {
        TfrmMain again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QVERIFY(!(again.windowState() & Qt::WindowMaximized));
        QCOMPARE(again.size(), normalSize);
        QCOMPARE(Parts(again).SideSplitter()->PreferredLeft(), TMainLayout::ciDevsWidth + 60);
        QCOMPARE(Parts(again).SideSplitter()->PreferredRight(), TMainLayout::ciLogWidth);
        QCOMPARE(Parts(again).DevList()->View()->horizontalHeader()->sectionSize(1), 150);
        QCOMPARE(Parts(again).LogSplitter()->sizes(), logSizes);
        // Maximised, it comes back maximised, over the same un-maximised size.
        again.setWindowState(Qt::WindowMaximized);
        QTRY_VERIFY(OnDisk(TLayoutMemory::csGeometry).toByteArray() == again.saveGeometry());
    }
    {
        TfrmMain third;
        QVERIFY(third.windowState() & Qt::WindowMaximized);
        QCOMPARE(third.normalGeometry().size(), normalSize);
    }
    // Values that are not what the window wrote are ignored: designed widths, maximised.
    TUserSettings::SetValue(QString::fromLatin1(TLayoutMemory::csGeometry), QByteArray("garbage"));
    TUserSettings::SetValue(QString::fromLatin1(TLayoutMemory::csDevsWidth), QStringLiteral("wide"));
    TUserSettings::SetValue(QString::fromLatin1(TLayoutMemory::csLogWidth), -5);
    TUserSettings::SetValue(QString::fromLatin1(TLayoutMemory::csColumns), QVariantList{1, 100000, "x"});
    TUserSettings::SetValue(QString::fromLatin1(TLayoutMemory::csLogSplit), QByteArray("\x01\x02"));
    FWin = new TfrmMain;
    QVERIFY(FWin->windowState() & Qt::WindowMaximized);
    QCOMPARE(Parts(FWin).SideSplitter()->PreferredLeft(), TMainLayout::ciDevsWidth);
    QCOMPARE(Parts(FWin).SideSplitter()->PreferredRight(), TMainLayout::ciLogWidth);
    QCOMPARE(Parts(FWin).DevList()->View()->horizontalHeader()->sectionSize(1), 100);
}

void TestMainWindow::statusBar()
{
    TMainStatusBar *bar = Parts(FWin).StatusBar();
    QVERIFY(bar && bar == FWin->statusBar());
    Parts(FWin).DevList()->Prober()->SetProbeFunc([](const QString &) { return poReply; });
    bar->Refresh();
    QCOMPARE(bar->DevicesLabel()->text(), QStringLiteral("设备: 0"));
    QCOMPARE(bar->TickedLabel()->text(), QStringLiteral("已选: 0"));
    QCOMPARE(bar->TransportLabel()->text(), QStringLiteral("网络: 未开启"));
    QCOMPARE(bar->ModuleLabel()->text(), QStringLiteral("当前模块: 无"));

    AddDevice(QStringLiteral("198.18.1.2"));
    AddDevice(QStringLiteral("198.18.1.3"));
    Parts(FWin).DevList()->CheckAllDevs(1);
    TDevice *dev = Parts(FWin).Session()->Devices()->GetItem(1);
    dev->SetDsName(QStringLiteral("<b>x</b>\nnext"));
    Parts(FWin).TrxObject()->SetCurrentDev(dev);
    // The idle update follows, without any call.
    QTRY_COMPARE(bar->DevicesLabel()->text(), QStringLiteral("设备: 2"));
    QCOMPARE(bar->TickedLabel()->text(), QStringLiteral("已选: 2"));
    QCOMPARE(bar->ModuleLabel()->text(), QStringLiteral("当前模块: 198.18.1.3 0256C6000001"));
    for (QLabel *l : {bar->DevicesLabel(), bar->TickedLabel(), bar->TransportLabel(), bar->ModuleLabel()})
        QCOMPARE(l->textFormat(), Qt::PlainText);
    Parts(FWin).DevList()->CheckAllDevs(0);
    QTRY_COMPARE(bar->TickedLabel()->text(), QStringLiteral("已选: 0"));

    // A finished export: the full path in the log and the status bar; a click opens its folder.
    QTemporaryDir out;
    QStringList opened;
    bar->SetFolderOpener([&opened](const QString &AsFolder) {
        opened << AsFolder;
        return true;
    });
    TExportGroup *exp = Parts(FWin).ExportGroup();
    exp->SetExportText(QStringLiteral("AT+A=1\r"));
    const QString path = out.filePath(QStringLiteral("sub.txt"));
    exp->EditFileName()->setText(QDir::toNativeSeparators(path));
    QVERIFY(exp->ActionSaveFileExecute());
    QVERIFY(QFile::exists(path));
    QCOMPARE(bar->ResultText(), QStringLiteral("已导出到: %1").arg(QDir::toNativeSeparators(path)));
    QVERIFY(MainLogHas(QStringLiteral("已导出到: %1").arg(QDir::toNativeSeparators(path))));
    QTest::mouseClick(bar->ResultButton(), Qt::LeftButton);
    QCOMPARE(opened, QStringList{QFileInfo(path).absolutePath()});
    QVERIFY(bar->ResultOk());
    // A failed one says why, and a click opens nothing.
    exp->EditFileName()->setText(out.filePath(QStringLiteral("no/such/folder/x.txt")));
    QVERIFY(!exp->ActionSaveFileExecute());
    QVERIFY2(bar->ResultText().startsWith(QStringLiteral("导出失败")) && bar->ResultText().contains(QStringLiteral("x.txt")),
             qPrintable(bar->ResultText()));
    QVERIFY(bar->ResultFolder().isEmpty() && !bar->ResultOk());
    QTest::mouseClick(bar->ResultButton(), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    // A result from the LAN stays one plain, bounded line.
    bar->SetResult(QStringLiteral("<b>bold</b>\r\n") + QString(500, QLatin1Char('x')), false);
    QVERIFY(!bar->ResultText().contains(QLatin1Char('\n')));
    QVERIFY(bar->ResultText().size() <= TMainStatusBar::ciMaxResultChars);
    QVERIFY(bar->ResultText().startsWith(QStringLiteral("<b>bold</b> x")));
    QVERIFY(bar->ResultButton()->toolTip().contains(QStringLiteral("&lt;b&gt;")));
    // However long, a result never makes the window wider than it is.
    const int least = FWin->minimumSizeHint().width();
    bar->SetResult(QString(110, QChar(0x6a21)), true);
    QCOMPARE(FWin->minimumSizeHint().width(), least);
    QVERIFY(bar->ResultButton()->text().size() <= bar->ResultText().size());

    // The serial transport: no list, the port's state.
    Parts(FWin).ActionUseUart()->trigger();
    QTRY_COMPARE(bar->TransportLabel()->text(), QStringLiteral("串口: 已关闭"));
    QCOMPARE(bar->DevicesLabel()->text(), QStringLiteral("设备: 0"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
