// The fleet operations' dialogs, standalone on the offscreen platform, against the simulator in
// a test network: "批量升级" upgrades four modules, one with a wrong firmware identity failing
// alone; failed rows are retried; closing during a run asks and cancels only when told to; an
// unreadable file is refused with a message and no row touched. "批量设置IP" gives modules
// sharing one factory address sequential addresses, passing over a taken one, and refuses plans
// that leave the subnet or run out. Every control is reachable by keyboard and has an
// accessible name.
#include "catalogue/uDmSql.h"
#include "fwup/uFwUpSvr.h"
#include "model/uDevice.h"
#include "trx/uRangeSearch.h"
#include "trx/uUdpTrx.h"
#include "ui/fleet/uAddressDlg.h"
#include "ui/fleet/uFwUpBatchDlg.h"
#include "ui/fleet/uRangeSearchDlg.h"

#include "Screenshot.h"
#include "TestNet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString Mac(int AiModule) { return QStringLiteral("02560000AA%1").arg(AiModule, 2, 16, QLatin1Char('0')).toUpper(); }

QString WriteFirmware(const QTemporaryDir &ADir, int AiBody)
{
    QByteArray body(AiBody, Qt::Uninitialized);
    QRandomGenerator(AiBody).fillRange(reinterpret_cast<quint32 *>(body.data()), body.size() / 4);
    QFile f(ADir.filePath("fw.bin"));
    f.open(QIODevice::WriteOnly);
    f.write("VR01" + body);
    return f.fileName();
}

QString Cell(const QTableWidget *ATable, int AiRow, int AiCol) { return ATable->item(AiRow, AiCol)->text(); }

// Part of a compound control (a spin box's editor, a table's corner button): named by it.
bool Inner(const QWidget *AWidget, const QWidget *ATop)
{
    for (const QWidget *p = AWidget->parentWidget(); p && p != ATop; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QAbstractItemView *>(p))
            return true;
    return false;
}

// Every control of AWidget that takes the focus carries a name a screen reader can say.
QStringList Unnamed(QWidget *AWidget)
{
    QStringList out;
    for (QWidget *w : AWidget->findChildren<QWidget *>())
        if (!Inner(w, AWidget)
            && (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QSpinBox *>(w)
             || qobject_cast<QComboBox *>(w) || qobject_cast<QTableWidget *>(w))
            && w->accessibleName().isEmpty())
            out << w->objectName();
    return out;
}

// Tab from the focus widget until AButton has the focus (at most one round), then Space.
bool Press(QAbstractButton *AButton)
{
    for (int i = 0; i < 20 && QApplication::focusWidget() != AButton; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (QApplication::focusWidget() != AButton)
        return false;
    QTest::keyClick(AButton, Qt::Key_Space);
    return true;
}

} // namespace

class TstFleetDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void batchUpgradeDialog();
    void rangeSearchDialog();
    void addressDialog();
};

