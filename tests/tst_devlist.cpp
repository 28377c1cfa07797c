// The device list: rows over the registry across searches, ticks and their rules, clicks,
// the find box, and the reachability probes (bounded pool, stale outcomes dropped, a system that
// refuses ICMP). The pop-up: tst_devpopup.
#include "DevListFixture.h"
#include "RecordingLogPane.h"
#include "model/uDevice.h"
#include "support/uRichEditCtrl.h"
#include "trx/uUdpTrx.h"
#include "ui/app/uUiImages.h"
#include "ui/devices/uDevListModel.h"
#include "ui/devices/uDevListPanel.h"
#include "ui/devices/uDevPopup.h"
#include "ui/devices/uReachProbe.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QToolButton>
#include <QScreen>
#include <QtTest>

#include <atomic>

class TestDevList : public QObject, private TDevListFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void columnAtX_data();
    void columnAtX();
    void rowsFollowRegistry();
    void viewSurvivesReset();
    void clickRules_data();
    void clickRules();
    void clickOnEmptySpaceDoesNothing();
    void keyboardActsLikeClicks();
    void invertUpdatesCaptionPerRow();
    void unreachableDevice();
    void probeRefusedKeepsDeviceUsable();
    void staleProbeDropped();
    void probesRunOnBoundedPool();
    void probesWaitForAnswersToStop();
    void proberGoesWithoutWaitingForProbes();
    void findBox();
    void findIsPlainLookUp();
};

void TestDevList::init()
{
    Setup();
}

void TestDevList::cleanup()
{
    Teardown();
}

void TestDevList::columnAtX_data()
{
    QTest::addColumn<int>("scroll");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("column");
    // Widths 38, 100, 120, 90, 60, 0.
    QTest::newRow("left of 0") << 0 << -5 << 0;
    QTest::newRow("first") << 0 << 0 << 0;
    QTest::newRow("edge of second") << 0 << 38 << 1;
    QTest::newRow("last pixel of second") << 0 << 137 << 1;
    QTest::newRow("scrolled") << 100 << 40 << 2;
    QTest::newRow("version") << 0 << 350 << 4;
    QTest::newRow("beyond every column") << 0 << 5000 << 5;
}

void TestDevList::columnAtX()
{
    QFETCH(int, scroll);
    QFETCH(int, x);
    QFETCH(int, column);
    QCOMPARE(TDevListView::ColumnAtX({38, 100, 120, 90, 60, 0}, scroll, x), column);
}

void TestDevList::rowsFollowRegistry()
{
    TDevListModel *m = FPanel->Model();
    QCOMPARE(m->columnCount(), 6);
    const QStringList headers = {"选中", "IP", "名称", "MAC", "版本", "操作"};
    for (int c = 0; c < 6; ++c)
        QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), headers[c]);
    QCOMPARE(FPanel->View()->horizontalHeader()->sectionSize(0), 38);
    QCOMPARE(FPanel->View()->horizontalHeader()->sectionSize(1), 100);
    QCOMPARE(FPanel->View()->horizontalHeader()->sectionSize(3), 90);
    QCOMPARE(FPanel->View()->horizontalHeader()->sectionSize(4), 60);
    QVERIFY(FPanel->View()->isColumnHidden(5));

    // A module answering over two interfaces is listed twice, in order of arrival.
    FTrx->Answer(QStringLiteral("198.18.1.2"), QStringLiteral("A"), QStringLiteral("0256C6120102"), 0);
    FTrx->Answer(QStringLiteral("198.18.1.2"), QStringLiteral("A"), QStringLiteral("0256C6120102"), 1);
    FTrx->Answer(QStringLiteral("198.18.2.3"), QStringLiteral("B"), QStringLiteral("0256C6120203"), 1);
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->data(m->index(2, 1)).toString(), QStringLiteral("198.18.2.3"));
    QCOMPARE(m->data(m->index(2, 2)).toString(), QStringLiteral("B"));
    QCOMPARE(m->data(m->index(2, 3)).toString(), QStringLiteral("0256C6120203"));
    QCOMPARE(m->data(m->index(2, 4)).toString(), QStringLiteral("V2.1"));
    QCOMPARE(m->data(m->index(2, 0)).toString(), QString()); // the icon column has no text
    QCOMPARE(m->Image(0), int(TUiImages::imUnchecked));
    QCOMPARE(m->data(m->index(0, 0), Qt::AccessibleTextRole).toString(), QStringLiteral("未选中"));
}

