// The main window's frame: tool bar, panels and splitters, mode visibility, the transport
// switch (a fresh transceiver every press), the search settings, the debug switch and
// accessible names.
#include "model/uDevice.h"
#include "support/uIniSearch.h"
#include "support/uIniSettings.h"
#include "support/uPublic.h"
#include "trx/uUartTrx.h"
#include "trx/uUdpTrx.h"
#include "PtyPair.h"
#include "uAppInfo.h"
#include "uCanMonitor.h"
#include "uDevListModel.h"
#include "uDevListPanel.h"
#include "uLogView.h"
#include "uMain.h"
#include "uMainTools.h"
#include "uSearchSettings.h"
#include "uSendBox.h"
#include "uSerialMode.h"
#include "uDropDownCombo.h"
#include "uSerialSettings.h"
#include "uUiDebug.h"

#include "Screenshot.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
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
    FWin->MainLogPane()->Flush();
    return FWin->LogView()->toPlainText().contains(AsText);
}

void TestMainWindow::AddDevice(const QString &AsIp)
{
    TrSocketBinding b;
    b.sPeerIP = AsIp;
    b.iPeerPort = 48899;
    b.iIndex = 0;
    FWin->TrxObject()->PerformParseSearch(AsIp + QStringLiteral(",0256C6000001,M,V1\r\n"), b);
    FWin->DevList()->Model()->Flush();
}

void TestMainWindow::captionAndPanels()
{
    QCOMPARE(FWin->windowTitle(), AppCaption());
    QVERIFY(QRegularExpression(QStringLiteral("^Olma-Vireo V\\d+\\.\\d+\\.\\d+ \\(Beta\\)$")).match(FWin->windowTitle()).hasMatch());
    QVERIFY(FWin->windowState() & Qt::WindowMaximized);
    QCOMPARE(FWin->DevList()->title(), QStringLiteral("设备列表"));
    QCOMPARE(FWin->MiddleGroup()->title(), QStringLiteral("参数及操作区"));
    QSplitter *main = FWin->MainSplitter();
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
        QCOMPARE(wide.MainSplitter()->sizes().at(0), TfrmMain::ciDevsWidth);
        QCOMPARE(wide.MainSplitter()->sizes().at(2), TfrmMain::ciLogWidth);
        wide.resize(1800, 900);
        QTRY_COMPARE(wide.MainSplitter()->widget(1)->width(), 1800 - 408 - 440 - 10);
        QCOMPARE(wide.MainSplitter()->sizes().at(0), TfrmMain::ciDevsWidth);
    }
    // The side panels refuse to collapse and keep 80 px.
    for (int i : {0, 2}) {
        QVERIFY(!main->isCollapsible(i));
        QCOMPARE(main->widget(i)->minimumWidth(), 80);
    }
    main->setSizes({0, 2000, 0});
    QVERIFY(main->sizes().at(0) >= 80 && main->sizes().at(2) >= 80);
    // The send box: 16 pt, its two buttons.
    QCOMPARE(FWin->SendBox()->Edit()->font().pointSize(), 16);
    QCOMPARE(FWin->SendBox()->SendButton()->text(), QStringLiteral("发送(Ctrl+Enter)"));
    QCOMPARE(FWin->SendBox()->ClearButton()->text(), QStringLiteral("清空"));
    FWin->SendBox()->Edit()->setPlainText(QStringLiteral("AT+VER"));
    QTest::mouseClick(FWin->SendBox()->ClearButton(), Qt::LeftButton);
    QCOMPARE(FWin->SendBox()->Edit()->toPlainText(), QString());
    // The main log writer writes into the log pane.
    QCOMPARE(FWin->MainLog()->MsgFontSize(), 12);
    QVERIFY(FWin->MainLog()->HeadFilter() == DefHeadFilter);
    QCOMPARE(FWin->MainLogPane(), FWin->LogView()->Pane());
}

