// The parameter grid and command execution end to end, against simulated modules in a test
// network: a read turns every visible row from waiting to success with the module's values,
// collapsed categories wait until expanded, edits made in the grid's editors with two
// modules ticked are stored in both (read back through the companion), a refused value
// is logged without colouring anything, and values with empty items, quotes and bytes above
// 0x7F go back to the module byte for byte, over the network and over a serial port, also
// when the operator types while replies arrive.
#include "ui/params/uCmdExec.h"
#include "ui/params/uMgrToolBar.h"
#include "ui/params/uParamGrid.h"
#include "ui/params/uParamGridDelegate.h"
#include "ui/params/uParamRowEditor.h"

#include "CatalogueRows.h"
#include "GridEditor.h"
#include "RecordingLogPane.h"
#include "SimLauncher.h"
#include "TestCatalogue.h"
#include "TestNet.h"
#include "catalogue/uDmSql.h"
#include "support/uIniOpt.h"
#include "support/uRichEditCtrl.h"
#include "trx/uUartTrx.h"
#include "trx/uUdpTrx.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The window part under test: grid, management bar and command execution on one transceiver.
struct TGridWindow
{
    TRecordingLogPane Pane;
    TRichEditCtrl *Log = new TRichEditCtrl(&Pane, QString());
    TDataModuleSql Dm;
    TIniOpt Opt;
    std::unique_ptr<TTrx> TrxObj;
    TTrx &Trx;
    QWidget Win;
    TParamGrid *Grid = new TParamGrid(&Win);
    TMgrToolBar *Bar = new TMgrToolBar(&Win);
    TCmdExec *Exec = new TCmdExec(Grid, &Win);

    explicit TGridWindow(const QString &ACatalogue, std::unique_ptr<TTrx> ATrx = std::make_unique<TUdpTrx>())
        : TrxObj(std::move(ATrx)), Trx(*TrxObj)
    {
        auto *lay = new QVBoxLayout(&Win);
        lay->addWidget(Grid);
        lay->addWidget(Bar);
        Dm.SetDatabase(ACatalogue);
        Opt.SetATMaxSendOrdersCount(3);
        Opt.SetATSendOrdersDelayMs(20);
        Exec->SetCatalogue(&Dm);
        Exec->SetIniOpt(&Opt);
        Exec->SetLog(Log);
        Exec->SetTrx(&Trx);
        Exec->SetMgrToolBar(Bar);
        Trx.CreatLogCtrl(&Pane);
        Win.resize(1000, 800);
        Win.show();
    }
    ~TGridWindow() { Exec->SetTrx(nullptr); }
    int LogCount(const QString &AsText)
    {
        Pane.Flush();
        int n = 0;
        for (const QString &t : Pane.View().Texts())
            n += t.contains(AsText);
        return n;
    }
    TDevice *Dev(const QString &AsIp)
    {
        for (int i = 0; i < Trx.GetDevices()->Count(); ++i)
            if (Trx.GetDevices()->GetItem(i)->DsIp() == AsIp)
                return Trx.GetDevices()->GetItem(i);
        return nullptr;
    }
    // Command rows in flat order, with whether they are visible.
    QList<TGridRow *> CmdRows(bool AbVisible)
    {
        QList<TGridRow *> out;
        Grid->Model()->ForEachRow([&](TGridRow *ARow) {
            if (ARow->IsCommand() && Grid->GetCmdRowVisiable(ARow) == AbVisible)
                out << ARow;
        });
        return out;
    }
    TParamRowEditor *ClickEditor(TGridRow *ARow, int AiEditor) { return ClickGridEditor(Grid, ARow, AiEditor); }
};

bool AllSuccess(const QList<TGridRow *> &ARows)
{
    for (const TGridRow *r : ARows)
        if (r->Style != cxStyleQueryResultSuccess)
            return false;
    return !ARows.isEmpty();
}

} // namespace

class TestGridNet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readColoursRowsAndExpandReadsTheRest();
    void editsAreStoredInEveryTickedModule();
    void unknownCommandFailsAndLostRepliesWait();
    void valuesGoBackByteForByte_data();
    void valuesGoBackByteForByte();

private:
    QTemporaryDir FDir;
    QString FFixture;
};

void TestGridNet::initTestCase()
{
    QVERIFY(FDir.isValid());
    FFixture = FDir.filePath("cat.db");
    QString error;
    QVERIFY2(WriteTestCatalogue(FFixture, &error), qPrintable(error));
}

