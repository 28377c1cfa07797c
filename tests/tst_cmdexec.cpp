// Command execution against a transceiver that records what it sends and answers through
// the real reply parser: reading a device (echo first, visible commands in batches, the
// rest when their category is expanded), results shown and logged, saves to every ticked
// device, rows left over after a search, the busy rule, the management buttons and the
// free-text send box.
#include "ui/files/uExportGroup.h"
#include "ui/files/uExportImport.h"
#include "ui/params/uCmdExec.h"
#include "ui/params/uMgrToolBar.h"
#include "ui/params/uParamGrid.h"
#include "ui/params/uParamRowEditor.h"

#include "CatalogueRows.h"
#include "GridEditor.h"
#include "Screenshot.h"
#include "RecordingLogPane.h"
#include "catalogue/uDmSql.h"
#include "support/uIniOpt.h"
#include "support/uRichEditCtrl.h"
#include "trx/uTRX.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct TrSent
{
    TDevice *Dev;
    QString sText;
};

// Records every text sent; replies are fed in with PerformParseOrder.
class TFakeTrx : public TTrx
{
public:
    std::vector<TrSent> Sent;
    TDevice *Current = nullptr;
    std::function<void()> OnPause; // runs in each batch pause

    TFakeTrx()
    {
        SetDelayFunc([this](int) {
            if (OnPause)
                OnPause();
        });
    }
    TDevice *GetCurrentDev() override { return Current; }
    void SetCurrentDev(TDevice *ADev) override { Current = ADev; }
    TDevices *GetDevices() override { return &FDevices; }
    QString GetDevsRowCaption() override { return TDevices::GetDevsRowCaption(&FDevices); }
    void SetTrxParam(const std::any &) override {}
    bool GetIsActive() override { return true; }
    bool SetIsActive(bool) override { return true; }
    bool Search() override
    {
        Current = nullptr;
        ClearDevices();
        return true;
    }
    TRichEditCtrl *CreatLogCtrl(TLogPane *) override { return nullptr; }
    void RegisterOnCanStatus(TRcvCanStatusEvent) override {}

    TDevice *Add(const QString &AsIp, bool AbTicked)
    {
        const QString mac = QStringLiteral("0256C612%1").arg(AsIp.section(u'.', 3).toInt(), 4, 16, QLatin1Char('0')).toUpper();
        TDevice *d = FDevices.AddEx(AsIp, "M", mac, "V1", TrSocketBinding{});
        d->SetDbChecked(AbTicked);
        return d;
    }
    QStringList TextsTo(TDevice *ADev) const
    {
        QStringList out;
        for (const TrSent &s : Sent)
            if (s.Dev == ADev)
                out << s.sText;
        return out;
    }

protected:
    bool DoSendStrToDev(TDevice *ADev, const QString &AsStr) override
    {
        Sent.push_back({ADev, AsStr});
        return true;
    }
};

} // namespace

class TestCmdExec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void readSendsEchoThenVisibleCommandsInBatches();
    void expandReadsRevealedCommandsOneByOne();
    void resultsColourRowsShowValuesAndLog();
    void commitSavesToEveryTickedDevice();
    void saveSendsOnlyValuesReadOrTyped_data();
    void saveSendsOnlyValuesReadOrTyped();
    void replyLeavesTheOpenEditorAlone();
    void refusalShowsOnTheOpenEditor();
    void unansweredSaveIsAFailure();
    void exportAfterSearchKeepsCommandWords();
    void rowsLeftAfterSearchSendNothing();
    void readRefusedWhileBatchRuns();
    void catalogueFailureEnablesGridAgain();
    void managementButtonsFollowSelection();
    void freeTextLineEnds_data();
    void freeTextLineEnds();
    void freeTextNeedsFocusAndRestoresControls();

private:
    bool LogHas(const QString &AsText);
    QTemporaryDir FDir;
    TDataModuleSql FDm;
    TIniOpt FOpt;
    std::unique_ptr<TRecordingLogPane> FPane;
    TRichEditCtrl *FLog = nullptr;
    std::unique_ptr<TFakeTrx> FTrx;
    std::unique_ptr<QWidget> FWin;
    TParamGrid *FGrid = nullptr;
    TCmdExec *FExec = nullptr;
    TMgrToolBar *FBar = nullptr;
};

