// The main window's layout: how the panels share a narrow window (the parameter grid keeps its
// room), the layout remembered for the user (written when it changes, restored at the next
// start), and the status bar.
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

class TestMainLayout : public QObject, private TMainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void sideSplitterSizes_data();
    void sideSplitterSizes();
    void narrowWindowGivesTheGridTheRoom();
    void firstNormalSizeFitsTheScreen();
    void layoutRemembered();
    void statusBar();
};

void TestMainLayout::initTestCase()
{
    StartSuite();
}

void TestMainLayout::cleanupTestCase()
{
    EndSuite();
}

void TestMainLayout::init()
{
    OpenWindow();
}

void TestMainLayout::cleanup()
{
    CloseWindow();
}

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
    // The store's own place and format: a file here, the registry on Windows.
    QSettings disk(TUserSettings::Store().fileName(), TUserSettings::Store().format());
    return disk.value(QString::fromLatin1(AsKey));
}

} // namespace

void TestMainLayout::sideSplitterSizes_data()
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

void TestMainLayout::sideSplitterSizes()
{
    QFETCH(int, avail);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QList<int>, sizes);
    QCOMPARE(TMainSplitter::SizesFor(avail, left, right, TMainLayout::ciMinGridWidth, TMainLayout::ciMinPanel), sizes);
}

void TestMainLayout::narrowWindowGivesTheGridTheRoom()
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

void TestMainLayout::firstNormalSizeFitsTheScreen()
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

void TestMainLayout::layoutRemembered()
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

void TestMainLayout::statusBar()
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

QTEST_MAIN(TestMainLayout)
#include "tst_mainlayout.moc"
