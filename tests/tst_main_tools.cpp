// The main window with its upgrade windows, serial mode and export/import tied in: the tool bar
// actions reach them, the serial settings are stored with the window's texts, and the modes
// show the right groups.
#include "MainParts.h"
#include "PtyPair.h"
#include "Screenshot.h"

#include "support/uIniFwUp.h"
#include "support/uIniSearch.h"
#include "trx/uUartTrx.h"
#include "ui/app/uDropDownCombo.h"
#include "ui/app/uSoftCfg.h"
#include "ui/devices/uDevListPanel.h"
#include "ui/files/uExportGroup.h"
#include "ui/files/uImportGroup.h"
#include "ui/frame/uMain.h"
#include "ui/serial/uSerialMode.h"
#include "ui/serial/uSerialSettings.h"
#include "ui/upgrade/uDevFwUp.h"
#include "ui/upgrade/uFwUpWindows.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidgetAction>
#include <QtTest>

class TstMainTools : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        IniFwUp = std::make_unique<TIniFwUp>();
        IniSearch = std::make_unique<TIniSearch>();
    }
    void cleanup()
    {
        IniFwUp.reset();
        IniSearch.reset();
    }
    void upgradeWindowsFromTheFrame();
    void serialModeInTheFrame();
    void exportAndImportInTheFrame();
};

void TstMainTools::upgradeWindowsFromTheFrame()
{
    IniFwUp->SetFwUpDevMac("D8B04C000102");
    IniFwUp->SetFwUpDevIp("192.168.0.7");
    TfrmMain win;
    win.show();
    const TMainParts tools = Parts(win);
    QVERIFY(tools.FwUpWindows());
    Parts(win).ActionFwUp()->trigger();
    QCOMPARE(tools.FwUpWindows()->Windows().size(), 1);
    TFrmDevFwUp *manual = tools.FwUpWindows()->Windows().first();
    QCOMPARE(manual->EditDevMac()->text(), QStringLiteral("D8B04C000102"));
    QCOMPARE(manual->iBindingIndex(), -1);
    QCOMPARE(manual->parentWidget(), &win);

    // The pop-up's "固件升级" of a found module.
    TrSocketBinding b{QStringLiteral("10.1.1.1"), 48899, QStringLiteral("10.1.1.7"), 48899, 0};
    Parts(win).TrxObject()->PerformParseSearch(QStringLiteral("10.1.1.7,0256C6000007,M,V1\r\n"), b);
    TDevice *dev = Parts(win).TrxObject()->GetDevices()->GetItem(0);
    QVERIFY(dev);
    Q_EMIT Parts(win).DevList()->upgradeRequested(dev);
    QCOMPARE(tools.FwUpWindows()->Windows().size(), 2);
    TFrmDevFwUp *forDev = tools.FwUpWindows()->Windows().last();
    QCOMPARE(forDev->EditDevMac()->text(), QStringLiteral("0256C6000007"));
    QCOMPARE(forDev->EditDevIp()->text(), QStringLiteral("10.1.1.7"));
    QCOMPARE(forDev->iBindingIndex(), 0);
}