void TestMainWindow::toolBar()
{
    QStringList texts;
    for (QAction *a : FWin->MainToolBar()->actions())
        texts << a->text();
    QCOMPARE(texts, (QStringList{"通过网络操作", "通过串口操作", "刷新设备列表", "打开串口", "进入配置状态", "读取参数",
                                 "退出配置状态", "手动固件升级", "UI debug", "导出", "导入"}));
    QVERIFY(FWin->ActionUseUdp()->isChecked());
    QVERIFY(!FWin->ActionUseUart()->isChecked());
    QCOMPARE(FWin->SearchButton()->popupMode(), QToolButton::MenuButtonPopup);
    QCOMPARE(FWin->SerialButton()->popupMode(), QToolButton::MenuButtonPopup);
    QVERIFY(FWin->SerialMenu());
    QCOMPARE(FWin->MainToolBar()->iconSize(), QSize(32, 32));
    // The press-and-stay pair: at most one down, both may be up. Export needs a grid with rows.
    TrExportGrid grid;
    grid.RowCount = [] { return 2; };
    FWin->Tools()->SetExportGrid(grid);
    FWin->ActionExport()->trigger();
    QVERIFY(FWin->ActionExport()->isChecked());
    FWin->ActionImport()->trigger();
    QVERIFY(FWin->ActionImport()->isChecked() && !FWin->ActionExport()->isChecked());
    FWin->ActionImport()->trigger();
    QVERIFY(!FWin->ActionImport()->isChecked() && !FWin->ActionExport()->isChecked());
}

void TestMainWindow::modeVisibility()
{
    struct TrCase
    {
        QAction *action;
        bool bUdp;
    };
    auto check = [this](bool AbUdp) {
        QCOMPARE(FWin->IsUdpMode(), AbUdp);
        QCOMPARE(FWin->DevList()->isVisible(), AbUdp);
        QCOMPARE(FWin->CanMonitor()->isVisible(), AbUdp);
        QCOMPARE(FWin->ActionSearch()->isVisible(), AbUdp);
        QCOMPARE(FWin->ActionFwUp()->isVisible(), AbUdp);
        for (QAction *a : {FWin->ActionSerialSwitch(), FWin->ActionEnterCfg(), FWin->ActionReadParams(), FWin->ActionLeaveCfg()})
            QCOMPARE(a->isVisible(), !AbUdp);
        for (QAction *a : {FWin->ActionUseUdp(), FWin->ActionUseUart(), FWin->ActionExport(), FWin->ActionImport()})
            QVERIFY(a->isVisible());
        QVERIFY(!FWin->ActionUiDebug()->isVisible());
        QCOMPARE(FWin->ActionUseUdp()->isChecked(), AbUdp);
        QCOMPARE(FWin->ActionUseUart()->isChecked(), !AbUdp);
    };
    check(true);
    QVERIFY(qobject_cast<TUdpTrx *>(FWin->TrxObject()));
    FWin->ActionUseUart()->trigger();
    check(false);
    QVERIFY(dynamic_cast<TUartTrx *>(FWin->TrxObject()));
    FWin->ActionUseUdp()->trigger();
    check(true);
}

void TestMainWindow::switchBuildsFreshTransceiver()
{
    QSignalSpy changed(FWin, &TfrmMain::transceiverChanged);
    QSignalSpy gridCleared(FWin, &TfrmMain::gridClearRequested);
    for (QAction *press : {FWin->ActionUseUdp(), FWin->ActionUseUart(), FWin->ActionUseUart(), FWin->ActionUseUdp()}) {
        if (FWin->IsUdpMode())
            AddDevice(QStringLiteral("198.18.1.2"));
        QPointer<TTrx> old = FWin->TrxObject();
        QVERIFY(old);
        changed.clear();
        gridCleared.clear();
        press->trigger(); // also when that mode is active already
        QVERIFY(!old); // the old one is gone
        QVERIFY(FWin->TrxObject());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).value<TTrx *>(), FWin->TrxObject());
        QCOMPARE(FWin->Trx(), static_cast<ISend *>(FWin->TrxObject()));
        QCOMPARE(gridCleared.size(), 1);
        QCOMPARE(FWin->DevList()->Model()->rowCount(), 0);
    }
    // The new network transceiver feeds the list and has the search settings.
    AddDevice(QStringLiteral("198.18.1.3"));
    QCOMPARE(FWin->DevList()->Model()->rowCount(), 1);
    auto *udp = qobject_cast<TUdpTrx *>(FWin->TrxObject());
    QCOMPARE(udp->sSearchWord(), QStringLiteral("MYWORD"));
    QCOMPARE(udp->iSearchPort(), quint16(40001));
}