bool TestCmdExec::LogHas(const QString &AsText)
{
    FPane->Flush();
    return FPane->View().Contains(AsText);
}

void TestCmdExec::initTestCase()
{
    QVERIFY(FDir.isValid());
    const QString path = FDir.filePath("cat.db");
    QString error;
    QVERIFY2(WriteCatalogueRows(path,
                                {"('net','Dev',1,1,'网络','')", "('uart','Dev',2,0,'串口','')",
                                 "('uart_x','uart',1,1,'扩展','')"},
                                {"('NAME','net',1)", "('SOCK','net',2)", "('PORT','net',3)", "('UART','uart',4)",
                                 "('UARTX','uart_x',5)"},
                                {"('name','名称','','TcxTextEditProperties','','VIREO','NAME',1)",
                                 "('proto','协议','','TcxRadioGroupProperties','TCP,UDP','TCP','SOCK',1)",
                                 "('host','地址','','TcxTextEditProperties','','h','SOCK',2)",
                                 "('rport','端口','','TcxTextEditProperties','','1','SOCK',3)",
                                 "('port','端口','','TcxComboBoxProperties','80,8080','80','PORT',1)",
                                 "('baud','波特率','','TcxComboBoxProperties','9600,115200','115200','UART',1)",
                                 "('x','扩展','','TcxTextEditProperties','','0','UARTX',1)"},
                                &error),
             qPrintable(error));
    QVERIFY2(FDm.SetDatabase(path, &error), qPrintable(error));
    FOpt.SetATMaxSendOrdersCount(2);
    FOpt.SetATSendOrdersDelayMs(5);
}

void TestCmdExec::init()
{
    FPane = std::make_unique<TRecordingLogPane>();
    FLog = new TRichEditCtrl(FPane.get(), QString());
    FTrx = std::make_unique<TFakeTrx>();
    FWin = std::make_unique<QWidget>();
    auto *lay = new QVBoxLayout(FWin.get());
    FGrid = new TParamGrid(FWin.get());
    FBar = new TMgrToolBar(FWin.get());
    lay->addWidget(FGrid);
    lay->addWidget(FBar);
    FExec = new TCmdExec(FGrid, FWin.get());
    FExec->SetCatalogue(&FDm);
    FExec->SetIniOpt(&FOpt);
    FExec->SetLog(FLog);
    FExec->SetTrx(FTrx.get());
    FExec->SetMgrToolBar(FBar);
    FWin->resize(900, 700);
    FWin->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWin.get()));
}

void TestCmdExec::cleanup()
{
    FWin.reset();
    FTrx.reset();
    FPane.reset();
}

void TestCmdExec::readSendsEchoThenVisibleCommandsInBatches()
{
    TDevice *dev = FTrx->Add("10.0.0.1", false);
    dev->Orders()->AddSave("OLD", "1"); // dropped by the read
    bool disabledDuringBatch = true;
    FTrx->OnPause = [&] { disabledDuringBatch = disabledDuringBatch && !FGrid->isEnabled(); };
    QVERIFY(FExec->QueryDevParams(dev));
    // Echo on first, then the three visible commands, two per packet; the collapsed
    // category's commands are neither sent nor marked.
    QCOMPARE(FTrx->TextsTo(dev), (QStringList{"AT+E=ON\r", "AT+NAME\rAT+SOCK\r", "AT+PORT\r"}));
    QVERIFY(disabledDuringBatch);
    QVERIFY(FGrid->isEnabled());
    QCOMPARE(FTrx->GetCurrentDev(), dev);
    TOrders *orders = dev->Orders();
    QCOMPARE(orders->Count(), 5); // rebuilt from the catalogue: the save is gone
    QCOMPARE(orders->FindQueryCmd("NAME")->OrderStatus(), osWaitResult);
    QCOMPARE(orders->FindQueryCmd("UART")->OrderStatus(), osUnExecuted);
    QVERIFY(!orders->FindQueryCmd("UART")->bExpand());
    QCOMPARE(FGrid->GridRowByName("cxGrid_Cmd_UART")->Style, cxStyleWaitQueryResult);
    QCOMPARE(FGrid->Device(), dev);
}