void TestDevList::viewSurvivesReset()
{
    Fill(5);
    FPanel->CheckAllDevs(1);
    FPanel->View()->selectRow(3);
    QTest::qWait(10);
    QCOMPARE(FPanel->Model()->rowCount(), 5);
    // The registry frees every device: the rows go first, and the view paints an empty list.
    FTrx->ClearDevices();
    QCOMPARE(FPanel->Model()->rowCount(), 0);
    FPanel->View()->viewport()->repaint();
    Fill(2);
    QCOMPARE(FPanel->Model()->rowCount(), 2);
    QVERIFY(!FPanel->Model()->Ticked(0)); // new rows start unticked
    FPanel->View()->viewport()->repaint();
    // A burst of answers becomes rows in one insertion; answers still waiting for it when the
    // registry is emptied never become rows.
    QSignalSpy inserted(FPanel->Model(), &QAbstractItemModel::rowsInserted);
    TrSocketBinding b;
    b.iPeerPort = 48899;
    b.iIndex = 0;
    for (int i = 0; i < 50; ++i) {
        b.sPeerIP = QStringLiteral("198.18.1.%1").arg(100 + i);
        FTrx->PerformParseSearch(b.sPeerIP + QStringLiteral(",0256C6AA%1,N,V\r\n").arg(i, 4, 10, QLatin1Char('0')), b);
    }
    QCOMPARE(FPanel->Model()->rowCount(), 2);
    QTRY_COMPARE(FPanel->Model()->rowCount(), 52);
    QCOMPARE(inserted.size(), 1);
    b.sPeerIP = QStringLiteral("198.18.1.200");
    FTrx->PerformParseSearch(b.sPeerIP + QStringLiteral(",0256C6BB0001,N,V\r\n"), b);
    QCOMPARE(FPanel->Model()->PendingCount(), 1);
    FTrx->ClearDevices();
    QCOMPARE(FPanel->Model()->PendingCount(), 0);
    QTest::qWait(10);
    QCOMPARE(FPanel->Model()->rowCount(), 0);
    Fill(2);
    // The transceiver's end empties the list too.
    delete FTrx;
    FTrx = nullptr;
    QCOMPARE(FPanel->Model()->rowCount(), 0);
    FTrx = new TRecTrx; // for cleanup
}

void TestDevList::clickRules_data()
{
    QTest::addColumn<bool>("autoSingle");
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<bool>>("ticks"); // after the click on row 1, with row 0 ticked before
    QTest::addColumn<bool>("reads");
    QTest::newRow("auto, first column") << true << 0 << QList<bool>{false, true, false} << true;
    QTest::newRow("auto, name column") << true << 2 << QList<bool>{false, true, false} << true;
    QTest::newRow("manual, first column flips") << false << 0 << QList<bool>{true, true, false} << false;
    QTest::newRow("manual, other column reads") << false << 3 << QList<bool>{true, false, false} << true;
}

void TestDevList::clickRules()
{
    QFETCH(bool, autoSingle);
    QFETCH(int, column);
    QFETCH(QList<bool>, ticks);
    QFETCH(bool, reads);
    QVERIFY(FPanel->AutoSingleBox()->isChecked()); // ticked at start
    Fill(3);
    FPanel->Model()->SetTicked(0, true);
    FPanel->AutoSingleBox()->setChecked(autoSingle);
    QSignalSpy read(FPanel, &TDevListPanel::readDeviceRequested);
    QTest::mouseClick(FPanel->View()->viewport(), Qt::LeftButton, {}, CellCentre(1, column));
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(FPanel->Model()->Ticked(r), ticks[r]);
        QCOMPARE(FPanel->DevOfRow(r)->DbChecked(), ticks[r]);
        QCOMPARE(FPanel->Model()->Image(r), ticks[r] ? int(TUiImages::imChecked) : int(TUiImages::imUnchecked));
    }
    QCOMPARE(read.size(), reads ? 1 : 0);
    if (reads)
        QCOMPARE(read.first().at(0).value<TDevice *>(), FPanel->DevOfRow(1));
}

