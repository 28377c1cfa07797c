// The device pop-up: where it opens, when it opens and closes (hover rests, clicks, the
// keyboard), its buttons and what they do to their own row's device, and the web page button
// only for plain addresses.
#include "DevListFixture.h"
#include "ui/app/uUiImages.h"
#include "ui/devices/uDevPopup.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

namespace {

class TUrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &AUrl) { urls << AUrl; }
};

} // namespace

class TestDevPopup : public QObject, private TDevListFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Setup(); }
    void cleanup() { Teardown(); }
    void popupPlacement();
    void popupRules();
    void popupButtons_data();
    void popupButtons();
    void popupButtonsRefused();
    void webPageOnlyForPlainAddresses_data();
    void webPageOnlyForPlainAddresses();
};

void TestDevPopup::popupPlacement()
{
    const QRect row(0, 72, 400, 36); // rows 36 high: h = 6
    const QRect list(100, 200, 400, 300);
    const QSize size(250, 120);
    // Below: top = L.Top + R.Bottom - h; right edge on the row's end.
    QCOMPARE(TDevPopup::Placement(row, list, size, false), QPoint(100 + 400 - 250, 200 + 108 - 6));
    // Above: top = L.Top + R.Top + h - height.
    QCOMPARE(TDevPopup::Placement(row, list, size, true), QPoint(250, 200 + 72 + 6 - 120));
}

void TestDevPopup::popupRules()
{
    Fill(3);
    QVERIFY(!FPanel->Popup());
    QCOMPARE(FPanel->ShownRow(), -1);
    FPanel->HandleHoverRest(CellCentre(1, 2));
    QPointer<TDevPopup> first = FPanel->Popup();
    QVERIFY(first);
    QCOMPARE(FPanel->ShownRow(), 1);
    QCOMPARE(first->Mac(), QStringLiteral("025600000001"));
    QCOMPARE(first->Text(), QStringLiteral("\r\n  M1  [ 198.18.1.11 ]"));
    QVERIFY(first->Button(TDevPopup::pbRead)->isVisible());
    QVERIFY(!first->Button(TDevPopup::pbSet)->isVisible());
    QCOMPARE(first->Button(TDevPopup::pbWeb)->toolTip(), QStringLiteral("打开网页"));
    QCOMPARE(first->Button(TDevPopup::pbReset)->toolTip(), QStringLiteral("恢复出厂"));
    QCOMPARE(first->Button(TDevPopup::pbFwUp)->toolTip(), QStringLiteral("固件升级"));
    // Its right edge meets the row's right end, below the row at first.
    const QRect list(FPanel->View()->viewport()->mapToGlobal(QPoint(0, 0)), FPanel->View()->viewport()->size());
    QCOMPARE(first->geometry().topLeft(),
             TDevPopup::Placement(FPanel->View()->RowRect(1), list, first->size(), false));

    // The same row again: the same pop-up stays.
    FPanel->HandleHoverRest(CellCentre(1, 3));
    QCOMPARE(FPanel->Popup(), first.data());
    // Another row replaces it (at most one).
    FPanel->HandleHoverRest(CellCentre(2, 1));
    QTRY_VERIFY(!first);
    QVERIFY(FPanel->Popup());
    QCOMPARE(FPanel->ShownRow(), 2);
    // Its close button flips the side and closes it; the next one opens above its row.
    QPointer<TDevPopup> second = FPanel->Popup();
    second->CloseButton()->click();
    QTRY_VERIFY(!second);
    QVERIFY(FPanel->HintUp());
    FPanel->HandleHoverRest(CellCentre(0, 1));
    QCOMPARE(FPanel->Popup()->geometry().topLeft(),
             TDevPopup::Placement(FPanel->View()->RowRect(0), list, FPanel->Popup()->size(), true));
    // Leaving the panel closes it and forgets the row.
    QPointer<TDevPopup> third = FPanel->Popup();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(FPanel, &leave);
    QTRY_VERIFY(!third);
    QCOMPARE(FPanel->ShownRow(), -1);
    // It closes by itself a second after it shows.
    QCursor::setPos(QPoint(-500, -500));
    FPanel->HandleHoverRest(CellCentre(2, 1));
    QPointer<TDevPopup> fourth = FPanel->Popup();
    QVERIFY(fourth);
    QTest::qWait(600);
    QVERIFY(fourth);
    QTRY_VERIFY_WITH_TIMEOUT(!fourth, 3000);
    // A row ending nearer the screen's left edge than the pop-up is wide (a narrow list at the
    // edge): the pop-up stops at that edge instead of hiding its buttons beyond it.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint oldPos = FPanel->pos();
    FPanel->move(avail.left() + 100 - FPanel->width(), avail.top());
    QTRY_VERIFY(FPanel->View()->viewport()->mapToGlobal(QPoint(0, 0)).x() < avail.left());
    FPanel->HandleHoverRest(CellCentre(1, 1));
    QVERIFY(FPanel->Popup() && FPanel->Popup()->width() > 100);
    QCOMPARE(FPanel->Popup()->geometry().left(), avail.left());
    FPanel->CloseDevAlerts(true);
    FPanel->move(oldPos);
    // Opened from the keyboard (Shift+F10) it has the focus and stays while the focus is in it.
    FPanel->View()->setFocus();
    FPanel->View()->selectRow(1);
    QTest::keyClick(FPanel->View(), Qt::Key_F10, Qt::ShiftModifier);
    QPointer<TDevPopup> keyed = FPanel->Popup();
    QVERIFY(keyed);
    QCOMPARE(FPanel->ShownRow(), 1);
    QTRY_VERIFY(keyed->isAncestorOf(QApplication::focusWidget()));
    QTest::qWait(1500);
    QVERIFY(keyed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!keyed);
}