void TestCmdExec::expandReadsRevealedCommandsOneByOne()
{
    TDevice *dev = FTrx->Add("10.0.0.1", false);
    QVERIFY(FExec->QueryDevParams(dev));
    FTrx->Sent.clear();
    // A click on the expand button of the collapsed category.
    const QModelIndex uart = FGrid->Model()->IndexOf(FGrid->GridRowByName("cxGrid_Catg_uart"));
    FGrid->scrollTo(uart);
    QRect r = FGrid->visualRect(uart);
    QTest::mouseClick(FGrid->viewport(), Qt::LeftButton, {}, QPoint(r.left() - FGrid->indentation() / 2, r.center().y()));
    QVERIFY(FGrid->isExpanded(uart));
    QCOMPARE(FTrx->TextsTo(dev), (QStringList{"AT+UARTX\r", "AT+UART\r"}));
    // Sent alone: the status and the expand flag stay as they were.
    QCOMPARE(dev->Orders()->FindQueryCmd("UART")->OrderStatus(), osUnExecuted);
    QVERIFY(!dev->Orders()->FindQueryCmd("UART")->bExpand());
    // Collapsing reads nothing; expanding with the keyboard reads again.
    FTrx->Sent.clear();
    FGrid->setFocus();
    FGrid->setCurrentIndex(uart);
    QTest::keyClick(FGrid, Qt::Key_Left);
    QVERIFY(!FGrid->isExpanded(uart));
    QVERIFY(FTrx->Sent.empty());
    QTest::keyClick(FGrid, Qt::Key_Right);
    QCOMPARE(FTrx->TextsTo(dev), (QStringList{"AT+UARTX\r", "AT+UART\r"}));
    // A sub-category collapsed under an expanded one keeps its command unread.
    FTrx->Sent.clear();
    FGrid->SetRowExpanded(FGrid->GridRowByName("cxGrid_Catg_uart"), false);
    FGrid->SetRowExpanded(FGrid->GridRowByName("cxGrid_Catg_uart_x"), false);
    FGrid->SetRowExpanded(FGrid->GridRowByName("cxGrid_Catg_uart"), true);
    QCOMPARE(FTrx->TextsTo(dev), QStringList{"AT+UART\r"});
}

void TestCmdExec::resultsColourRowsShowValuesAndLog()
{
    TDevice *dev = FTrx->Add("10.0.0.1", false);
    QVERIFY(FExec->QueryDevParams(dev));
    TGridRow *sock = FGrid->GridRowByName("cxGrid_Cmd_SOCK");
    FTrx->PerformParseOrder(dev, "AT+SOCK\r\n+OK=UDP,10.1.1.1,502\r\n");
    QCOMPARE(sock->Style, cxStyleQueryResultSuccess);
    QCOMPARE(TParamGrid::GetsParamsByGridRow(sock), QStringLiteral("UDP,10.1.1.1,502"));
    QVERIFY(LogHas(QStringLiteral("查询成功-%1-[SOCK]").arg(dev->DsMac())));
    QCOMPARE(FGrid->currentIndex().internalPointer(), sock); // focused: the grid can take it

    // A failure colours red and still writes the (empty) values; a later success restores.
    TGridRow *name = FGrid->GridRowByName("cxGrid_Cmd_NAME");
    FTrx->PerformParseOrder(dev, "AT+NAME\r\nERR=-1\r\n");
    QCOMPARE(name->Style, cxStyleQueryResultFailure);
    QCOMPARE(name->Editors[0].ValueText(), QString());
    QVERIFY(LogHas(QStringLiteral("查询失败-%1-[NAME]").arg(dev->DsMac())));
    FTrx->PerformParseOrder(dev, "AT+NAME\r\n+OK=abc\r\n");
    QCOMPARE(name->Style, cxStyleQueryResultSuccess);
    QCOMPARE(name->Editors[0].ValueText(), QStringLiteral("abc"));

    // While the grid is disabled (a batch runs) the focus stays where it is.
    FGrid->setCurrentIndex(QModelIndex());
    FGrid->setEnabled(false);
    FTrx->PerformParseOrder(dev, "AT+PORT\r\n+OK=8080\r\n");
    FGrid->setEnabled(true);
    QVERIFY(!FGrid->currentIndex().isValid());
    QCOMPARE(FGrid->GridRowByName("cxGrid_Cmd_PORT")->Editors[0].ValueText(), QStringLiteral("8080"));

    // Save results are logged only.
    TSaveOrder *save = dev->Orders()->AddSave("PORT", "81");
    FTrx->SendOrderToDev(dev, save);
    FTrx->PerformParseOrder(dev, "AT+PORT=81\r\nERR=-2\r\n");
    QVERIFY(LogHas(QStringLiteral("设置失败-%1-[PORT]").arg(dev->DsMac())));
    TSaveOrder *save2 = dev->Orders()->AddSave("PORT", "82");
    FTrx->SendOrderToDev(dev, save2);
    FTrx->PerformParseOrder(dev, "AT+PORT=82\r\n+OK\r\n");
    QVERIFY(LogHas(QStringLiteral("设置成功-%1-[PORT]").arg(dev->DsMac())));
    QCOMPARE(FGrid->GridRowByName("cxGrid_Cmd_PORT")->Editors[0].ValueText(), QStringLiteral("8080"));
}