void TestDevList::clickOnEmptySpaceDoesNothing()
{
    Fill(2);
    FPanel->AutoSingleBox()->setChecked(false);
    FPanel->View()->selectRow(1);
    QSignalSpy read(FPanel, &TDevListPanel::readDeviceRequested);
    const QRect last = FPanel->View()->visualRect(FPanel->Model()->index(1, 1));
    QTest::mouseClick(FPanel->View()->viewport(), Qt::LeftButton, {}, QPoint(50, last.bottom() + 60));
    QCOMPARE(read.size(), 0);
    QVERIFY(!FPanel->Model()->Ticked(1));
}

void TestDevList::keyboardActsLikeClicks()
{
    Fill(2);
    FPanel->AutoSingleBox()->setChecked(false);
    FPanel->View()->setFocus();
    FPanel->View()->selectRow(1);
    QSignalSpy read(FPanel, &TDevListPanel::readDeviceRequested);
    QTest::keyClick(FPanel->View(), Qt::Key_Space);
    QVERIFY(FPanel->Model()->Ticked(1));
    QCOMPARE(read.size(), 0);
    QTest::keyClick(FPanel->View(), Qt::Key_Return);
    QCOMPARE(read.size(), 1);
}

void TestDevList::invertUpdatesCaptionPerRow()
{
    Fill(3);
    FPanel->Model()->SetTicked(1, true);
    QSignalSpy changed(FPanel, &TDevListPanel::selectionChanged);
    QTest::mouseClick(FPanel->InvertButton(), Qt::LeftButton);
    QCOMPARE(changed.size(), 3);
    QCOMPARE(FTrx->GetDevices()->SelectedCount(), 2);
    QVERIFY(FPanel->DevOfRow(0)->DbChecked() && !FPanel->DevOfRow(1)->DbChecked() && FPanel->DevOfRow(2)->DbChecked());
    changed.clear();
    QTest::mouseClick(FPanel->CheckAllButton(), Qt::LeftButton);
    QCOMPARE(changed.size(), 1); // only row 1 changed
    QCOMPARE(FTrx->GetDevices()->SelectedCount(), 3);
    FPanel->ClearDevs();
    changed.clear();
    FPanel->CheckAllDevs(0); // empty list: nothing
    QCOMPARE(changed.size(), 0);
}

void TestDevList::unreachableDevice()
{
    FPanel->Prober()->SetProbeFunc([](const QString &AsIp) {
        return AsIp.endsWith(QLatin1String(".11")) ? poNoReply : poReply;
    });
    Fill(2);
    TDevice *dead = FPanel->DevOfRow(1);
    QTRY_COMPARE(FPanel->Model()->Image(1), int(TUiImages::imUnreachable));
    QVERIFY(!dead->PingReply());
    QCOMPARE(FPanel->Model()->Image(0), int(TUiImages::imUnchecked));
    const QString warning = QStringLiteral("此设备和PC不在同一网段,无法操作:\n[198.18.1.11,M1,025600000001]");
    QTRY_VERIFY(FPane->View().MessageTexts().contains(warning));

    // A click only logs the warning again: no tick, no read.
    QSignalSpy read(FPanel, &TDevListPanel::readDeviceRequested);
    const int before = FPane->View().MessageTexts().count(warning);
    QTest::mouseClick(FPanel->View()->viewport(), Qt::LeftButton, {}, CellCentre(1, 2));
    FPane->Flush();
    QCOMPARE(read.size(), 0);
    QVERIFY(!FPanel->Model()->Ticked(1));
    QCOMPARE(FPane->View().MessageTexts().count(warning), before + 1);
    // "全选" ticks the row without touching the device or its image.
    FPanel->CheckAllDevs(1);
    QVERIFY(FPanel->Model()->Ticked(1));
    QVERIFY(!dead->DbChecked());
    QCOMPARE(FPanel->Model()->Image(1), int(TUiImages::imUnreachable));
}