void TestGridNet::readColoursRowsAndExpandReadsTheRest()
{
    // The shipped catalogue: its serial category starts collapsed.
    const QString shipped = QStringLiteral(VIREO_BIN_DIR "/Cmdbase.db");
    QVERIFY(QFile::exists(shipped));
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY2(StartSimulator(net, net.Ns("mod"), {"--ip", "198.18.1.2", "--catalogue", shipped}),
             qPrintable(SimulatorError()));
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TGridWindow w(shipped);
    QVERIFY(QTest::qWaitForWindowExposed(&w.Win));
    QVERIFY(w.Trx.Search());
    QTRY_COMPARE_WITH_TIMEOUT(w.Trx.GetDevices()->Count(), 1, 10000);
    TDevice *dev = w.Trx.GetDevices()->GetItem(0);

    QVERIFY(w.Exec->QueryDevParams(dev));
    const QList<TGridRow *> visible = w.CmdRows(true);
    const QList<TGridRow *> hidden = w.CmdRows(false);
    QVERIFY(visible.size() > 10);
    QVERIFY(!hidden.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(AllSuccess(visible), 10000);
    QCOMPARE(w.LogCount(QStringLiteral("查询成功-%1-").arg(dev->DsMac())), visible.size());
    // The editors show what the module answered.
    for (TGridRow *row : visible) {
        const TQueryOrder *q = dev->Orders()->FindQueryCmd(TParamGrid::GetsCmdWordByGridRow(row));
        QVERIFY(q);
        QCOMPARE(TParamGrid::GetsParamsByGridRow(row), TParamGridModel::RowValuesText(row));
        for (int i = 0; i < q->Params()->Count() && i < int(row->Editors.size()); ++i)
            QCOMPARE(row->Editors[size_t(i)].ValueText(), q->Params()->GetItem(i)->sParamQueried());
    }
    const TGridRow *mac = w.Grid->GridRowByName("cxGrid_Cmd_MAC");
    if (mac && w.Grid->GetCmdRowVisiable(mac))
        QCOMPARE(mac->Editors[0].ValueText(), dev->DsMac());

    // The collapsed categories' commands wait, unread, until their category is expanded.
    QTest::qWait(200);
    for (const TGridRow *row : hidden)
        QCOMPARE(row->Style, cxStyleWaitQueryResult);
    QSet<TGridRow *> collapsed;
    for (TGridRow *row : hidden) {
        for (TGridRow *p = row->Parent; p && p->Parent; p = p->Parent)
            if (!p->bExpanded)
                collapsed << p;
    }
    for (TGridRow *c : collapsed) {
        const QModelIndex idx = w.Grid->Model()->IndexOf(c);
        w.Grid->scrollTo(idx);
        const QRect r = w.Grid->visualRect(idx);
        if (r.isValid())
            QTest::mouseClick(w.Grid->viewport(), Qt::LeftButton, {}, QPoint(r.left() - w.Grid->indentation() / 2, r.center().y()));
        else
            w.Grid->SetRowExpanded(c, true);
    }
    QTRY_VERIFY_WITH_TIMEOUT(AllSuccess(hidden), 10000);
    QVERIFY(w.Grid->isEnabled());
}

void TestGridNet::editsAreStoredInEveryTickedModule()
{
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY(net.AddAddress(net.Ns("mod"), "net1", "198.18.1.10/24"));
    QVERIFY(net.AddAddress(net.Ns("mod"), "net1", "198.18.1.20/24"));
    QVERIFY2(StartSimulator(net, net.Ns("mod"), {"--ips", "198.18.1.10,198.18.1.20", "--catalogue", FFixture}),
             qPrintable(SimulatorError()));
    {
        VIREO_ENTER_NS(scope, net.Ns("wb"));
        TGridWindow w(FFixture);
        QVERIFY(QTest::qWaitForWindowExposed(&w.Win));
        QVERIFY(w.Trx.Search());
        QTRY_COMPARE_WITH_TIMEOUT(w.Trx.GetDevices()->Count(), 2, 10000);
        TDevice *a = w.Dev("198.18.1.10");
        TDevice *b = w.Dev("198.18.1.20");
        QVERIFY(a && b);
        // Both are read once (which switches their echo on, needed to match the save replies);
        // the grid then shows the first.
        QVERIFY(w.Exec->QueryDevParams(b));
        QTRY_VERIFY_WITH_TIMEOUT(AllSuccess(w.CmdRows(true)), 10000);
        QVERIFY(w.Exec->QueryDevParams(a));
        QTRY_VERIFY_WITH_TIMEOUT(AllSuccess(w.CmdRows(true)), 10000);
        a->SetDbChecked(true);
        b->SetDbChecked(true);
        w.Grid->UpdateSelectedDevsRow();
        QVERIFY(w.Bar->isVisible());

        // A combo value typed, a radio button chosen and a text typed, each in its editor.
        TGridRow *uart = w.Grid->GridRowByName("cxGrid_Cmd_UART");
        TParamRowEditor *ed = w.ClickEditor(uart, 0);
        QVERIFY(ed);
        auto *combo = qobject_cast<QComboBox *>(ed->EditorWidget(0));
        QVERIFY(combo);
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), "9600");
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(w.LogCount(QStringLiteral("设置成功-")), 2, 5000);

        ed = w.ClickEditor(w.Grid->GridRowByName("cxGrid_Cmd_MODE"), 0);
        QVERIFY(ed);
        auto *radio = qobject_cast<TRadioGroupEdit *>(ed->EditorWidget(0));
        QVERIFY(radio);
        QCOMPARE(radio->Button(2)->text(), QStringLiteral("UDP"));
        QTRY_VERIFY(radio->Button(2)->isVisible() && radio->Button(2)->width() > 0);
        // On the button's circle: only the circle and the caption take clicks.
        QTest::mouseClick(radio->Button(2), Qt::LeftButton, {}, QPoint(6, radio->Button(2)->height() / 2));
        QTRY_COMPARE_WITH_TIMEOUT(w.LogCount(QStringLiteral("设置成功-")), 4, 5000);

        TGridRow *name = w.Grid->GridRowByName("cxGrid_Cmd_NAME");
        ed = w.ClickEditor(name, 0);
        QVERIFY(ed);
        auto *text = qobject_cast<QLineEdit *>(ed->EditorWidget(0));
        QVERIFY(text);
        text->selectAll();
        QTest::keyClicks(text, "bench 1");
        QTest::keyClick(text, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(w.LogCount(QStringLiteral("设置成功-")), 6, 5000);
        QCOMPARE(w.LogCount(QStringLiteral("设置失败-")), 0);

        // A value the modules refuse: logged for each, and no row changes its look.
        ed = w.ClickEditor(name, 0);
        text = qobject_cast<QLineEdit *>(ed->EditorWidget(0));
        text->selectAll();
        text->insert(QStringLiteral("a\tb")); // pasted with a tab, which modules do not store
        QTest::keyClick(text, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(w.LogCount(QStringLiteral("设置失败-")), 2, 5000);
        QCOMPARE(w.LogCount(QStringLiteral("设置失败-%1-[NAME]").arg(b->DsMac())), 1);
        QVERIFY(AllSuccess(w.CmdRows(true)));
    }
    // Both modules hold the three values, read by the companion.
    for (const char *ip : {"198.18.1.10", "198.18.1.20"}) {
        QByteArray out;
        QCOMPARE(net.Run(net.Ns("wb"), BuiltProgram("vireo-cli"),
                         {"get", ip, "UART", "MODE", "NAME", "--catalogue", FFixture}, &out),
                 0);
        const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.contains("UART ok 9600,8N1"), out.constData());
        QVERIFY2(lines.contains("MODE ok UDP"), out.constData());
        QVERIFY2(lines.contains("NAME ok \"bench 1\"") || lines.contains("NAME ok bench 1"), out.constData());
    }
}