void TestCmdExec::commitSavesToEveryTickedDevice()
{
    TDevice *a = FTrx->Add("10.0.0.1", true);
    TDevice *b = FTrx->Add("10.0.0.2", false);
    TDevice *c = FTrx->Add("10.0.0.3", true);
    TDevice *d = FTrx->Add("10.0.0.4", true);
    QVERIFY(FExec->QueryDevParams(b)); // the grid shows an unticked device
    FTrx->PerformParseOrder(b, "AT+SOCK\r\n+OK=TCP,h,1\r\n");
    FTrx->Sent.clear();
    TGridRow *sock = FGrid->GridRowByName("cxGrid_Cmd_SOCK");
    FGrid->Model()->SetEditorValue(sock, 0, "UDP");
    FGrid->Model()->CommitEditorValue(sock, 1, "b c");
    // One save per ticked device, each at once and alone, with all of the row's values.
    const QString text = QStringLiteral("AT+SOCK=UDP,\"b c\",1\r");
    QCOMPARE(FTrx->Sent.size(), size_t(3));
    QCOMPARE(FTrx->TextsTo(a), QStringList{text});
    QCOMPARE(FTrx->TextsTo(c), QStringList{text});
    QCOMPARE(FTrx->TextsTo(d), QStringList{text});
    for (TDevice *dev : {a, c, d}) {
        TOrder *last = dev->Orders()->GetItem(dev->Orders()->Count() - 1);
        QVERIFY(OrderAs<TSaveOrder>(last));
        QCOMPARE(last->sToSendText(), text);
    }
    QVERIFY(!OrderAs<TSaveOrder>(b->Orders()->GetItem(b->Orders()->Count() - 1)));
    const TOdrParam *host = b->Orders()->FindQueryCmd("SOCK")->Params()->GetItem(1);
    QCOMPARE(host->sParamChanged(), QStringLiteral("b c"));
    QVERIFY(LogHas(QStringLiteral("地址[SOCK]:h -> b c")));

    // No device ticked: the value is taken and logged, nothing is sent.
    for (TDevice *dev : {a, c, d})
        dev->SetDbChecked(false);
    FTrx->Sent.clear();
    FGrid->Model()->CommitEditorValue(sock, 2, "7");
    QVERIFY(FTrx->Sent.empty());
    QVERIFY(LogHas(QStringLiteral("端口[SOCK]:1 -> 7")));
}