void TestDevPopup::popupButtons_data()
{
    QTest::addColumn<int>("row");
    // One module answered over two local interfaces: two rows, the same MAC, two bindings.
    QTest::newRow("first interface") << 0;
    QTest::newRow("second interface") << 1;
}

void TestDevPopup::popupButtons()
{
    QFETCH(int, row);
    TUrlRecorder urls;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &urls, "open");
    FTrx->Answer(QStringLiteral("198.18.1.2"), QStringLiteral("A"), QStringLiteral("0256C6120102"), 0);
    FTrx->Answer(QStringLiteral("198.18.1.2"), QStringLiteral("A"), QStringLiteral("0256C6120102"), 1);
    QSignalSpy read(FPanel, &TDevListPanel::readDeviceRequested);
    QSignalSpy upgrade(FPanel, &TDevListPanel::upgradeRequested);
    TDevice *own = FPanel->DevOfRow(row);

    // The pop-up acts on its own row's device, through that row's interface.
    FPanel->HandleHoverRest(CellCentre(row, 1));
    QVERIFY(FPanel->Popup());
    FPanel->Popup()->Button(TDevPopup::pbRead)->click();
    FPanel->Popup()->Button(TDevPopup::pbReset)->click();
    FPanel->Popup()->Button(TDevPopup::pbFwUp)->click();
    FPanel->Popup()->Button(TDevPopup::pbWeb)->click();
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first().at(0).value<TDevice *>(), own);
    QCOMPARE(upgrade.size(), 1);
    QCOMPARE(upgrade.first().at(0).value<TDevice *>(), own);
    QCOMPARE(FTrx->sent, QStringList{QStringLiteral("0256C6120102|%1|AT+RELD\r").arg(own->BindIP())});
    QCOMPARE(urls.urls, QList<QUrl>{QUrl(QStringLiteral("http://198.18.1.2"))});
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void TestDevPopup::popupButtonsRefused()
{
    TUrlRecorder urls;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &urls, "open");
    FPanel->Prober()->SetProbeFunc([](const QString &AsIp) {
        return AsIp == QLatin1String("198.18.1.9") ? poNoReply : poReply;
    });
    FTrx->Answer(QStringLiteral("198.18.1.2"), QStringLiteral("A"), QStringLiteral("0256C6120102"), 0);
    FTrx->Answer(QStringLiteral("198.18.1.9"), QStringLiteral("D"), QStringLiteral("0256C6120109"), 0);
    QTRY_COMPARE(FPanel->Model()->Image(1), int(TUiImages::imUnreachable));
    QSignalSpy read(FPanel, &TDevListPanel::readDeviceRequested);
    QSignalSpy upgrade(FPanel, &TDevListPanel::upgradeRequested);

    // The unreachable one: read, reset and upgrade only log the warning; the web page opens.
    FPane->Flush();
    const int warningsBefore = FPane->View().MessageTexts().size();
    for (int button : {TDevPopup::pbRead, TDevPopup::pbReset, TDevPopup::pbFwUp, TDevPopup::pbWeb})
        FPanel->HandlePopupButton(button, FPanel->DevOfRow(1));
    FPane->Flush();
    QCOMPARE(FPane->View().MessageTexts().size(), warningsBefore + 3);
    QCOMPARE(read.size(), 0);
    QCOMPARE(upgrade.size(), 0);
    QVERIFY(FTrx->sent.isEmpty());
    QCOMPARE(urls.urls, QList<QUrl>{QUrl(QStringLiteral("http://198.18.1.9"))});

    // The hidden button does nothing.
    FPanel->HandlePopupButton(TDevPopup::pbSet, FPanel->DevOfRow(0));
    // A pop-up whose list was emptied since (a new search listed the same module again):
    // its device is gone, and its buttons reach no other.
    FPanel->HandleHoverRest(CellCentre(0, 1));
    QPointer<QToolButton> reset = FPanel->Popup()->Button(TDevPopup::pbReset);
    FTrx->ClearDevices();
    FTrx->Answer(QStringLiteral("198.18.1.2"), QStringLiteral("A"), QStringLiteral("0256C6120102"), 0);
    if (reset)
        reset->click();
    QVERIFY(FTrx->sent.isEmpty());
    QCOMPARE(read.size(), 0);
    QCOMPARE(urls.urls.size(), 1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void TestDevPopup::webPageOnlyForPlainAddresses_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<bool>("opens");
    // Every address here is one the search answer check lets through.
    QTest::newRow("dotted") << "198.18.1.2" << true;
    QTest::newRow("hexadecimal piece") << "198.18.1.0x10" << false;
    QTest::newRow("empty piece") << "198..18.1.2" << false;
    QTest::newRow("sign") << "+198.18.1.2" << false;
    QTest::newRow("leading zero") << "198.18.1.010" << false;
}

void TestDevPopup::webPageOnlyForPlainAddresses()
{
    QFETCH(QString, ip);
    QFETCH(bool, opens);
    TUrlRecorder urls;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &urls, "open");
    QVERIFY(FTrx->Answer(ip, QStringLiteral("A"), QStringLiteral("0256C6120102")));
    FPane->Flush();
    const int linesBefore = FPane->View().MessageTexts().size();
    FPanel->HandleHoverRest(CellCentre(0, 1));
    FPanel->Popup()->Button(TDevPopup::pbWeb)->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(urls.urls, opens ? QList<QUrl>{QUrl(QStringLiteral("http://") + ip)} : QList<QUrl>{});
    FPane->Flush();
    const QStringList lines = FPane->View().MessageTexts().mid(linesBefore);
    QCOMPARE(lines.size(), opens ? 0 : 1);
    if (!opens)
        QVERIFY2(lines.first().contains(ip), qPrintable(lines.first()));
}

QTEST_MAIN(TestDevPopup)
#include "tst_devpopup.moc"
