// Serial mode of the real main window, end to end through the parameter grid against the
// simulator's module on a pseudo-terminal: the operator types the port path, opens the port,
// enters the configuration state, reads the parameters into the grid, edits one value in its
// editor (saved to the module at once), leaves the configuration state; a fresh serial
// transceiver then reads the saved value back from the module.
#include "GridEditor.h"
#include "MainParts.h"
#include "Screenshot.h"
#include "ShownMainWindow.h"
#include "SimLauncher.h"
#include "TestCatalogue.h"
#include "TestNet.h"

#include "catalogue/uDmSql.h"
#include "support/uIniSettings.h"
#include "trx/uUartTrx.h"
#include "ui/app/uDropDownCombo.h"
#include "ui/files/uExportGroup.h"
#include "ui/frame/uLogView.h"
#include "ui/frame/uMain.h"
#include "ui/serial/uSerialSettings.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The simulator playing one module on a pseudo-terminal, stopped at the end.
struct TSerialSim
{
    QProcess Proc;
    ~TSerialSim()
    {
        Proc.terminate();
        Proc.waitForFinished(5000);
    }
};

int LogCount(TfrmMain &AWin, const QString &AsText)
{
    return int(Parts(AWin).LogView()->toPlainText().count(AsText));
}

// Visible command rows of the grid whose values the last read did not fill in.
QStringList Unanswered(TParamGrid *AGrid)
{
    QStringList out;
    AGrid->Model()->ForEachRow([&](TGridRow *ARow) {
        if (ARow->IsCommand() && AGrid->GetCmdRowVisiable(ARow) && ARow->Style != cxStyleQueryResultSuccess)
            out << ARow->sName;
    });
    return out;
}

} // namespace

class TstWorkbenchSerial : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readEditSaveThroughTheGrid_data();
    void readEditSaveThroughTheGrid();
};

void TstWorkbenchSerial::readEditSaveThroughTheGrid_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::newRow("whole answers") << QStringList{};
    // A module that answers in small pieces with pauses: the replies are put together across reads.
    QTest::newRow("answers in pieces") << QStringList{"--serial-chunk", "5", "--serial-pause", "15"};
}