void TestCmdExec::saveSendsOnlyValuesReadOrTyped_data()
{
    // SOCK: 协议 (radio), 地址, 端口; NAME: 名称. The row is read with the reply given (none:
    // never answered), then one value is committed.
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("editor");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sent");   // empty: refused
    QTest::addColumn<QString>("logged"); // the refusal's log line
    QTest::addColumn<QList<int>>("marked");
    // Values read go back exactly as the module wrote them.
    QTest::newRow("all read") << "SOCK" << "+OK=UDP,h2,502" << 2 << "7" << "AT+SOCK=UDP,h2,7\r" << "" << QList<int>{};
    QTest::newRow("empty value read") << "SOCK" << "+OK=UDP,,502" << 2 << "7" << "AT+SOCK=UDP,,7\r" << ""
                                      << QList<int>{};
    QTest::newRow("quoted value read") << "SOCK" << "+OK=UDP,\"x,y\",502" << 2 << "7"
                                       << "AT+SOCK=UDP,\"x,y\",7\r" << "" << QList<int>{};
    QTest::newRow("byte above 0x7F read") << "SOCK" << QStringLiteral("+OK=UDP,Caf\u00e9,502") << 2 << "7"
                                          << QStringLiteral("AT+SOCK=UDP,Caf\u00e9,7\r") << "" << QList<int>{};
    // Values the module never gave would overwrite its settings with defaults.
    QTest::newRow("never answered") << "SOCK" << "" << 1 << "b" << ""
                                    << QStringLiteral("参数未保存: [SOCK] 的 协议、端口 未从设备读取") << QList<int>{0, 2};
    QTest::newRow("read failed") << "SOCK" << "ERR=-1" << 1 << "b" << ""
                                 << QStringLiteral("参数未保存: [SOCK] 的 协议、端口 未从设备读取") << QList<int>{0, 2};
    QTest::newRow("fewer values read") << "SOCK" << "+OK=UDP" << 1 << "b" << ""
                                       << QStringLiteral("参数未保存: [SOCK] 的 端口 未从设备读取") << QList<int>{2};
    QTest::newRow("the only value typed") << "NAME" << "ERR=-1" << 0 << "new" << "AT+NAME=new\r" << "" << QList<int>{};
    // A character no byte can carry is refused on its editor, never sent as '?'.
    QTest::newRow("wide character typed") << "SOCK" << "+OK=UDP,h,502" << 1 << QStringLiteral("\u4e2d") << ""
                                          << QStringLiteral("地址[SOCK] 的值含有无法发送的字符 \"\u4e2d\"")
                                          << QList<int>{1};
}

void TestCmdExec::saveSendsOnlyValuesReadOrTyped()
{
    QFETCH(QString, cmd);
    QFETCH(QString, reply);
    QFETCH(int, editor);
    QFETCH(QString, value);
    QFETCH(QString, sent);
    QFETCH(QString, logged);
    QFETCH(QList<int>, marked);
    TDevice *dev = FTrx->Add("10.0.0.1", true);
    QVERIFY(FExec->QueryDevParams(dev));
    if (!reply.isEmpty())
        FTrx->PerformParseOrder(dev, QStringLiteral("AT+%1\r\n%2\r\n").arg(cmd, reply));
    FTrx->Sent.clear();
    TGridRow *row = FGrid->GridRowByName("cxGrid_Cmd_" + cmd);
    FGrid->Model()->CommitEditorValue(row, editor, value);
    QCOMPARE(FTrx->TextsTo(dev), sent.isEmpty() ? QStringList() : QStringList{sent});
    if (!logged.isEmpty())
        QVERIFY2(LogHas(logged), qPrintable(logged));
    QList<int> refused;
    for (int k = 0; k < int(row->Editors.size()); ++k)
        if (!row->Editors[size_t(k)].sRefused.isEmpty())
            refused << k;
    QCOMPARE(refused, marked);
    if (!marked.isEmpty())
        SaveShot(FWin.get(), QStringLiteral("grid-refused-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
    if (sent.isEmpty()) {
        // Once the module's values are read, the marks go and the row saves.
        FTrx->PerformParseOrder(dev, "AT+SOCK\r\n+OK=UDP,h,502\r\n");
        for (const TGridEditor &e : row->Editors)
            QVERIFY(e.sRefused.isEmpty());
        FGrid->Model()->CommitEditorValue(row, editor, "ok");
        QCOMPARE(FTrx->TextsTo(dev).size(), 1);
    }
}

void TestCmdExec::replyLeavesTheOpenEditorAlone()
{
    TDevice *dev = FTrx->Add("10.0.0.1", true);
    QVERIFY(FExec->QueryDevParams(dev));
    FTrx->PerformParseOrder(dev, "AT+NAME\r\n+OK=abc\r\n");
    FWin->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FWin.get()));
    TParamRowEditor *ed = ClickGridEditor(FGrid, FGrid->GridRowByName("cxGrid_Cmd_NAME"), 0);
    QVERIFY(ed);
    auto *text = qobject_cast<QLineEdit *>(ed->EditorWidget(0));
    QVERIFY(text);
    QTRY_VERIFY(text->hasFocus());
    text->selectAll();
    QTest::keyClicks(text, "half");
    FTrx->Sent.clear();
    const QModelIndex current = FGrid->currentIndex();
    // Replies of another row and of this very row arrive while the operator types.
    FTrx->PerformParseOrder(dev, "AT+PORT\r\n+OK=8080\r\nAT+NAME\r\n+OK=xyz\r\n");
    QCOMPARE(FGrid->GridRowByName("cxGrid_Cmd_PORT")->Editors[0].ValueText(), QStringLiteral("8080"));
    QVERIFY(FGrid->IsEditing());
    QCOMPARE(FGrid->Delegate()->OpenEditor(), ed);
    QVERIFY(text->hasFocus());
    QCOMPARE(text->text(), QStringLiteral("half"));
    QCOMPARE(FGrid->currentIndex(), current);
    QVERIFY(FTrx->Sent.empty());
    // Finished and committed: saved once, exactly as typed.
    QTest::keyClicks(text, " done");
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(FTrx->TextsTo(dev), QStringList{"AT+NAME=\"half done\"\r"});
}

