// The main window's frame: tool bar, panels and splitters, mode visibility, the transport
// switch (a fresh transceiver every press), the search settings, the debug switch, accessible
// names, the fleet menu, the device pop-up's place. (How the panels share a narrow window, the
// layout remembered for the user and the status bar: tst_mainlayout.)
#include "MainParts.h"
#include "MainWindowFixture.h"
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

class TestMainWindow : public QObject, private TMainWindowFixture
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
};

void TestMainWindow::initTestCase()
{
    StartSuite();
}

void TestMainWindow::cleanupTestCase()
{
    EndSuite();
}

void TestMainWindow::init()
{
    OpenWindow();
}

void TestMainWindow::cleanup()
{
    CloseWindow();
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
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