void TstWorkbenchSerial::readEditSaveThroughTheGrid()
{
    QFETCH(QStringList, simArgs);
    QTemporaryDir dir;
    const QString cat = dir.filePath("cat.db");
    QString error;
    QVERIFY2(WriteTestCatalogue(cat, &error), qPrintable(error));
    TSerialSim sim;
    const QString path = StartSerialSimulator(sim.Proc, QStringList{"--catalogue", cat} + simArgs);
    QVERIFY2(!path.isEmpty(), qPrintable(SimulatorError()));

    // The window never needs the network here; it still runs in a namespace of its own, so
    // that nothing it might send could reach the machine's interfaces.
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    IniCreateAndLoad(dir.filePath("Cfg.ini"));
    {
        VIREO_ENTER_NS(scope, net.Ns("wb"));
        TShownMainWindow shown;
        QVERIFY(shown.Show(cat));
        TfrmMain &win = shown.Win;
        TParamGrid *grid = Parts(win).ParamGrid();

        auto openAndRead = [&] {
            Parts(win).ActionUseUart()->trigger();
            QVERIFY(dynamic_cast<TUartTrx *>(Parts(win).TrxObject()));
            // The operator types the path into "串口号" (pseudo-terminals are not listed).
            QLineEdit *port = Parts(win).Tools()->SerialSettings()->ComboCommName()->lineEdit();
            QVERIFY(port);
            port->selectAll();
            QTest::keyClicks(port, path);
            QVERIFY(Parts(win).ActionSerialSwitch()->isEnabled());
            Parts(win).ActionSerialSwitch()->trigger();
            QCOMPARE(Parts(win).ActionSerialSwitch()->text(), QStringLiteral("关闭串口"));
            QVERIFY(Parts(win).ActionEnterCfg()->isEnabled() && Parts(win).ActionReadParams()->isEnabled());

            Parts(win).ActionEnterCfg()->trigger();
            // The module answers "a" to "+++" and "+ok" to "a".
            QTRY_VERIFY2_WITH_TIMEOUT(Parts(win).LogView()->toPlainText().contains("+ok"),
                                      qPrintable(Parts(win).LogView()->toPlainText()), 5000);
            Parts(win).ActionReadParams()->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(grid->GridRowByName("cxGrid_Cmd_SOCK")
                                         && grid->GridRowByName("cxGrid_Cmd_SOCK")->Style == cxStyleQueryResultSuccess,
                                     10000);
            QTRY_COMPARE_WITH_TIMEOUT(Unanswered(grid), QStringList(), 10000);
            QCOMPARE(grid->Device(), Parts(win).TrxObject()->GetCurrentDev());
        };

        openAndRead();
        if (QTest::currentTestFailed())
            return;
        // The module's values, as the catalogue gives them at power-on.
        QCOMPARE(TParamGrid::GetsParamsByGridRow(grid->GridRowByName("cxGrid_Cmd_UART")),
                 QStringLiteral("115200,8N1"));
        QCOMPARE(TParamGrid::GetsParamsByGridRow(grid->GridRowByName("cxGrid_Cmd_SOCK")),
                 QStringLiteral("TCP,10.0.0.9,8899"));
        QCOMPARE(TParamGrid::GetsParamsByGridRow(grid->GridRowByName("cxGrid_Cmd_NAME")), QStringLiteral("VIREO"));

        // Export mode: three rows ticked by clicks on their captions, against the grid's order;
        // the export text lists them in the grid's order with the values read.
        Parts(win).ActionExport()->trigger();
        QVERIFY(Parts(win).Tools()->ExportGroup()->isVisible());
        const QStringList ticked{"SOCK", "NAME", "UART"};
        for (const QString &word : ticked) {
            const QModelIndex cell = grid->Model()->IndexOf(grid->GridRowByName("cxGrid_Cmd_" + word));
            grid->scrollTo(cell);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        }
        QString expected;
        grid->Model()->ForEachRow([&](TGridRow *ARow) {
            if (ARow->IsCommand() && ticked.contains(TParamGrid::GetsCmdWordByGridRow(ARow)))
                expected += QStringLiteral("AT+%1=%2\n")
                                .arg(TParamGrid::GetsCmdWordByGridRow(ARow), TParamGrid::GetsParamsByGridRow(ARow));
        });
        QCOMPARE(expected.count('\n'), 3);
        QVERIFY(expected.contains("AT+SOCK=TCP,10.0.0.9,8899\n"));
        QCOMPARE(Parts(win).Tools()->ExportGroup()->Pane()->toPlainText(), expected);
        if (QByteArray(QTest::currentDataTag()) == "whole answers")
            SaveShot(&win, QStringLiteral("main-export-ticked"));
        Parts(win).ActionExport()->trigger();
        QVERIFY(!Parts(win).Tools()->ExportGroup()->isVisible());

        // One value typed into its editor and committed with Return: saved to the module.
        TParamRowEditor *ed = ClickGridEditor(grid, grid->GridRowByName("cxGrid_Cmd_NAME"), 0);
        QVERIFY(ed);
        auto *text = qobject_cast<QLineEdit *>(ed->EditorWidget(0));
        QVERIFY(text);
        text->selectAll();
        QTest::keyClicks(text, "serial 1");
        QTest::keyClick(text, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LogCount(win, QStringLiteral("设置成功-")), 1, 5000);
        QCOMPARE(LogCount(win, QStringLiteral("设置失败-")), 0);
        QCOMPARE(grid->GridRowByName("cxGrid_Cmd_NAME")->Editors.front().ValueText(), QStringLiteral("serial 1"));

        Parts(win).ActionLeaveCfg()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(Parts(win).LogView()->toPlainText().contains("AT+ENTM"), 5000);

        // Read back through a fresh serial transceiver: the switch empties the grid and closes
        // the port, so the value can only come from the module.
        Parts(win).ActionUseUart()->trigger();
        QVERIFY(grid->Model()->IsEmpty());
        QCOMPARE(Parts(win).ActionSerialSwitch()->text(), QStringLiteral("打开串口"));
        openAndRead();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(grid->GridRowByName("cxGrid_Cmd_NAME")->Editors.front().ValueText(), QStringLiteral("serial 1"));
        QCOMPARE(TParamGrid::GetsParamsByGridRow(grid->GridRowByName("cxGrid_Cmd_UART")),
                 QStringLiteral("115200,8N1"));
        Parts(win).ActionLeaveCfg()->trigger();
        Parts(win).ActionSerialSwitch()->trigger();
        QCOMPARE(Parts(win).ActionSerialSwitch()->text(), QStringLiteral("打开串口"));
    }
    IniSaveAndFree(dir.filePath("Cfg.ini"));
}

QTEST_MAIN(TstWorkbenchSerial)
#include "tst_workbench_serial.moc"