void TestCmdExec::refusalShowsOnTheOpenEditor()
{
    TDevice *dev = FTrx->Add("10.0.0.1", true);
    QVERIFY(FExec->QueryDevParams(dev));
    FTrx->PerformParseOrder(dev, "AT+SOCK\r\n+OK=UDP,h,502\r\n");
    FWin->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FWin.get()));
    TParamRowEditor *ed = ClickGridEditor(FGrid, FGrid->GridRowByName("cxGrid_Cmd_SOCK"), 1);
    QVERIFY(ed);
    auto *host = qobject_cast<QLineEdit *>(ed->EditorWidget(1));
    QTRY_VERIFY(host->hasFocus());
    FTrx->Sent.clear();
    host->selectAll();
    host->insert(QStringLiteral("\u4e2d")); // typed through an input method
    QTest::keyClick(host, Qt::Key_Tab);
    QVERIFY(FTrx->Sent.empty());
    QVERIFY(host->accessibleDescription().contains(QStringLiteral("\u4e2d")));
    QVERIFY(host->toolTip().contains(QStringLiteral("\u4e2d")));
    QCOMPARE(host->palette().color(QPalette::Text), QColor(Qt::red));
    // Mended: saved, and the mark is gone.
    host->setFocus();
    host->selectAll();
    QTest::keyClicks(host, "h2");
    QTest::keyClick(host, Qt::Key_Tab);
    QCOMPARE(FTrx->TextsTo(dev), QStringList{"AT+SOCK=UDP,h2,502\r"});
    QVERIFY(host->accessibleDescription().isEmpty());
    QVERIFY(host->palette().color(QPalette::Text) != QColor(Qt::red));
}

void TestCmdExec::unansweredSaveIsAFailure()
{
    FExec->SetSaveReplyWaitMs(150);
    TDevice *a = FTrx->Add("10.0.0.1", true);
    TDevice *b = FTrx->Add("10.0.0.2", true);
    QVERIFY(FExec->QueryDevParams(a));
    FTrx->PerformParseOrder(a, "AT+PORT\r\n+OK=80\r\n");
    TGridRow *port = FGrid->GridRowByName("cxGrid_Cmd_PORT");
    FGrid->Model()->CommitEditorValue(port, 0, "81");
    QCOMPARE(FExec->PendingSaveCount(), 2);
    // a answers at once; b never does.
    FTrx->PerformParseOrder(a, "AT+PORT=81\r\n+OK\r\n");
    QVERIFY(LogHas(QStringLiteral("设置成功-%1-[PORT]").arg(a->DsMac())));
    QCOMPARE(port->Style, cxStyleQueryResultSuccess);
    const QString bLost = QStringLiteral("设置失败-%1-[PORT]: 超时未收到回复").arg(b->DsMac());
    QTRY_VERIFY_WITH_TIMEOUT(LogHas(bLost), 3000);
    QCOMPARE(port->Style, cxStyleQueryResultFailure);
    QVERIFY(!LogHas(QStringLiteral("设置失败-%1").arg(a->DsMac())));
    QCOMPARE(FExec->PendingSaveCount(), 0);
    const TOrder *lost = b->Orders()->GetItem(b->Orders()->Count() - 1);
    QCOMPARE(lost->OrderStatus(), osFailure);
    // An answer that comes after all is told, and the row looks saved again.
    FTrx->PerformParseOrder(b, "AT+PORT=81\r\n+OK\r\n");
    QVERIFY(LogHas(QStringLiteral("设置成功-%1-[PORT]").arg(b->DsMac())));
    QCOMPARE(port->Style, cxStyleQueryResultSuccess);
    // A search while saves wait: their answers can no longer be matched, so they failed.
    FGrid->Model()->CommitEditorValue(port, 0, "82");
    QCOMPARE(FExec->PendingSaveCount(), 2);
    QVERIFY(FTrx->Search());
    QCOMPARE(FExec->PendingSaveCount(), 0);
    QVERIFY(LogHas(QStringLiteral("设置失败-%1-[PORT]: 未收到回复").arg(a->DsMac())));
    QCOMPARE(port->Style, cxStyleQueryResultFailure);
}