void TstMainTools::serialModeInTheFrame()
{
    NEED_PTY(pty);
    QTemporaryDir dir;
    const QString file = dir.filePath("SoftCfg.ini");
    {
        TSoftCfg seed(file);
        seed.SetText("dxBarComboCommName", pty.SlavePath());
        seed.SetText("dxBarComboBaud", "9600");
        seed.SetText("dxBarComboParity", "Bogus");   // names no choice: the default shows
        seed.SetText("dxBarComboStopBits", "_2");
        QVERIFY(seed.Save());
    }
    TSoftCfg cfg(file);
    cfg.Load();
    {
        TfrmMain win(&cfg);
        win.show();
        TSerialSettings *s = Parts(win).Tools()->SerialSettings();
        // The panel sits in the switch's drop-down and shows the stored texts.
        bool inMenu = false;
        for (QAction *a : Parts(win).SerialMenu()->actions())
            if (auto *wa = qobject_cast<QWidgetAction *>(a))
                inMenu = inMenu || wa->defaultWidget() == s;
        QVERIFY(inMenu);
        QCOMPARE(s->ComboCommName()->currentText(), pty.SlavePath());
        QCOMPARE(s->ComboBaud()->currentText(), QStringLiteral("9600"));
        QCOMPARE(s->ComboParity()->currentText(), QStringLiteral("None"));
        QCOMPARE(s->ComboStopBits()->currentText(), QStringLiteral("_2"));

        // Network mode: nothing serial to switch.
        QVERIFY(!Parts(win).ActionSerialSwitch()->isVisible());
        Parts(win).ActionUseUart()->trigger();
        auto *uart = dynamic_cast<TUartTrx *>(Parts(win).TrxObject());
        QVERIFY(uart);
        QCOMPARE(uart->Comm()->BaudRate(), 9600u);   // applied on the switch
        QVERIFY(Parts(win).ActionSerialSwitch()->isVisible());
        QVERIFY(!Parts(win).ActionEnterCfg()->isEnabled() && !Parts(win).ActionReadParams()->isEnabled());
        Parts(win).ActionSerialSwitch()->trigger();
        QVERIFY(uart->GetIsActive());
        QCOMPARE(Parts(win).ActionSerialSwitch()->text(), QStringLiteral("关闭串口"));
        QVERIFY(Parts(win).ActionEnterCfg()->isEnabled() && Parts(win).ActionLeaveCfg()->isEnabled());
        QSignalSpy read(Parts(win).SerialMode(), &TSerialMode::readParamsRequested);
        Parts(win).ActionReadParams()->trigger();
        QCOMPARE(read.size(), 1);
        Parts(win).ActionLeaveCfg()->trigger();
        QTRY_COMPARE(pty.Received(), QByteArray("AT+ENTM\r"));
        win.resize(1200, 700);
        SaveShot(&win, QStringLiteral("serial-mode"));

        // Another press of the mode button: a fresh transceiver, the old port closed.
        Parts(win).ActionUseUart()->trigger();
        QVERIFY(Parts(win).TrxObject() != nullptr);
        QTRY_COMPARE(Parts(win).ActionSerialSwitch()->text(), QStringLiteral("打开串口"));
        s->ComboBaud()->setCurrentText("57600");
    }
    // The texts are kept for the next run.
    QCOMPARE(cfg.Text("dxBarComboBaud"), QStringLiteral("57600"));
    QCOMPARE(cfg.Text("dxBarComboCommName"), pty.SlavePath());
}

void TstMainTools::exportAndImportInTheFrame()
{
    TfrmMain win;
    win.show();
    const TMainParts tools = Parts(win);
    QVERIFY(!tools.ExportGroup()->isVisible() && !tools.ImportGroup()->isVisible());
    QVERIFY(Parts(win).MiddleGroup()->isVisible());
    // No grid content yet: nothing to export.
    QVERIFY(!Parts(win).ActionExport()->isEnabled());
    Parts(win).ActionImport()->trigger();
    QVERIFY(tools.ImportGroup()->isVisible());
    QVERIFY(!Parts(win).MiddleGroup()->isVisible());
    QCOMPARE(tools.ImportGroup()->LabelCaption()->text(), Parts(win).TrxObject()->GetDevsRowCaption());
    Parts(win).ActionImport()->trigger();
    QVERIFY(!tools.ImportGroup()->isVisible() && Parts(win).MiddleGroup()->isVisible());

    // With a grid that has rows, export mode shows the export group under the middle group.
    TrExportGrid grid;
    grid.RowCount = [] { return 3; };
    grid.RowSelectStatus = [](int) {};
    grid.TickedRows = [] { return QList<QPair<QString, QString>>{{"UART", "9600,8,NONE,1,NFC"}}; };
    tools.SetExportGrid(grid);
    QVERIFY(Parts(win).ActionExport()->isEnabled());
    Parts(win).ActionExport()->trigger();
    QVERIFY(tools.ExportGroup()->isVisible() && Parts(win).MiddleGroup()->isVisible());
    tools.ExportImport()->ExportTextByGridRowSelect();
    QCOMPARE(tools.ExportGroup()->Pane()->toPlainText(), QStringLiteral("AT+UART=9600,8,NONE,1,NFC\n"));
    // Import releases export.
    Parts(win).ActionImport()->trigger();
    QVERIFY(!Parts(win).ActionExport()->isChecked());
    QVERIFY(!tools.ExportGroup()->isVisible());
}

QTEST_MAIN(TstMainTools)
#include "tst_main_tools.moc"
