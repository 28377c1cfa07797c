// The real main window against simulated modules, end to end: the simulator runs in the module
// namespace, the window on this thread inside the workbench namespace (offscreen). A press on
// "刷新设备列表" lists every module once per interface it answered on, the reachability probes
// find them all, and the CAN status reports of the current module reach the monitor.
#include "LogLanguage.h"
#include "MainParts.h"
#include "ui/app/uUiLanguage.h"
#include "SimLauncher.h"
#include "TestNet.h"
#include "model/uDevice.h"
#include "support/uIniSettings.h"
#include "trx/uUdpTrx.h"
#include "ui/app/uUiImages.h"
#include "ui/devices/uCanMonitor.h"
#include "ui/devices/uDevListModel.h"
#include "ui/devices/uDevListPanel.h"
#include "ui/devices/uReachProbe.h"
#include "ui/frame/uLogView.h"
#include "ui/frame/uMain.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

class TestWorkbenchE2e : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchListsEveryModuleAndMonitorsCan();
};

void TestWorkbenchE2e::searchListsEveryModuleAndMonitorsCan()
{
    TTestNet net;
    net.BuildStandard(2);
    VIREO_REQUIRE_TESTNET(net);
    // Two modules, both reachable over both of the workbench's interfaces.
    QVERIFY(net.AddAddress(net.Ns("mod"), QStringLiteral("net1"), QStringLiteral("198.18.1.3/24")));
    QVERIFY2(StartSimulator(net, net.Ns("mod"), {"--ips", "198.18.1.2,198.18.1.3", "--can-interval", "100"}),
             qPrintable(SimulatorError()));

    QTemporaryDir dir;
    IniCreateAndLoad(dir.filePath(QStringLiteral("Cfg.ini")));
    {
        VIREO_ENTER_NS(scope, net.Ns("wb"));
        TfrmMain win;
        win.resize(1400, 900);
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        QVERIFY(Parts(win).TrxObject()); // the first show chose the network transport

        // What the grid does on a read: the module becomes current and is talked to.
        QObject::connect(Parts(win).DevList(), &TDevListPanel::readDeviceRequested, &win, [&win](TDevice *ADev) {
            Parts(win).Trx()->SetCurrentDev(ADev);
            Parts(win).Trx()->SendStrToDev(ADev, QStringLiteral("AT+E=ON\r"));
        });

        Parts(win).SearchButton()->click(); // "刷新设备列表"
        TDevListModel *model = Parts(win).DevList()->Model();
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 4, 10000);
        QTest::qWait(300);
        QCOMPARE(model->rowCount(), 4); // no more answers
        QMap<QString, int> perModule;
        QSet<int> bindings;
        for (int r = 0; r < 4; ++r) {
            perModule[model->DevOfRow(r)->DsIp()]++;
            bindings << model->DevOfRow(r)->BindIndex();
        }
        QCOMPARE(perModule.value(QStringLiteral("198.18.1.2")), 2);
        QCOMPARE(perModule.value(QStringLiteral("198.18.1.3")), 2);
        QCOMPARE(bindings.size(), 2);
        QVERIFY(Parts(win).ActionSearch()->isEnabled()); // enabled again after the wait

        // Every probe answers (root may send ICMP echo in the namespace): no row refused.
        QVERIFY(Parts(win).DevList()->Prober()->WaitForDone(10000));
        QTest::qWait(50);
        for (int r = 0; r < 4; ++r) {
            QVERIFY(model->DevOfRow(r)->PingReply());
            QCOMPARE(model->Image(r), int(TUiImages::imUnchecked));
        }

        // A click on the first row ticks it alone and makes it current; its CAN reports arrive.
        const QRect cell = Parts(win).DevList()->View()->visualRect(model->index(0, TDevListModel::colName));
        QTest::mouseClick(Parts(win).DevList()->View()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(Parts(win).Trx()->GetCurrentDev(), model->DevOfRow(0));
        QVERIFY(model->Ticked(0));
        TCanMonitor *monitor = Parts(win).CanMonitor();
        QTRY_COMPARE_WITH_TIMEOUT(TCanMonitor::RowText(monitor->Row(0x10)), QStringLiteral("已连接"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(TCanMonitor::RowText(monitor->Row(0x0C)) != QLatin1String("0"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(TCanMonitor::RowText(monitor->Row(0x03)), QStringLiteral("溢出"), 5000);
        Parts(win).LogView()->Pane()->Flush();
        QVERIFY(!Parts(win).LogView()->toPlainText().contains(QStringLiteral("收到未知CAN状态上报")));

        // A second search empties the list and fills it again; the view lives through it.
        Parts(win).SearchButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 4, 10000);
        QVERIFY(!model->Ticked(0));
        // Every line the log showed is in the window's language.
        Parts(win).LogView()->Pane()->Flush();
        const QStringList english = UntranslatedLines(Parts(win).LogView()->toPlainText());
        QVERIFY2(english.isEmpty(), qPrintable(english.join(u'\n')));
    }
    IniSaveAndFree(dir.filePath(QStringLiteral("Cfg.ini")));
}

QTEST_MAIN(TestWorkbenchE2e)
#include "tst_workbench_e2e.moc"