void TestCmdExec::exportAfterSearchKeepsCommandWords()
{
    TDevice *dev = FTrx->Add("10.0.0.1", false);
    QVERIFY(FExec->QueryDevParams(dev));
    FTrx->PerformParseOrder(dev, "AT+SOCK\r\n+OK=UDP,\"x,y\",502\r\n");
    FGrid->GridRowSelectStatus(giImgExportOff);
    FGrid->Model()->SetEditorImage(FGrid->GridRowByName("cxGrid_Cmd_SOCK"), 0, giImgExportOn);
    // The window's own path to the ticked rows.
    const TrExportGrid hooks = TExportImport::GridOf(FGrid);
    const QList<QPair<QString, QString>> ticked{{"SOCK", "UDP,\"x,y\",502"}};
    QCOMPARE(hooks.TickedRows(), ticked);
    QVERIFY(FTrx->Search()); // the parameters go, the rows stay
    QCOMPARE(hooks.TickedRows(), ticked);
    QCOMPARE(TExportGroup::ExportText(hooks.TickedRows()), QStringLiteral("AT+SOCK=UDP,\"x,y\",502\r"));
}

void TestCmdExec::rowsLeftAfterSearchSendNothing()
{
    TDevice *dev = FTrx->Add("10.0.0.1", true);
    QVERIFY(FExec->QueryDevParams(dev));
    QVERIFY(FTrx->Search()); // frees every device and its parameters
    FTrx->Add("10.0.0.1", true); // found again: a new device
    FTrx->Sent.clear();
    TGridRow *name = FGrid->GridRowByName("cxGrid_Cmd_NAME");
    QVERIFY(name);
    FGrid->Model()->CommitEditorValue(name, 0, "new");
    QVERIFY(FTrx->Sent.empty());
    QVERIFY(LogHas(QStringLiteral("参数未保存")));
    FGrid->SetRowExpanded(FGrid->GridRowByName("cxGrid_Catg_uart"), true);
    QVERIFY(FTrx->Sent.empty());
    // A reply for the same command word of another device still updates the row.
    TDevice *other = FTrx->GetDevices()->GetItem(0);
    other->Orders()->AddQuery("NAME")->Params()->Add();
    FTrx->PerformParseOrder(other, "AT+NAME\r\n+OK=x\r\n");
    QCOMPARE(name->Editors[0].ValueText(), QStringLiteral("x"));
}

void TestCmdExec::readRefusedWhileBatchRuns()
{
    TDevice *a = FTrx->Add("10.0.0.1", false);
    TDevice *b = FTrx->Add("10.0.0.2", false);
    int pauses = 0;
    bool refused = false;
    FTrx->OnPause = [&] {
        if (pauses++ == 0) // an operator's click on another device in the middle of the batch
            refused = !FExec->QueryDevParams(b);
    };
    QVERIFY(FExec->QueryDevParams(a));
    QVERIFY(refused);
    QVERIFY(LogHas(QStringLiteral("读取参数被拒绝")));
    QVERIFY(FTrx->TextsTo(b).isEmpty());
    QCOMPARE(FGrid->Device(), a);
    QCOMPARE(FGrid->GridRowByName("cxGrid_Cmd_NAME")->Editors[0].Param, a->Orders()->FindQueryCmd("NAME")->Params()->GetItem(0));
    QVERIFY(FGrid->isEnabled());
}