void TestGridNet::unknownCommandFailsAndLostRepliesWait()
{
    // The module knows every command but NTP, and loses a third of its replies.
    const QString shipped = QStringLiteral(VIREO_BIN_DIR "/Cmdbase.db");
    const QString moduleCat = FDir.filePath("module.db");
    QFile::remove(moduleCat);
    QVERIFY(QFile::copy(shipped, moduleCat));
    QFile::setPermissions(moduleCat, QFile::ReadOwner | QFile::WriteOwner);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "modcat");
        db.setDatabaseName(moduleCat);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("DELETE FROM cmd WHERE cmd_name = 'NTP'"));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("modcat");
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY2(StartSimulator(net, net.Ns("mod"),
                            {"--ip", "198.18.1.2", "--catalogue", moduleCat, "--drop", "0.3", "--seed", "3"}),
             qPrintable(SimulatorError()));
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TGridWindow w(shipped);
    w.Win.resize(1100, 900);
    QVERIFY(QTest::qWaitForWindowExposed(&w.Win));
    for (int i = 0; i < 10 && w.Trx.GetDevices()->Count() == 0; ++i) { // the answer may be lost too
        QVERIFY(w.Trx.Search());
        QTest::qWait(500);
    }
    QVERIFY(w.Trx.GetDevices()->Count() >= 1);
    TDevice *dev = w.Trx.GetDevices()->GetItem(0);
    w.Exec->QueryDevParams(dev);
    TGridRow *ntp = w.Grid->GridRowByName("cxGrid_Cmd_NTP");
    QVERIFY(ntp);
    // Unless its own reply was lost, NTP fails: red, logged, its values cleared.
    QTRY_VERIFY_WITH_TIMEOUT(ntp->Style != cxStyleWaitQueryResult || dev->Orders()->FindQueryCmd("NTP")->OrderStatus() != osWaitResult, 5000);
    QTest::qWait(500);
    if (ntp->Style == cxStyleQueryResultFailure)
        QVERIFY(w.LogCount(QStringLiteral("查询失败-%1-[NTP]").arg(dev->DsMac())) == 1);
    int waiting = 0, failed = 0, ok = 0;
    for (TGridRow *row : w.CmdRows(true)) {
        const TQueryOrder *q = dev->Orders()->FindQueryCmd(TParamGrid::GetsCmdWordByGridRow(row));
        QVERIFY(q);
        // Each row shows its order's state.
        const TeGridStyle expected = q->OrderStatus() == osSuccess   ? cxStyleQueryResultSuccess
                                     : q->OrderStatus() == osFailure ? cxStyleQueryResultFailure
                                                                     : cxStyleWaitQueryResult;
        QCOMPARE(row->Style, expected);
        waiting += expected == cxStyleWaitQueryResult;
        failed += expected == cxStyleQueryResultFailure;
        ok += expected == cxStyleQueryResultSuccess;
    }
    QVERIFY(waiting > 0);
    QVERIFY(ok > 0);
    QVERIFY(failed <= 1);
    // A picture for people, when asked for (scripts/grid_screenshot.sh).
    const QString shots = qEnvironmentVariable("VIREO_SCREENSHOT_DIR");
    if (!shots.isEmpty() && failed == 1) {
        w.Win.resize(1100, 1500); // the failed row and waiting rows together
        w.Grid->scrollToTop();
        QTest::qWait(100);
        QVERIFY(w.Win.grab().save(shots + "/param-grid.png"));
    }
}