void TestDevList::probeRefusedKeepsDeviceUsable()
{
    FPanel->Prober()->SetProbeFunc([](const QString &) { return poRefused; });
    Fill(3);
    QVERIFY(FPanel->Prober()->WaitForDone(5000));
    QTest::qWait(20);
    FPane->Flush();
    // One warning that says why and how to allow probes; no device is refused.
    QCOMPARE(FPane->View().MessageTexts(), QStringList{TDevListPanel::ProbeRefusedWarning()});
    QVERIFY(TDevListPanel::ProbeRefusedWarning().contains(QStringLiteral("ping_group_range")));
    for (int r = 0; r < 3; ++r) {
        QVERIFY(FPanel->DevOfRow(r)->PingReply());
        QCOMPARE(FPanel->Model()->Image(r), int(TUiImages::imUnchecked));
    }
    QSignalSpy read(FPanel, &TDevListPanel::readDeviceRequested);
    QTest::mouseClick(FPanel->View()->viewport(), Qt::LeftButton, {}, CellCentre(2, 1));
    QCOMPARE(read.size(), 1);
}

void TestDevList::staleProbeDropped()
{
    // Probes that finish after the list was emptied and refilled must not mark the new rows.
    QSemaphore release;
    FPanel->Prober()->SetProbeFunc([&release](const QString &) {
        release.acquire();
        return poNoReply;
    });
    Fill(2);
    FTrx->ClearDevices();
    FPanel->Prober()->SetProbeFunc([](const QString &) { return poReply; });
    Fill(2); // the same addresses in the same rows
    release.release(2);
    QVERIFY(FPanel->Prober()->WaitForDone(5000));
    QTest::qWait(50);
    for (int r = 0; r < 2; ++r) {
        QVERIFY(FPanel->DevOfRow(r)->PingReply());
        QCOMPARE(FPanel->Model()->Image(r), int(TUiImages::imUnchecked));
    }
    FPane->Flush();
    QCOMPARE(FPane->View().Texts().size(), 0);
}

void TestDevList::probesRunOnBoundedPool()
{
    std::atomic<int> running{0}, peak{0};
    FPanel->Prober()->SetProbeFunc([&](const QString &) {
        const int now = ++running;
        int p = peak;
        while (now > p && !peak.compare_exchange_weak(p, now)) {
        }
        QThread::msleep(5);
        --running;
        return poReply;
    });
    Fill(200);
    QVERIFY(FPanel->Prober()->WaitForDone(30000));
    QVERIFY(peak <= TReachProbe::ciMaxThreads);
    QVERIFY(peak >= 2); // they do run side by side
}