void TstFleetDialogs::batchUpgradeDialog()
{
    TTestNet net;
    net.BuildStandard(1);
    net.AddAddresses(net.Ns("mod"), "net1", "198.18.1.3", 3);
    VIREO_REQUIRE_TESTNET(net);
    QProcess *sim = net.Start(net.Ns("mod"), QStringLiteral(VIREO_BIN_DIR "/vireo-sim"),
                              {"--no-udp", "--upgrade", "--bootp-retry", "300", "--ip", "198.18.1.2", "--modules", "4",
                               "--mac", Mac(1), "--upgrade-fault-of", Mac(3) + "=wrong-id", "--tftp-option",
                               "blksize=1428"});
    QVERIFY(sim);
    QByteArray simOut;
    QTRY_VERIFY_WITH_TIMEOUT((simOut += sim->readAllStandardOutput()).contains("vireo-sim ready"), 15000);
    QTemporaryDir dir;
    const QString fw = WriteFirmware(dir, 200000);

    VIREO_ENTER_NS(scope, net.Ns("wb"));
    std::vector<TrFwUpTarget> targets;
    for (int i = 1; i <= 4; ++i)
        targets.push_back(TrFwUpTarget{Mac(i), QStringLiteral("198.18.1.%1").arg(i + 1), "198.18.1.1", 0, QString()});
    TFwUpBatchDlg dlg(std::make_shared<TFwUpSvr>(), targets);
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QVERIFY2(Unnamed(&dlg).isEmpty(), qPrintable(Unnamed(&dlg).join(' ')));
    QTableWidget *table = dlg.Table();
    auto *start = dlg.findChild<QAbstractButton *>("BatchStart");
    auto *retry = dlg.findChild<QAbstractButton *>("BatchRetry");
    auto *file = dlg.findChild<QLineEdit *>("BatchFile");
    auto *message = dlg.findChild<QLabel *>("BatchMessage");
    QVERIFY(start && retry && file && message);
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(Cell(table, 2, TFwUpBatchDlg::colMac), Mac(3));
    QVERIFY(!start->isEnabled());   // no file yet
    QVERIFY(!retry->isEnabled());

    // A file that cannot be read: refused with the reason, no module touched.
    file->setText(dir.filePath("absent.bin"));
    QVERIFY(Press(start));
    QVERIFY2(message->text().contains("absent.bin"), qPrintable(message->text()));
    QVERIFY(!dlg.Batch().IsRunning());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(Cell(table, i, TFwUpBatchDlg::colResult), TFwUpBatch::StateText(rsQueued));

    // The upgrade, started from the keyboard: three succeed, the wrong identity fails alone.
    QSignalSpy finished(&dlg.Batch(), &TFwUpBatch::finished);
    file->setFocus();
    file->setText(fw);
    dlg.SetParallel(2);
    QVERIFY(Press(start));
    QVERIFY2(dlg.Batch().IsRunning(), qPrintable(message->text()));
    QCOMPARE(dlg.Batch().Parallel(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    SaveShot(&dlg, "batch-upgrade");
    for (int i : {0, 1, 3}) {
        QCOMPARE(Cell(table, i, TFwUpBatchDlg::colResult), TFwUpBatch::StateText(rsSucceeded));
        QCOMPARE(Cell(table, i, TFwUpBatchDlg::colBytes), QStringLiteral("195.3 / 195.3"));
    }
    QVERIFY2(Cell(table, 2, TFwUpBatchDlg::colResult).contains("标识不匹配"), qPrintable(Cell(table, 2, 5)));
    QVERIFY(message->text().contains("3"));
    QTRY_VERIFY_WITH_TIMEOUT((simOut += sim->readAllStandardOutput()).count("upgrade-ok") == 3, 5000);

    // Retry: only the failed row runs again (and fails again).
    QVERIFY(retry->isEnabled());
    QVERIFY(Press(retry));
    QVERIFY(dlg.Batch().IsRunning());
    QCOMPARE(dlg.Batch().Row(2).iAttempts, 2);
    QCOMPARE(dlg.Batch().Row(0).iAttempts, 1);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 30000);
    QCOMPARE(dlg.Batch().Row(2).eState, rsFailed);

    // Closing during a run asks: "no" keeps the window and the run, "yes" cancels and closes.
    int asked = 0;
    bool answer = false;
    dlg.SetConfirmClose([&] {
        ++asked;
        return answer;
    });
    dlg.close();   // not running: no question
    QCOMPARE(asked, 0);
    dlg.show();
    QVERIFY(dlg.Batch().RetryFailed() == 1);
    QVERIFY(dlg.Batch().IsRunning());
    QTest::keyClick(dlg.windowHandle(), Qt::Key_Escape);
    QCOMPARE(asked, 1);
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.Batch().IsRunning());
    answer = true;
    dlg.close();
    QCOMPARE(asked, 2);
    QVERIFY(!dlg.isVisible());
    QVERIFY(!dlg.Batch().IsRunning());
    QCOMPARE(dlg.Batch().Row(2).eState, rsCancelled);
    QCOMPARE(dlg.Batch().Row(0).eState, rsSucceeded);
}