void TestMainWindow::canMonitorAcrossSwitches()
{
    AddDevice(QStringLiteral("198.18.1.2"));
    TDevice *dev = FWin->DevList()->DevOfRow(0);
    FWin->Trx()->SetCurrentDev(dev);
    QVERIFY(FWin->CanMonitor()->ResetTimer().isActive());
    // Reports reach the monitor through the transceiver's signal.
    Q_EMIT FWin->TrxObject()->canStatus(dev, 0x10, 1);
    QCOMPARE(TCanMonitor::RowText(FWin->CanMonitor()->Row(0x10)), QStringLiteral("已连接"));
    FWin->ActionUseUart()->trigger();
    QVERIFY(!FWin->CanMonitor()->isVisible());
    QVERIFY(!FWin->CanMonitor()->ResetTimer().isActive());
    FWin->ActionUseUdp()->trigger();
    QVERIFY(FWin->CanMonitor()->isVisible());
    QVERIFY(FWin->CanMonitor()->ResetTimer().isActive());
    QCOMPARE(TCanMonitor::RowText(FWin->CanMonitor()->Row(0x10)), QStringLiteral("已连接"));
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
        FWin->ActionUseUart()->trigger();
        FWin->Tools()->SerialSettings()->ComboCommName()->setEditText(pty.SlavePath());
        QVERIFY(FWin->Tools()->SerialMode()->ActionUartOpenExecute());
    } else {
        AddDevice(QStringLiteral("198.18.1.2"));
        FWin->DevList()->Model()->SetTicked(0, true);
    }
    QPointer<TTrx> trx = FWin->TrxObject();
    QAction *other = serial ? FWin->ActionUseUdp() : FWin->ActionUseUart();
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
        FWin->SendBox()->Edit()->setFocus();
        FWin->SendBox()->Edit()->setPlainText(QStringLiteral("AT+VER"));
        FWin->SendBox()->SendButton()->click();
        QVERIFY(pty.Received().contains("AT+VER"));
    } else {
        QVERIFY(FWin->TrxObject()->SendOrdersToDevs(&orders, 1, 150));
    }
    QVERIFY(pressedDuringWait);
    // Refused: the same transceiver, the same mode, its button still down, and the reason
    // in the log.
    QCOMPARE(FWin->TrxObject(), trx.data());
    QCOMPARE(FWin->IsUdpMode(), !serial);
    QVERIFY(!other->isChecked());
    QTRY_VERIFY(FWin->LogView()->toPlainText().contains(QStringLiteral("切换通信方式被拒绝")));
    // Once the command is done the switch goes through.
    other->trigger();
    QVERIFY(!trx);
    QCOMPARE(FWin->IsUdpMode(), serial);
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
    QCOMPARE(FWin->SearchSettings()->SearchWordEdit()->text(), QStringLiteral("MYWORD"));
    QCOMPARE(FWin->SearchSettings()->SearchPortEdit()->text(), QStringLiteral("40001"));
    FWin->SearchSettings()->SearchWordEdit()->setText(word);
    FWin->SearchSettings()->SearchPortEdit()->setText(port);
    auto *udp = qobject_cast<TUdpTrx *>(FWin->TrxObject());
    QCOMPARE(udp->sSearchWord(), word);
    QCOMPARE(int(udp->iSearchPort()), expectedPort);
    QCOMPARE(IniSearch->SearchWord(), word);
    QCOMPARE(IniSearch->SearchPort(), expectedPort);
    // A refused port says so where it was typed, and a search is refused until it is mended.
    QLabel *refusal = FWin->SearchSettings()->PortRefusal();
    QCOMPARE(!refusal->isHidden(), refused);
    QCOMPARE(refusal->text().contains(QStringLiteral("1 到 65535")), refused);
    QCOMPARE(refusal->textFormat(), Qt::PlainText);
    if (refused && port == "70000")
        SaveShot(FWin->SearchSettings(), QStringLiteral("search-port-refused"));
    if (refused) { // (an accepted port would search the host's network: not here)
        FWin->ActionSearch()->trigger();
        QVERIFY(MainLogHas(QStringLiteral("搜索被拒绝")));
    }
    FWin->SearchSettings()->SearchPortEdit()->setText("40002");
    QVERIFY(refusal->isHidden());
    QCOMPARE(int(udp->iSearchPort()), 40002);
    // The description line names the default word and says it is case-sensitive.
    const QString hint = FWin->SearchSettings()->SearchWordEdit()->accessibleDescription();
    QVERIFY(hint.contains(gsDefSearchWord) && hint.contains(QStringLiteral("区分大小写")));
    QCOMPARE(FWin->SearchSettings()->SearchPortEdit()->accessibleDescription(), QStringLiteral("默认端口号为：48899"));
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
            FWin->SendBox()->Edit()->setFocus();
            FWin->SendBox()->Edit()->setPlainText(AsText);
            FWin->DevList()->FindEdit()->setFocus(); // leaving the box commits it
        } else {
            QLineEdit *find = FWin->DevList()->FindEdit();
            find->setFocus();
            find->setText(AsText);
            QTest::keyClick(find, Qt::Key_Return);
        }
    };
    FWin->activateWindow();
    commit(text);
    QCOMPARE(bool(gbDebug), debug);
    QCOMPARE(FWin->ActionUiDebug()->isVisible(), debug);
    commit(QStringLiteral("trace=end"));
    QVERIFY(!gbDebug);
    QVERIFY(!FWin->ActionUiDebug()->isVisible());
}