void TestCmdExec::catalogueFailureEnablesGridAgain()
{
    TDevice *dev = FTrx->Add("10.0.0.1", false);
    TDataModuleSql closed;
    FExec->SetCatalogue(&closed);
    QVERIFY(!FExec->QueryDevParams(dev));
    QVERIFY(FGrid->isEnabled());
    QVERIFY(LogHas(QStringLiteral("读取参数失败")));
    QVERIFY(FTrx->Sent.empty());
}

void TestCmdExec::managementButtonsFollowSelection()
{
    TDevice *a = FTrx->Add("10.0.0.1", false);
    TDevice *b = FTrx->Add("10.0.0.2", false);
    QVERIFY(FExec->QueryDevParams(a));
    QVERIFY(!FBar->isVisible());
    a->SetDbChecked(true);
    b->SetDbChecked(true);
    FGrid->UpdateSelectedDevsRow();
    QVERIFY(FBar->isVisible());
    QCOMPARE(FGrid->Model()->index(0, 0).data().toString(), FTrx->GetDevsRowCaption());
    QVERIFY(FBar->Button("重启")->font().bold());
    QVERIFY(!FBar->Button("查MAC")->font().bold());
    FTrx->Sent.clear();
    const QList<QPair<QString, QString>> buttons = {
        {"重启", "AT+Z\r"}, {"恢复出厂设置", "AT+RELD\r"}, {"查MAC", "AT+MAC\r"}, {"查版本号", "AT+VER\r"}};
    for (const auto &bt : buttons) {
        QTest::mouseClick(FBar->Button(bt.first), Qt::LeftButton);
        QCOMPARE(FTrx->TextsTo(a).last(), bt.second);
        QCOMPARE(FTrx->TextsTo(b).last(), bt.second);
    }
    QCOMPARE(FTrx->Sent.size(), size_t(8));
    a->SetDbChecked(false);
    b->SetDbChecked(false);
    FGrid->UpdateSelectedDevsRow();
    QVERIFY(!FBar->isVisible());
}

void TestCmdExec::freeTextLineEnds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::newRow("AT text") << "AT+VER" << "AT+VER\r\n";
    QTest::newRow("lower case") << "at+ver" << "at+ver\r\n";
    QTest::newRow("not AT") << "+++" << "+++";
    QTest::newRow("ends with CR") << "AT+VER\r" << "AT+VER\r";
    QTest::newRow("ends with CR LF") << "AT+VER\r\n" << "AT+VER\r\n";
    QTest::newRow("ends with LF only") << "AT+VER\n" << "AT+VER\n\r\n";
}

void TestCmdExec::freeTextLineEnds()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QCOMPARE(TCmdExec::FreeTextToSend(typed), sent);
}

void TestCmdExec::freeTextNeedsFocusAndRestoresControls()
{
    TDevice *a = FTrx->Add("10.0.0.1", true);
    FTrx->Add("10.0.0.2", false);
    auto *box = new QPlainTextEdit(FWin.get());
    auto *button = new QPushButton(QStringLiteral("发送(Ctrl+Enter)"), FWin.get());
    auto *action = new QAction(QStringLiteral("发送(Ctrl+Enter)"), FWin.get());
    action->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    FWin->addAction(action);
    FWin->layout()->addWidget(box);
    FWin->layout()->addWidget(button);
    FExec->AttachSendBox(box, button, action);
    FWin->activateWindow();
    box->setPlainText("AT+VER");

    // Ctrl+Enter in the grid: nothing.
    FGrid->setFocus();
    QTRY_VERIFY(FGrid->hasFocus());
    QTest::keyClick(FGrid, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(FTrx->Sent.empty());
    // Ctrl+Enter in the box sends to the ticked device only.
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(FTrx->Sent.size(), size_t(1));
    QCOMPARE(FTrx->TextsTo(a), QStringList{"AT+VER\r\n"});
    QCOMPARE(box->toPlainText(), QStringLiteral("AT+VER")); // the box is left as typed
    // The button works while it has the focus; the controls are back afterwards.
    box->setPlainText("+++");
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(FTrx->TextsTo(a).last(), QStringLiteral("+++"));
    QVERIFY(action->isEnabled());
    QVERIFY(!box->isReadOnly());
    QVERIFY(!button->signalsBlocked());
    // A failing transport (the device is gone mid-send) leaves them usable too.
    FTrx->Search();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(action->isEnabled() && !box->isReadOnly());
}

QTEST_MAIN(TestCmdExec)
#include "tst_cmdexec.moc"