void TestDevList::probesWaitForAnswersToStop()
{
    // Probes start once the devices stop arriving, without anyone waiting for them; a stream
    // that does not stop holds them back no longer than the bound.
    TReachProbe probe;
    std::atomic<int> started{0};
    probe.SetProbeFunc([&](const QString &) {
        ++started;
        return poReply;
    });
    QList<int> rows;
    connect(&probe, &TReachProbe::probed, this, [&](quint64, int AiRow, const QString &, int) { rows << AiRow; });
    probe.Start(1, 0, QStringLiteral("198.18.1.2"));
    probe.Start(1, 1, QStringLiteral("198.18.1.3"));
    QCOMPARE(started.load(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(rows.size(), 2, 5000);

    QElapsedTimer stream;
    stream.start();
    int sent = 0;
    while (stream.elapsed() < 3 * TReachProbe::ciMaxDeferMs) {
        probe.Start(2, sent++, QStringLiteral("198.18.1.4"));
        QTest::qWait(TReachProbe::ciQuietMs / 4);
    }
    QVERIFY2(started.load() > 2, "no probe started while the devices kept arriving");
    QTRY_COMPARE_WITH_TIMEOUT(rows.size(), sent + 2, 5000);

    // Emptying the list drops the probes that still wait.
    started = 0;
    probe.Start(3, 0, QStringLiteral("198.18.1.5"));
    probe.DropQueued();
    QTest::qWait(3 * TReachProbe::ciQuietMs);
    QCOMPARE(started.load(), 0);
}

void TestDevList::proberGoesWithoutWaitingForProbes()
{
    // A probe waits up to a second for its answer; the window (a new search, a transport
    // switch, the end of the program) never waits for it.
    QSemaphore started, answer;
    std::atomic<int> answered{-1}; // 1: its answer came, 0: it gave up waiting
    auto *probe = new TReachProbe;
    probe->SetProbeFunc([&](const QString &) {
        started.release();
        answered = answer.tryAcquire(1, 5000) ? 1 : 0;
        return poReply;
    });
    QSignalSpy outcomes(probe, &TReachProbe::probed);
    probe->Start(1, 0, QStringLiteral("198.18.1.2"));
    probe->WaitForDone(0); // starts it without waiting
    QVERIFY(started.tryAcquire(1, 5000));
    delete probe;
    QCOMPARE(answered.load(), -1); // the prober went while its probe was still waiting
    answer.release();
    QTRY_COMPARE(answered.load(), 1);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(outcomes.size(), 0);
}

void TestDevList::findBox()
{
    QLineEdit *find = FPanel->FindEdit();
    // The hint is a placeholder, in the window's language; the box itself starts empty.
    QVERIFY(find->text().isEmpty());
    QCOMPARE(find->placeholderText(), QCoreApplication::translate("uDevListPanel", "查找设备 ..."));
    FTrx->Answer(QStringLiteral("198.18.1.5"), QStringLiteral("north"), QStringLiteral("0256C6000001"));
    FTrx->Answer(QStringLiteral("198.18.1.6"), QStringLiteral("X0A"), QStringLiteral("0256C6000002"));
    FTrx->Answer(QStringLiteral("198.18.1.7"), QStringLiteral("south"), QStringLiteral("0256C60000FF"));
    FTrx->Answer(QStringLiteral("198.18.1.8"), QStringLiteral("east"), QStringLiteral("0256C600000A"));
    auto selected = [this] {
        const QModelIndexList rows = FPanel->View()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    };
    find->setText(QStringLiteral("0a")); // any letter case, any of the four texts
    QCOMPARE(selected(), 1);
    QTest::keyClick(find, Qt::Key_Return);
    QCOMPARE(selected(), 3);
    QTest::keyClick(find, Qt::Key_Return); // nothing follows: stays, no wrap
    QCOMPARE(selected(), 3);
    find->setText(QString()); // empty: nothing changes
    QCOMPARE(selected(), 3);
    find->setText(QStringLiteral("nowhere"));
    QCOMPARE(selected(), -1);
    // A click into the box selects its whole text.
    find->setText(QStringLiteral("198"));
    QTest::mouseClick(find, Qt::LeftButton);
    QCOMPARE(find->selectedText(), QStringLiteral("198"));
}

void TestDevList::findIsPlainLookUp()
{
    Fill(4);
    // Whatever waits in the event queue (a reply, a search that empties the list) runs after
    // the find, never in the middle of it.
    bool ranDuring = false;
    bool done = false;
    QMetaObject::invokeMethod(
            this,
            [&] {
                ranDuring = !done;
                FTrx->ClearDevices();
            },
            Qt::QueuedConnection);
    FPanel->FindEdit()->setText(QStringLiteral("M3"));
    done = true;
    QCOMPARE(FPanel->View()->selectionModel()->selectedRows().value(0).row(), 3);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    QVERIFY(!ranDuring);
    QCOMPARE(FPanel->Model()->rowCount(), 0);
}

QTEST_MAIN(TestDevList)
#include "tst_devlist.moc"