void TestMainWindow::uiDebugInspector()
{
    FWin->DebugSwitch(QStringLiteral("trace=go"));
    FWin->ActionUiDebug()->trigger();
    TUiDebugInspector *inspector = FWin->UiDebugInspector();
    QVERIFY(inspector && inspector->isVisible());
    FWin->ActionUiDebug()->trigger();
    QCOMPARE(FWin->UiDebugInspector(), inspector); // one instance
    // Finds a widget by typed text, shows its properties, outlines it.
    QVERIFY(inspector->FindWidget(QStringLiteral("cxGroupBoxDevs")));
    QCOMPARE(inspector->Selected(), static_cast<QWidget *>(FWin->DevList()));
    QVERIFY(inspector->Outline()->isVisible());
    QCOMPARE(inspector->Outline()->geometry().adjusted(2, 2, -2, -2).size(), FWin->DevList()->size());
    bool listed = false;
    for (int r = 0; r < inspector->Properties()->rowCount(); ++r)
        listed |= inspector->Properties()->item(r, 0)->text() == QLatin1String("title")
                  && inspector->Properties()->item(r, 1)->text() == QStringLiteral("设备列表");
    QVERIFY(listed);
    // Simple properties are editable; others are refused.
    QVERIFY(inspector->SetProperty(QStringLiteral("title"), QStringLiteral("设备列表X")));
    QCOMPARE(FWin->DevList()->title(), QStringLiteral("设备列表X"));
    QVERIFY(!inspector->SetProperty(QStringLiteral("font"), QStringLiteral("x")));
    QVERIFY(inspector->FindWidget(QStringLiteral("QPlainTextEdit")));
    QVERIFY(!inspector->FindWidget(QStringLiteral("no such widget")));
    QTRY_VERIFY_WITH_TIMEOUT(!inspector->Outline()->isVisible(), 3000); // the outline flashes
}

void TestMainWindow::uiDebugInspectorOutlivesWidgets()
{
    FWin->DebugSwitch(QStringLiteral("trace=go"));
    auto *passing = new QLabel(QStringLiteral("passing"), FWin->MiddleGroup());
    passing->setObjectName(QStringLiteral("PassingLabel"));
    passing->show();
    FWin->ActionUiDebug()->trigger();
    TUiDebugInspector *inspector = FWin->UiDebugInspector();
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
    QCOMPARE(inspector->Selected(), static_cast<QWidget *>(FWin->DevList())); // the last one shown stays
    // A fresh look lists it no more.
    inspector->Refresh();
    QVERIFY(!inspector->FindWidget(QStringLiteral("PassingLabel")));
}

void TestMainWindow::everyControlNamed()
{
    for (bool udp : {true, false}) {
        (udp ? FWin->ActionUseUdp() : FWin->ActionUseUart())->trigger();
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

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