void TestGridNet::valuesGoBackByteForByte_data()
{
    QTest::addColumn<bool>("serial");
    QTest::newRow("network") << false;
    QTest::newRow("serial port") << true;
}

void TestGridNet::valuesGoBackByteForByte()
{
    QFETCH(bool, serial);
    // One row of four texts the module holds: a plain one, one with quotes, a comma and a
    // blank, an empty one, and one with bytes above 0x7F; a collapsed category of commands
    // whose replies come while the operator types.
    const QString cat = FDir.filePath("bytes.db");
    QString error;
    QVERIFY2(WriteCatalogueRows(cat, {"('dev','Dev',1,1,'设备','')", "('more','Dev',2,0,'更多','')"},
                                {"('DEV','dev',1)", "('M1','more',2)", "('M2','more',3)", "('M3','more',4)"},
                                {"('id','编号','','TcxTextEditProperties','','1','DEV',1)",
                                 "('text','文本','','TcxTextEditProperties','','t','DEV',2)",
                                 "('note','备注','','TcxTextEditProperties','','n','DEV',3)",
                                 "('tag','标签','','TcxTextEditProperties','','g','DEV',4)",
                                 "('m1','M1','','TcxTextEditProperties','','1','M1',1)",
                                 "('m2','M2','','TcxTextEditProperties','','2','M2',1)",
                                 "('m3','M3','','TcxTextEditProperties','','3','M3',1)"},
                                &error),
             qPrintable(error));
    // As the module writes them; U+00E9 and U+00B0 stand for the bytes E9 and B0.
    const QString held = QStringLiteral("1,\"say \"\"hi\"\", 1\",,Caf\u00e9\u00b0C");
    const QStringList simArgs{"--catalogue", cat, "--value", "DEV=" + held};

    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    QProcess serialSim;
    QString port;
    if (serial) {
        port = StartSerialSimulator(serialSim, simArgs + QStringList{"--serial-config"});
        QVERIFY2(!port.isEmpty(), qPrintable(SimulatorError()));
    } else {
        // Every reply a while late, so that replies come while the operator types.
        QVERIFY2(StartSimulator(net, net.Ns("mod"), simArgs + QStringList{"--ip", "198.18.1.2", "--delay", "300"}),
                 qPrintable(SimulatorError()));
    }
    auto stopSerial = qScopeGuard([&] {
        serialSim.terminate();
        serialSim.waitForFinished(5000);
    });
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    std::unique_ptr<TTrx> trx;
    if (serial) {
        auto uart = std::make_unique<TUartTrx>();
        TrOpenCom com;
        com.sComName = port.toLocal8Bit();
        com.BaudRate = 115200;
        uart->SetTrxParam(com);
        QVERIFY(uart->SetIsActive(true));
        trx = std::move(uart);
    } else {
        trx = std::make_unique<TUdpTrx>();
    }
    TGridWindow w(cat, std::move(trx));
    w.Win.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.Win));
    TDevice *dev = nullptr;
    if (serial) {
        dev = w.Trx.GetCurrentDev();
    } else {
        QVERIFY(w.Trx.Search());
        QTRY_COMPARE_WITH_TIMEOUT(w.Trx.GetDevices()->Count(), 1, 10000);
        dev = w.Trx.GetDevices()->GetItem(0);
        dev->SetDbChecked(true);
    }
    QVERIFY(dev && dev->DbChecked());
    // What the module holds, asked for directly: the reply line of AT+DEV.
    auto moduleHolds = [&]() -> QString {
        QString got;
        auto conn = QObject::connect(&w.Trx, &TTrx::textReceived, [&](TDevice *, const QString &AsText) { got += AsText; });
        w.Trx.SendStrToDev(dev, QStringLiteral("AT+DEV\r"));
        (void)QTest::qWaitFor([&] { return got.contains(QLatin1String("+OK=")) && got.endsWith(QLatin1String("\r\n")); }, 5000);
        QObject::disconnect(conn);
        const qsizetype at = got.indexOf(QLatin1String("+OK="));
        return at < 0 ? got : got.mid(at + 4, got.indexOf(u'\r', at) - at - 4);
    };
    // Saves sent to the module: each committed edit adds one save order to the device.
    auto sentSaves = [&] {
        int n = 0;
        for (int i = 0; i < dev->Orders()->Count(); ++i)
            n += OrderAs<TSaveOrder>(dev->Orders()->GetItem(i)) != nullptr;
        return n;
    };

    QVERIFY(w.Exec->QueryDevParams(dev));
    TGridRow *row = w.Grid->GridRowByName("cxGrid_Cmd_DEV");
    QVERIFY(row);
    QTRY_COMPARE_WITH_TIMEOUT(row->Style, cxStyleQueryResultSuccess, 10000);
    QStringList shown;
    for (const TGridEditor &e : row->Editors)
        shown << e.ValueText();
    QCOMPARE(shown, (QStringList{"1", "say \"hi\", 1", "", QStringLiteral("Caf\u00e9\u00b0C")}));

    // One value changed: the whole row goes back, the others exactly as read.
    TParamRowEditor *ed = w.ClickEditor(row, 0);
    QVERIFY(ed);
    auto *text = qobject_cast<QLineEdit *>(ed->EditorWidget(0));
    QVERIFY(text);
    QTRY_VERIFY(text->hasFocus());
    text->selectAll();
    QTest::keyClicks(text, "2");
    QTest::keyClick(text, Qt::Key_Tab);
    QTRY_COMPARE_WITH_TIMEOUT(w.LogCount(QStringLiteral("设置成功-")), 1, 5000);
    QCOMPARE(sentSaves(), 1);
    const QString saved = QStringLiteral("2,\"say \"\"hi\"\", 1\",,Caf\u00e9\u00b0C");
    QCOMPARE(moduleHolds(), saved);

    // Typing while the replies of an expanded category arrive: nothing is committed until
    // the operator commits, and then exactly what was typed, once.
    if (!serial) {
        w.Grid->SetRowExpanded(w.Grid->GridRowByName("cxGrid_Catg_more"), true);
        ed = w.ClickEditor(row, 2);
        QVERIFY(ed);
        text = qobject_cast<QLineEdit *>(ed->EditorWidget(2));
        QTRY_VERIFY(text->hasFocus());
        QTest::keyClicks(text, "typed");
        QTRY_COMPARE_WITH_TIMEOUT(w.LogCount(QStringLiteral("查询成功-%1-[M3]").arg(dev->DsMac())), 1, 5000);
        QVERIFY(w.Grid->IsEditing());
        QVERIFY(text->hasFocus());
        QCOMPARE(text->text(), QStringLiteral("typed"));
        QCOMPARE(sentSaves(), 1);
        QTest::keyClicks(text, " in");
        QTest::keyClick(text, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(w.LogCount(QStringLiteral("设置成功-")), 2, 5000);
        QCOMPARE(sentSaves(), 2);
        QCOMPARE(moduleHolds(), QStringLiteral("2,\"say \"\"hi\"\", 1\",\"typed in\",Caf\u00e9\u00b0C"));
    }
    QCOMPARE(w.LogCount(QStringLiteral("设置失败-")), 0);
}

QTEST_MAIN(TestGridNet)
#include "tst_gridnet.moc"
