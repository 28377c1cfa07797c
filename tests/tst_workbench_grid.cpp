// The parameter grid inside the real main window, against simulated modules in a test network:
// a click on a listed module reads it into the grid, ticks follow into the selection row and the
// management tool bar, the send box sends to the ticked modules, and a transport switch empties
// the grid.
#include "LogLanguage.h"
#include "MainParts.h"
#include "ui/app/uUiLanguage.h"
#include "ShownMainWindow.h"
#include "SimLauncher.h"
#include "TestCatalogue.h"
#include "TestNet.h"
#include "catalogue/uDmSql.h"
#include "support/uIniSettings.h"
#include "ui/devices/uDevListModel.h"
#include "ui/devices/uDevListPanel.h"
#include "ui/frame/uMain.h"
#include "ui/frame/uSendBox.h"
#include "ui/params/uCmdExec.h"
#include "ui/params/uMgrToolBar.h"
#include "ui/params/uParamGrid.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

class TestWorkbenchGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clickReadsTicksShowSendBoxSends();
};

void TestWorkbenchGrid::clickReadsTicksShowSendBoxSends()
{
    QTemporaryDir dir;
    const QString cat = dir.filePath("cat.db");
    QString error;
    QVERIFY2(WriteTestCatalogue(cat, &error), qPrintable(error));
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY(net.AddAddress(net.Ns("mod"), "net1", "198.18.1.3/24"));
    QVERIFY2(StartSimulator(net, net.Ns("mod"), {"--ips", "198.18.1.2,198.18.1.3", "--catalogue", cat}),
             qPrintable(SimulatorError()));
    IniCreateAndLoad(dir.filePath("Cfg.ini"));
    {
        VIREO_ENTER_NS(scope, net.Ns("wb"));
        QVERIFY(InstallLanguage(QStringLiteral("zh")));
        TShownMainWindow shown;
        QVERIFY(shown.Show(cat));
        TfrmMain &win = shown.Win;
        TParamGrid *grid = Parts(win).ParamGrid();
        QVERIFY(grid && grid->isVisible());
        QVERIFY(!Parts(win).MgrToolBar()->isVisible());

        Parts(win).SearchButton()->click();
        TDevListModel *model = Parts(win).DevList()->Model();
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 2, 10000);

        // A click reads the module: every row answered with the module's values.
        const QRect cell = Parts(win).DevList()->View()->visualRect(model->index(0, TDevListModel::colName));
        QTest::mouseClick(Parts(win).DevList()->View()->viewport(), Qt::LeftButton, {}, cell.center());
        TDevice *first = model->DevOfRow(0);
        QCOMPARE(grid->Device(), first);
        QTRY_VERIFY_WITH_TIMEOUT(grid->GridRowByName("cxGrid_Cmd_SOCK")->Style == cxStyleQueryResultSuccess, 10000);
        QCOMPARE(TParamGrid::GetsParamsByGridRow(grid->GridRowByName("cxGrid_Cmd_SOCK")),
                 QStringLiteral("TCP,10.0.0.9,8899"));
        QVERIFY(grid->isEnabled());
        // The click ticked the row ("自动单选"): one device selected, the tool bar shows.
        QVERIFY(Parts(win).MgrToolBar()->isVisible());
        QCOMPARE(grid->Model()->index(0, 0).data().toString(), Parts(win).Trx()->GetDevsRowCaption());

        // Both ticked: the selection row follows.
        Parts(win).DevList()->CheckAllDevs(1);
        QVERIFY(grid->Model()->index(0, 0).data().toString().contains(QStringLiteral("共 2 个设备")));

        // The send box reaches both ticked modules (Ctrl+Enter in the box).
        QMap<QString, QStringList> received;
        connect(Parts(win).TrxObject(), &TTrx::textReceived, this,
                [&](TDevice *ADev, const QString &AsText) { received[ADev->DsIp()] << AsText; });
        QPlainTextEdit *box = Parts(win).SendBox()->Edit();
        box->setPlainText("AT+E=ON");
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(received.value("198.18.1.2").join("").contains("+OK"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(received.value("198.18.1.3").join("").contains("+OK"), 5000);
        QVERIFY(!box->isReadOnly());

        // "查版本号" asks both.
        received.clear();
        QTest::mouseClick(Parts(win).MgrToolBar()->Button("查版本号"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(received.value("198.18.1.2").join("").contains("+OK=V2.1.7"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(received.value("198.18.1.3").join("").contains("+OK=V2.1.7"), 5000);

        // A new search leaves the rows on screen without their parameters; a switch empties them.
        Parts(win).SearchButton()->click();
        QVERIFY(grid->GridRowByName("cxGrid_Cmd_SOCK"));
        QCOMPARE(grid->Device(), nullptr);
        Parts(win).ActionUseUdp()->trigger();
        QVERIFY(grid->Model()->IsEmpty());
        QVERIFY(!Parts(win).MgrToolBar()->isVisible());
        // Every line the log showed is in the window's language.
        Parts(win).LogView()->Pane()->Flush();
        const QStringList english = UntranslatedLines(Parts(win).LogView()->toPlainText());
        QVERIFY2(english.isEmpty(), qPrintable(english.join(u'\n')));
    }
    IniSaveAndFree(dir.filePath("Cfg.ini"));
}

QTEST_MAIN(TestWorkbenchGrid)
#include "tst_workbench_grid.moc"