void TstFleetDialogs::rangeSearchDialog()
{
    TTestNet net;
    net.BuildStandard(1);
    net.AddRouter();
    net.AddAddresses(net.Ns("far"), "net", "198.19.16.1", 5);
    VIREO_REQUIRE_TESTNET(net);
    QProcess *sim = net.Start(net.Ns("far"), QStringLiteral(VIREO_BIN_DIR "/vireo-sim"),
                              {"--ip", "198.19.16.1", "--modules", "5"});
    QVERIFY(sim);
    QByteArray simOut;
    QTRY_VERIFY_WITH_TIMEOUT((simOut += sim->readAllStandardOutput()).contains("vireo-sim ready"), 15000);

    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TUdpTrx trx;
    TrUdpTrxParam param;
    param._sSearchWord = gsDefSearchWord;
    param._iSearchPort = 48899;
    trx.SetTrxParam(param);
    QVERIFY(trx.Search());   // the broadcast: nothing from behind the router
    QTest::qWait(300);
    QCOMPARE(trx.GetDevices()->Count(), 0);

    TRangeSearchDlg dlg(&trx);
    dlg.SetAnswerWaitMs(300);
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QVERIFY2(Unnamed(&dlg).isEmpty(), qPrintable(Unnamed(&dlg).join(' ')));
    auto *ranges = dlg.findChild<QLineEdit *>("RangeRanges");
    auto *oneIp = dlg.findChild<QLineEdit *>("RangeOneIp");
    auto *start = dlg.findChild<QAbstractButton *>("RangeStart");
    auto *add = dlg.findChild<QAbstractButton *>("RangeAdd");
    auto *cancel = dlg.findChild<QAbstractButton *>("RangeCancel");
    auto *message = dlg.findChild<QLabel *>("RangeMessage");
    auto *progress = dlg.findChild<QProgressBar *>("RangeProgress");
    QVERIFY(ranges && oneIp && start && add && cancel && message && progress);
    QSignalSpy finished(&dlg.Search(), &TRangeSearch::finished);
    QSignalSpy used(&dlg, &TRangeSearchDlg::rangesUsed);

    // One address by "添加设备": listed; an address where nobody answers: said so.
    oneIp->setFocus();
    oneIp->setText("198.19.16.2");
    QVERIFY(Press(add));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QCOMPARE(trx.GetDevices()->Count(), 1);
    QCOMPARE(trx.GetDevices()->GetItem(0)->DsIp(), QStringLiteral("198.19.16.2"));
    QVERIFY2(message->text().contains("198.19.16.2"), qPrintable(message->text()));
    oneIp->setText("198.19.16.99");
    QTest::keyClick(oneIp, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 5000);
    QCOMPARE(trx.GetDevices()->Count(), 1);
    QCOMPARE(message->text(), QStringLiteral("198.19.16.99 没有应答"));
    QVERIFY(used.isEmpty());

    // Refused with the typed text quoted: too large a range, nothing sent.
    ranges->setFocus();
    ranges->setText("198.18.0.0/15");
    QVERIFY(Press(start));
    QVERIFY(!dlg.Search().IsRunning());
    QVERIFY2(message->text().contains("198.18.0.0/15"), qPrintable(message->text()));
    QVERIFY(used.isEmpty());

    // The range search: every module behind the router joins the list, once.
    ranges->setText("198.19.16.0/24, 198.19.16.1-198.19.16.9");
    dlg.SetRate(5000);
    ranges->setFocus();
    QVERIFY(Press(start));
    QVERIFY(dlg.Search().IsRunning());
    QCOMPARE(used.size(), 1);
    QCOMPARE(used.first().at(0).toString(), QStringLiteral("198.19.16.0/24, 198.19.16.1-198.19.16.9"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, 10000);
    QCOMPARE(finished.last().at(0).toBool(), false);
    QCOMPARE(trx.GetDevices()->Count(), 5);
    QCOMPARE(progress->value(), progress->maximum());
    QCOMPARE(message->text(), QStringLiteral("搜索结束: 找到 4 台设备"));   // .2 was listed before
    SaveShot(&dlg, "range-search");

    // Cancel: a slow search stops where it is.
    ranges->setText("198.19.0.0/16");
    dlg.SetRate(200);
    ranges->setFocus();
    QVERIFY(Press(start));
    QTest::qWait(200);
    QVERIFY(cancel->isEnabled());
    QVERIFY(Press(cancel));
    QCOMPARE(finished.size(), 4);
    QCOMPARE(finished.last().at(0).toBool(), true);
    QVERIFY(!dlg.Search().IsRunning());
    QVERIFY(dlg.Search().Done() < 65536);
    QVERIFY2(message->text().startsWith("搜索已取消"), qPrintable(message->text()));
}

void TstFleetDialogs::addressDialog()
{
    constexpr int cFleet = 4;
    const QString factory = QStringLiteral("198.18.1.7");
    TTestNet net;
    net.BuildStandard(1);
    // The fleet in a namespace of its own, holding the factory address and the addresses it will
    // be given; something else answers at 198.18.1.12 already.
    const QString fleet = net.AddHost("fleet", 1, 250);
    net.AddAddress(fleet, "net1", factory + "/24");
    net.AddAddresses(fleet, "net1", "198.18.1.10", 8);
    net.AddAddress(net.Ns("mod"), "net1", "198.18.1.12/24");
    VIREO_REQUIRE_TESTNET(net);
    QProcess *sim = net.Start(fleet, QStringLiteral(VIREO_BIN_DIR "/vireo-sim"),
                              {"--same-ip", "--ip", factory, "--modules", QString::number(cFleet), "--restart-ms", "100"});
    QVERIFY(sim);
    QProcess *other = net.Start(net.Ns("mod"), QStringLiteral(VIREO_BIN_DIR "/vireo-sim"), {"--ip", "198.18.1.12"});
    QVERIFY(other);
    QByteArray simOut, otherOut;
    QTRY_VERIFY_WITH_TIMEOUT((simOut += sim->readAllStandardOutput()).contains("vireo-sim ready"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT((otherOut += other->readAllStandardOutput()).contains("vireo-sim ready"), 15000);

    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TDataModuleSql catalogue;
    QVERIFY(catalogue.SetDatabase(QStringLiteral(VIREO_BIN_DIR "/Cmdbase.db")));
    TUdpTrx trx;
    TrUdpTrxParam param;
    param._sSearchWord = gsDefSearchWord;
    param._iSearchPort = 48899;
    trx.SetTrxParam(param);
    auto listed = [&] {
        QStringList ips;
        for (int i = 0; i < trx.GetDevices()->Count(); ++i)
            ips << trx.GetDevices()->GetItem(i)->BindPeerIP();
        ips.sort();
        return ips;
    };
    QVERIFY(trx.Search());
    // The four modules share one path: the list holds it once, beside the other module.
    QTRY_COMPARE_WITH_TIMEOUT(listed(), (QStringList{"198.18.1.12", factory}), 5000);
    TDevice *ticked = nullptr;
    for (int i = 0; i < trx.GetDevices()->Count(); ++i)
        if (trx.GetDevices()->GetItem(i)->BindPeerIP() == factory)
            ticked = trx.GetDevices()->GetItem(i);

    TAddressDlg dlg(&trx, catalogue, {ticked});
    QStringList log, asked;
    connect(&dlg, &TAddressDlg::logLine, &dlg, [&](const QString &AsLine) { log << AsLine; });
    dlg.SetConfirm([&](const QString &AsQuestion) {
        asked << AsQuestion;
        return true;
    });
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QVERIFY2(Unnamed(&dlg).isEmpty(), qPrintable(Unnamed(&dlg).join(' ')));
    auto *start = dlg.findChild<QLineEdit *>("AddressStart");
    auto *mask = dlg.findChild<QLineEdit *>("AddressMask");
    auto *gateway = dlg.findChild<QLineEdit *>("AddressGateway");
    auto *order = dlg.findChild<QComboBox *>("AddressOrder");
    auto *preview = dlg.findChild<QAbstractButton *>("AddressPreview");
    auto *run = dlg.findChild<QAbstractButton *>("AddressRun");
    auto *message = dlg.findChild<QLabel *>("AddressMessage");
    QVERIFY(start && mask && gateway && order && preview && run && message);
    QTableWidget *table = dlg.Table();

    // Whoever shares the ticked address joins; the mask and gateway are the first module's.
    QTRY_VERIFY_WITH_TIMEOUT(dlg.IsReady(), 10000);
    QCOMPARE(int(dlg.Modules().size()), cFleet);
    QCOMPARE(table->rowCount(), cFleet);
    QCOMPARE(mask->text(), QStringLiteral("255.255.255.0"));
    QCOMPARE(gateway->text(), QStringLiteral("192.168.0.1"));   // as shipped
    QVERIFY(!run->isEnabled());

    // Refused, with the reason and nothing planned: the modules' gateway outside the new subnet,
    // a start beyond the mask's subnet, too few addresses left.
    struct TrCase
    {
        QString sStart, sMask, sGateway, sSays;
    };
    const QList<TrCase> refusals{
        {"198.18.1.10", "255.255.255.0", "192.168.0.1", "不在起始IP的子网"},
        {"198.18.1.255", "255.255.255.0", "198.18.1.254", "网络地址或广播地址"},
        {"198.18.2.10", "255.255.255.0", "198.18.1.254", "不在起始IP的子网"},
        {"198.18.1.252", "255.255.255.0", "198.18.1.1", "地址不够"},
    };
    for (const TrCase &c : refusals) {
        start->setText(c.sStart);
        mask->setText(c.sMask);
        gateway->setText(c.sGateway);
        start->setFocus();
        QVERIFY(Press(preview));
        QVERIFY2(message->text().startsWith("无法分配: ") && message->text().contains(c.sSays),
                 qPrintable(c.sStart + ": " + message->text()));
        QVERIFY(!run->isEnabled());
        QCOMPARE(table->rowCount(), cFleet);
        QVERIFY(Cell(table, 0, TAddressDlg::colNewIp).isEmpty());
    }

    // The preview in MAC order: .10, .11, .13, .14; .12 answers already and is marked.
    start->setText("198.18.1.10");
    gateway->setText("198.18.1.254");
    order->setFocus();
    QTest::keyClick(order, Qt::Key_Down);
    QCOMPARE(order->currentIndex(), 1);
    QVERIFY(Press(preview));
    QTRY_VERIFY_WITH_TIMEOUT(run->isEnabled(), 10000);
    QCOMPARE(table->rowCount(), cFleet + 1);
    QStringList macs;
    for (const TrAddrRunModule &m : dlg.Modules())
        macs << m.sMac;
    macs.sort();
    const QStringList planned{"198.18.1.10", "198.18.1.11", "198.18.1.13", "198.18.1.14"};
    QStringList newIps;
    for (int r = 0, k = 0; r < table->rowCount(); ++r) {
        if (Cell(table, r, TAddressDlg::colMac).isEmpty()) {
            QCOMPARE(Cell(table, r, TAddressDlg::colNewIp), QStringLiteral("198.18.1.12"));
            QVERIFY2(Cell(table, r, TAddressDlg::colResult).startsWith("跳过"), qPrintable(Cell(table, r, 4)));
            continue;
        }
        QCOMPARE(Cell(table, r, TAddressDlg::colMac), macs.at(k++));
        QCOMPARE(Cell(table, r, TAddressDlg::colIp), factory);
        newIps << Cell(table, r, TAddressDlg::colNewIp);
    }
    QCOMPARE(newIps, planned);
    SaveShot(&dlg, "address-preview");

    // The run, confirmed: every module answers at its planned address.
    QSignalSpy finished(&dlg.Run(), &TAddressRun::finished);
    QVERIFY(Press(run));
    QCOMPARE(asked.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QCOMPARE(finished.first().at(0).toInt(), 0);
    for (const TrAddrRunResult &r : dlg.Run().Results())
        QVERIFY2(r.eState == arOk, qPrintable(r.sMac + " " + r.sNewIp));
    for (int r = 0; r < table->rowCount(); ++r)
        if (!Cell(table, r, TAddressDlg::colMac).isEmpty())
            QVERIFY2(Cell(table, r, TAddressDlg::colResult).startsWith("成功"), qPrintable(Cell(table, r, 4)));
    QVERIFY2(message->text().startsWith("设置结束: 4 台成功"), qPrintable(message->text()));
    QCOMPARE(log.filter(" -> ").size(), cFleet);
    QVERIFY(!run->isEnabled());
    SaveShot(&dlg, "address-result");

    // A search afterwards lists each module at its planned address.
    QVERIFY(trx.Search());
    QTRY_COMPARE_WITH_TIMEOUT(listed(), (QStringList{"198.18.1.10", "198.18.1.11", "198.18.1.12", "198.18.1.13",
                                                     "198.18.1.14"}),
                              5000);
    for (int i = 0; i < trx.GetDevices()->Count(); ++i) {
        const TDevice *d = trx.GetDevices()->GetItem(i);
        const int k = int(planned.indexOf(d->BindPeerIP()));
        if (k >= 0)
            QCOMPARE(d->DsMac(), macs.at(k));
    }

    // A failure, with "停止设置" chosen: an address the module cannot take (its namespace does not
    // hold it) leaves it silent; it is reported with both addresses and the next is left alone.
    QList<TDevice *> two;
    for (int i = 0; i < trx.GetDevices()->Count(); ++i)
        if (QStringList{"198.18.1.10", "198.18.1.11"}.contains(trx.GetDevices()->GetItem(i)->BindPeerIP()))
            two << trx.GetDevices()->GetItem(i);
    QCOMPARE(two.size(), 2);
    TAddressDlg again(&trx, catalogue, two);
    again.SetVerifyMs(1500);
    again.SetConfirm([](const QString &) { return true; });
    again.show();
    QTRY_VERIFY_WITH_TIMEOUT(again.IsReady(), 10000);
    QCOMPARE(int(again.Modules().size()), 2);
    auto *failStart = again.findChild<QLineEdit *>("AddressStart");
    auto *onFailure = again.findChild<QComboBox *>("AddressOnFailure");
    auto *failRun = again.findChild<QAbstractButton *>("AddressRun");
    auto *failMessage = again.findChild<QLabel *>("AddressMessage");
    QCOMPARE(again.findChild<QLineEdit *>("AddressGateway")->text(), QStringLiteral("198.18.1.254"));   // read back
    failStart->setText("198.18.1.100");
    onFailure->setCurrentIndex(1);
    QVERIFY(QMetaObject::invokeMethod(&again, "Preview"));
    QTRY_VERIFY_WITH_TIMEOUT(failRun->isEnabled(), 10000);
    QSignalSpy failFinished(&again.Run(), &TAddressRun::finished);
    QVERIFY(QMetaObject::invokeMethod(&again, "StartRun"));
    QTRY_COMPARE_WITH_TIMEOUT(failFinished.size(), 1, 30000);
    QCOMPARE(failFinished.first().at(0).toInt(), 2);
    const TrAddrRunResult &failed = again.Run().Results().at(0);
    QCOMPARE(failed.eState, arFailed);
    QCOMPARE(failed.eReason, afNotAtNewIp);
    QCOMPARE(again.Run().Results().at(1).eState, arNotAttempted);
    QCOMPARE(Cell(again.Table(), 0, TAddressDlg::colResult),
             QStringLiteral("失败: 已保存并重启, 但 1500 毫秒内在 198.18.1.100 没有应答(原地址 %1)").arg(failed.sOldIp));
    QCOMPARE(Cell(again.Table(), 1, TAddressDlg::colResult), QStringLiteral("未设置"));
    QCOMPARE(failMessage->text(), QStringLiteral("设置结束: 0 台成功, 2 台失败或未设置"));
}

QTEST_MAIN(TstFleetDialogs)
#include "tst_fleet_dialogs.moc"
