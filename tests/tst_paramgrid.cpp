// The parameter grid on its own: building it for a device from a catalogue (nesting, the
// placement of categories whose parent comes later, collapsed categories, commands without
// a category), the row look-up, the editor kinds with their initial values, comma texts
// both ways, the real editors of a row and what they commit, the export and click marks.
#include "ui/params/uGridText.h"
#include "ui/params/uParamGrid.h"
#include "ui/params/uParamGridDelegate.h"
#include "ui/params/uParamRowEditor.h"

#include "CatalogueRows.h"
#include "catalogue/uDmSql.h"
#include "model/uDevice.h"
#include "trx/uSendIntf.h"

#include <any>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A catalogue with a three-level tree, a tree read child-first, a collapsed category and a
// command whose category does not exist.
const QStringList cCategories = {
    "('net','Dev',1,1,'网络','net hint')",
    "('net_ip','net',1,1,'IP设置','')",
    "('net_ip_v4','net_ip',1,1,'IPv4','')",
    "('B','Dev',2,1,'B类','')",
    "('A','B',1,1,'A类','')",
    "('C','A',1,1,'C类','')",
    "('coll','Dev',3,0,'收起','')",
};
const QStringList cCmds = {
    "('IPV4','net_ip_v4',1)", "('SOCK','net',2)", "('CMDC','C',3)",
    "('NOCAT','nosuch',4)", "('COLL','coll',5)", "('SPIN','net',6)",
};
const QStringList cParams = {
    "('ip','地址','ip hint','TcxTextEditProperties','','192.168.0.7','IPV4',1)",
    "('proto','协议','','TcxRadioGroupProperties','TCP Server,''a,b'',,UDP','UDP','SOCK',1)",
    "('host','主机','','TcxComboBoxProperties','\"x y\", q  ,,r','q','SOCK',2)",
    "('port','端口','','TcxTextEditProperties','','8899','SOCK',3)",
    "('c','C值','','TcxTextEditProperties','','1','CMDC',1)",
    "('o','无类','','TcxTextEditProperties','','2','NOCAT',1)",
    "('k','收起值','','TcxTextEditProperties','','3','COLL',1)",
    "('s','数字','','TcxSpinEditProperties','1,2','5','SPIN',1)",
};

// Registry with one device, as the selection row needs a transceiver.
class TRegistryOnly : public ISend
{
public:
    TDevices Devs;
    TDevice *GetCurrentDev() override { return nullptr; }
    void SetCurrentDev(TDevice *) override {}
    TDevices *GetDevices() override { return &Devs; }
    QString GetDevsRowCaption() override { return TDevices::GetDevsRowCaption(&Devs); }
    void SetTrxParam(const std::any &) override {}
    bool GetIsActive() override { return true; }
    bool SetIsActive(bool) override { return true; }
    bool Search() override { return true; }
    TRichEditCtrl *CreatLogCtrl(TLogPane *) override { return nullptr; }
    bool SendStrToDev(TDevice *, const QString &) override { return true; }
    bool SendStrToDevs(const QString &) override { return true; }
    bool SendOrderToDev(TDevice *, TOrder *) override { return true; }
    bool SendOrdersToDev(TDevice *, TOrders *, quint16, qint32) override { return true; }
    bool SendOrderToDevs(TOrder *) override { return true; }
    bool SendOrdersToDevs(TOrders *, quint16, qint32) override { return true; }
    void RegisterOnNewDev(TNewDevEvent) override {}
    void RegisterOnRcvQuery(TRcvQueryEvent) override {}
    void RegisterOnRcvSave(TRcvSaveEvent) override {}
    void RegisterOnCanStatus(TRcvCanStatusEvent) override {}
    bool GetIsBusy() override { return false; }
};

QStringList Names(const TGridRow *AParent)
{
    QStringList out;
    for (const auto &kid : AParent->Children)
        out << kid->sName;
    return out;
}

} // namespace

class TestParamGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void editorShares_data();
    void editorShares();
    void comboItems_data();
    void comboItems();
    void rowValues_data();
    void rowValues();
    void buildNestsCategoriesAndCommands();
    void lookupIgnoresCaseAndFollowsChanges();
    void editorKindsAndInitialValues();
    void stylesOfValueCells();
    void rowEditorCommitsEachKind();
    void radioArrowsSaveOnceWhenCommitted_data();
    void radioArrowsSaveOnceWhenCommitted();
    void clickMarkAndExportMarks();
    void catalogueErrorKeepsRowsBuilt();

private:
    QTemporaryDir FDir;
    TDataModuleSql FDm;
    TRegistryOnly FTrx;
    TDevice *FDev = nullptr;
    std::unique_ptr<TParamGrid> FGrid;
};

void TestParamGrid::initTestCase()
{
    QVERIFY(FDir.isValid());
    const QString path = FDir.filePath("cat.db");
    QString error;
    QVERIFY2(WriteCatalogueRows(path, cCategories, cCmds, cParams, &error), qPrintable(error));
    QVERIFY2(FDm.SetDatabase(path, &error), qPrintable(error));
    FDev = FTrx.Devs.AddEx("192.168.0.7", "M1", "0256C6120102", "V1", TrSocketBinding{});
    QVERIFY(FDev);
}

void TestParamGrid::init()
{
    FGrid = std::make_unique<TParamGrid>();
    FGrid->SetTrx(&FTrx);
    FGrid->SetCatalogue(&FDm);
    FGrid->resize(800, 600);
    QString error;
    QVERIFY2(FDm.DefQueryOrders(FDev->Orders(), &error), qPrintable(error));
    // An order whose category has no row (the catalogue itself never yields one).
    TQueryOrder *orphan = FDev->Orders()->AddQuery("ORPH");
    orphan->SetCatg("nosuch");
    TOdrParam *p = orphan->Params()->Add();
    p->SetParamCaption("孤儿");
    p->SetParamType("TcxTextEditProperties");
    p->SetParamOwnCmd("ORPH");
    QVERIFY2(FGrid->ShowDevParams(FDev, &error), qPrintable(error));
}

void TestParamGrid::editorShares_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("needs");
    QTest::addColumn<QList<int>>("widths");
    // Separators of 10 pixels between the editors.
    QTest::newRow("no wishes: equal shares") << 320 << QList<int>{0, 0, 0} << QList<int>{100, 100, 100};
    QTest::newRow("a wide radio group weighs its wish") << 320 << QList<int>{0, 0, 0, 140}
                                                        << QList<int>{58, 58, 58, 116};
    QTest::newRow("a wish below the share changes nothing") << 320 << QList<int>{0, 40, 0} << QList<int>{100, 100, 100};
    QTest::newRow("room for all") << 1030 << QList<int>{0, 300} << QList<int>{510, 510};
}

void TestParamGrid::editorShares()
{
    QFETCH(int, width);
    QFETCH(QList<int>, needs);
    QFETCH(QList<int>, widths);
    const QRect cell(5, 0, width, 20);
    const auto rects = TParamRowEditor::EditorRects(cell, std::vector<int>(needs.begin(), needs.end()), 10);
    QList<int> got;
    for (const QRect &r : rects)
        got << r.width();
    QCOMPARE(got, widths);
    // Side by side, a separator apart, filling the cell.
    QCOMPARE(rects.front().left(), cell.left());
    QCOMPARE(rects.back().right(), cell.right());
    for (size_t i = 1; i < rects.size(); ++i)
        QCOMPARE(rects[i].left(), rects[i - 1].right() + 1 + 10);
}

void TestParamGrid::comboItems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("commas and blanks") << "9600,57600 115200" << QStringList{"9600", "57600", "115200"};
    QTest::newRow("blanks around commas") << " a , b " << QStringList{"a", "b"};
    QTest::newRow("empty items") << ",a,,b," << QStringList{"", "a", "", "b", ""};
    QTest::newRow("quoted with comma, blank and quote") << "\"x, y\",\"q\"\"r\"" << QStringList{"x, y", "q\"r"};
    QTest::newRow("empty text") << "" << QStringList{};
}

void TestParamGrid::comboItems()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(SplitComboItems(text), items);
}

void TestParamGrid::rowValues_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("joined");
    QTest::newRow("blank inside") << QStringList{"a", "b c", "d"} << "a,\"b c\",d";
    QTest::newRow("comma and quote") << QStringList{"x,y", "q\"r"} << "\"x,y\",\"q\"\"r\"";
    QTest::newRow("empty in the middle") << QStringList{"a", "", "b"} << "a,,b";
    QTest::newRow("one empty editor") << QStringList{""} << "\"\"";
    QTest::newRow("tab") << QStringList{"a\tb"} << "\"a\tb\"";
}

void TestParamGrid::rowValues()
{
    QFETCH(QStringList, values);
    QFETCH(QString, joined);
    QCOMPARE(JoinRowValues(values), joined);
}

void TestParamGrid::buildNestsCategoriesAndCommands()
{
    TParamGridModel *m = FGrid->Model();
    const QString sel = TDevices::GetDevsRowName(&FTrx.Devs);
    const QString dev = TDevice::GetDevRowName("0256C6120102");
    // Categories are read as C, A (their parents do not exist yet: top level), then B, net,
    // coll under the device row, then net_ip, net_ip_v4. The orphan command is top level.
    QCOMPARE(Names(m->Root()), (QStringList{sel, dev, "cxGrid_Catg_C", "cxGrid_Catg_A", "cxGrid_Cmd_ORPH"}));
    QCOMPARE(Names(FGrid->GridRowByName(dev)), (QStringList{"cxGrid_Catg_net", "cxGrid_Catg_B", "cxGrid_Catg_coll"}));
    QCOMPARE(Names(FGrid->GridRowByName("cxGrid_Catg_net")), (QStringList{"cxGrid_Catg_net_ip", "cxGrid_Cmd_SOCK", "cxGrid_Cmd_SPIN"}));
    QCOMPARE(Names(FGrid->GridRowByName("cxGrid_Catg_net_ip")), QStringList{"cxGrid_Catg_net_ip_v4"});
    QCOMPARE(Names(FGrid->GridRowByName("cxGrid_Catg_net_ip_v4")), QStringList{"cxGrid_Cmd_IPV4"});
    QCOMPARE(Names(FGrid->GridRowByName("cxGrid_Catg_C")), QStringList{"cxGrid_Cmd_CMDC"});
    QVERIFY(FGrid->GridRowByName("cxGrid_Catg_A")->Children.empty());

    const TGridRow *selRow = FGrid->GridRowByName(sel);
    QCOMPARE(selRow->iImage, int(giImgSelection));
    QVERIFY(selRow->bCaptionImp);
    QVERIFY(selRow->sCaption.startsWith(QStringLiteral("没有选中设备")));
    const TGridRow *devRow = FGrid->GridRowByName(dev);
    QCOMPARE(devRow->iImage, int(giImgDevice));
    QCOMPARE(devRow->sHint, QStringLiteral("0256C6120102"));
    QCOMPARE(m->data(m->IndexOf(devRow), Qt::DisplayRole).toString(), TDevice::GetDevRowCaption("0256C6120102"));
    QCOMPARE(m->data(m->IndexOf(FGrid->GridRowByName("cxGrid_Catg_net")), Qt::ToolTipRole).toString(), QStringLiteral("net hint"));
    QVERIFY(!(m->flags(m->IndexOf(devRow)) & (Qt::ItemIsSelectable | Qt::ItemIsEditable)));

    // The collapsed category hides its command; everything else is visible and waiting.
    const TGridRow *coll = FGrid->GridRowByName("cxGrid_Catg_coll");
    QVERIFY(!coll->bExpanded);
    QVERIFY(!FGrid->isExpanded(m->IndexOf(coll)));
    QVERIFY(FGrid->isExpanded(m->IndexOf(FGrid->GridRowByName("cxGrid_Catg_net_ip"))));
    QVERIFY(!FGrid->GetCmdRowVisiable(FGrid->GridRowByName("cxGrid_Cmd_COLL")));
    QVERIFY(FGrid->GetCmdRowVisiable(FGrid->GridRowByName("cxGrid_Cmd_IPV4")));
    QVERIFY(FGrid->GetCmdRowVisiable(FGrid->GridRowByName("cxGrid_Cmd_ORPH")));
    for (const char *cmd : {"IPV4", "SOCK", "CMDC", "ORPH", "COLL"})
        QCOMPARE(FGrid->GridRowByName(TQueryOrder::GetCmdRowName(cmd))->Style, cxStyleWaitQueryResult);
    // Collapsing an ancestor hides the rows below it.
    FGrid->SetRowExpanded(FGrid->GridRowByName("cxGrid_Catg_net"), false);
    QVERIFY(!FGrid->GetCmdRowVisiable(FGrid->GridRowByName("cxGrid_Cmd_IPV4")));

    // Rebuilding for no device empties the grid.
    QVERIFY(FGrid->ShowDevParams(nullptr));
    QVERIFY(m->IsEmpty());
    QCOMPARE(m->RowTotal(), 0);
    QVERIFY(!FGrid->GridRowByName(sel));
}

void TestParamGrid::lookupIgnoresCaseAndFollowsChanges()
{
    TParamGridModel *m = FGrid->Model();
    TGridRow *ipv4 = FGrid->GridRowByName("CXGRID_CMD_ipv4");
    QVERIFY(ipv4);
    QCOMPARE(ipv4->sName, QStringLiteral("cxGrid_Cmd_IPV4"));
    // Two rows whose names differ in case are one name: the first in flat order wins,
    // also when the later one was added first under a later parent.
    TGridRow *late = m->AddRow(FGrid->GridRowByName("cxGrid_Catg_coll"), rkCommand, "cxgrid_cmd_sock");
    QCOMPARE(FGrid->GridRowByName("CXGRID_CMD_SOCK")->sName, QStringLiteral("cxGrid_Cmd_SOCK"));
    m->RemoveRow(FGrid->GridRowByName("cxGrid_Cmd_SOCK"));
    QCOMPARE(FGrid->GridRowByName("cxGrid_Cmd_SOCK"), late);
    // Removing a category forgets everything under it.
    const int before = m->RowTotal();
    m->RemoveRow(FGrid->GridRowByName("cxGrid_Catg_net_ip"));
    QCOMPARE(m->RowTotal(), before - 3);
    QVERIFY(!FGrid->GridRowByName("cxGrid_Cmd_IPV4"));
    QVERIFY(!FGrid->GridRowByName("cxGrid_Catg_net_ip_v4"));
    QVERIFY(FGrid->GridRowByName("cxGrid_Catg_net"));
    // Moving the selection row keeps look-ups and positions true.
    TGridRow *orph = FGrid->GridRowByName("cxGrid_Cmd_ORPH");
    m->MoveToTop(orph);
    QCOMPARE(m->index(0, 0).internalPointer(), orph);
    FGrid->UpdateSelectedDevsRow();
    QCOMPARE(m->index(0, 0).data(TParamGridModel::RowNameRole).toString(), TDevices::GetDevsRowName(&FTrx.Devs));
    QCOMPARE(m->IndexOf(orph).row(), orph->iRow);
    QCOMPARE(m->index(orph->iRow, 0).internalPointer(), orph);
}

void TestParamGrid::editorKindsAndInitialValues()
{
    TParamGridModel *m = FGrid->Model();
    const TGridRow *sock = FGrid->GridRowByName("cxGrid_Cmd_SOCK");
    QCOMPARE(int(sock->Editors.size()), 3);
    const TGridEditor &proto = sock->Editors[0];
    QCOMPARE(proto.Kind, ekRadioGroup);
    QCOMPARE(proto.Items, (QStringList{"TCP Server", "'a,b'", "UDP"}));
    QCOMPARE(proto.Value.toString(), QStringLiteral("UDP"));
    const TGridEditor &host = sock->Editors[1];
    QCOMPARE(host.Kind, ekComboBox);
    QCOMPARE(host.Items, (QStringList{"x y", "q", "", "r"}));
    QCOMPARE(host.Value.toString(), QStringLiteral("q"));
    QCOMPARE(sock->Editors[2].Kind, ekTextEdit);
    QCOMPARE(sock->Editors[2].Value.toString(), QStringLiteral("8899"));
    QCOMPARE(sock->Editors[2].sCaption, QStringLiteral("端口"));
    // An unknown kind: plain text without an initial value.
    const TGridEditor &spin = FGrid->GridRowByName("cxGrid_Cmd_SPIN")->Editors[0];
    QCOMPARE(spin.Kind, ekPlainText);
    QVERIFY(spin.Value.isNull());
    QVERIFY(spin.Items.isEmpty());
    QCOMPARE(TParamGrid::GetsParamsByGridRow(FGrid->GridRowByName("cxGrid_Cmd_SPIN")), QStringLiteral("\"\""));

    // The cells read as the editors' values (screen readers see no editor inside a view).
    const QModelIndex value = m->IndexOf(sock, TParamGridModel::ColValue);
    QCOMPARE(value.data(Qt::DisplayRole).toString(), QStringLiteral("UDP , q , 8899"));
    QCOMPARE(value.data(Qt::AccessibleTextRole).toString(), QStringLiteral("协议: UDP, 主机: q, 端口: 8899"));
    QCOMPARE(m->IndexOf(sock).data(Qt::DisplayRole).toString(), QStringLiteral("协议 , 主机 , 端口"));
    QVERIFY(value.flags() & Qt::ItemIsEditable);
    QCOMPARE(TParamGrid::GetsCmdWordByGridRow(sock), QStringLiteral("SOCK"));
    QCOMPARE(TParamGrid::GetsParamsByGridRow(sock), QStringLiteral("UDP,q,8899"));
    // The row keeps its command word when the parameters are gone (an export after a search).
    FGrid->ForgetDevice();
    QCOMPARE(TParamGrid::GetsCmdWordByGridRow(sock), QStringLiteral("SOCK"));
    QVERIFY(!sock->Editors.front().Param);
    QCOMPARE(FGrid->Device(), nullptr);
}

void TestParamGrid::stylesOfValueCells()
{
    TParamGridModel *m = FGrid->Model();
    TGridRow *row = FGrid->GridRowByName("cxGrid_Cmd_IPV4");
    const QModelIndex v = m->IndexOf(row, TParamGridModel::ColValue);
    QCOMPARE(v.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 128));
    QCOMPARE(v.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    m->SetStyle(row, cxStyleQueryResultFailure);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(v.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    for (TeGridStyle s : {cxStyleQueryResultSuccess, cxStyleUnExecuted}) {
        m->SetStyle(row, s);
        QVERIFY(!v.data(Qt::BackgroundRole).isValid());
        QVERIFY(!v.data(Qt::ForegroundRole).isValid());
    }
    // The caption column keeps its default look; the selection row's caption is bold red.
    QVERIFY(!m->IndexOf(row).data(Qt::BackgroundRole).isValid());
    const QModelIndex sel = m->index(0, 0);
    QCOMPARE(sel.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(sel.data(Qt::FontRole).value<QFont>().bold());
}

void TestParamGrid::rowEditorCommitsEachKind()
{
#ifdef Q_OS_WIN
    // Under wine the click on the drop-down's place opens no editor; not yet known whether
    // Windows does the same (see the Windows section of the README).
    QSKIP("the click on a row editor's drop-down opens no editor in the Windows build under wine");
#endif
    FGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGrid.get()));
    TParamGridModel *m = FGrid->Model();
    TGridRow *sock = FGrid->GridRowByName("cxGrid_Cmd_SOCK");
    QSignalSpy commits(m, &TParamGridModel::editValueCommitted);
    const QModelIndex v = m->IndexOf(sock, TParamGridModel::ColValue);
    FGrid->scrollTo(v);
    const QRect cell = FGrid->visualRect(v);
    const int sep = TParamRowEditor::SeparatorWidth(FGrid->fontMetrics());
    const auto rects = TParamRowEditor::EditorRects(cell, 3, sep);

    // A click on the drop-down's place opens the row's editors there.
    QTest::mouseClick(FGrid->viewport(), Qt::LeftButton, {}, rects[1].center());
    TParamRowEditor *ed = FGrid->Delegate()->OpenEditor();
    QVERIFY(ed);
    QCOMPARE(ed->EditorCount(), 3);
    auto *combo = qobject_cast<QComboBox *>(ed->EditorWidget(1));
    QVERIFY(combo && combo->isEditable());
    QCOMPARE(combo->count(), 4);
    QCOMPARE(combo->currentText(), QStringLiteral("q"));
    QTRY_VERIFY(combo->hasFocus());
    QCOMPARE(combo->accessibleName(), QStringLiteral("主机"));
    // Free text, committed by Enter, which moves on to the text editor.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "h 1");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCOMPARE(commits.size(), 1);
    QCOMPARE(commits.at(0).at(1).toInt(), 1);
    QCOMPARE(sock->Editors[1].ValueText(), QStringLiteral("h 1"));
    auto *edit = qobject_cast<QLineEdit *>(ed->EditorWidget(2));
    QTRY_VERIFY(edit->hasFocus());
    // Leaving the text unchanged commits nothing; a changed text commits once.
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(commits.size(), 1);

    QTest::mouseClick(FGrid->viewport(), Qt::LeftButton, {}, rects[0].center());
    ed = FGrid->Delegate()->OpenEditor();
    QVERIFY(ed);
    auto *radio = qobject_cast<TRadioGroupEdit *>(ed->EditorWidget(0));
    QVERIFY(radio);
    QCOMPARE(radio->ButtonCount(), 3);
    QVERIFY(radio->Button(2)->isChecked()); // "UDP"
    QCOMPARE(radio->Button(1)->accessibleName(), QStringLiteral("'a,b'"));
    radio->Button(0)->click();
    QCOMPARE(commits.size(), 2);
    QCOMPARE(sock->Editors[0].ValueText(), QStringLiteral("TCP Server"));
    auto *port = qobject_cast<QLineEdit *>(ed->EditorWidget(2));
    port->setFocus();
    port->selectAll();
    QTest::keyClicks(port, "502");
    QTest::keyClick(port, Qt::Key_Enter);
    QCOMPARE(commits.size(), 3);
    QCOMPARE(TParamGrid::GetsParamsByGridRow(sock), QStringLiteral("\"TCP Server\",\"h 1\",502"));
    QCOMPARE(m->IndexOf(sock, 1).data().toString(), QStringLiteral("TCP Server , h 1 , 502"));

    // Enter in the last editor moved on to the next command row's editors.
    ed = FGrid->Delegate()->OpenEditor();
    QVERIFY(ed);
    QCOMPARE(FGrid->currentIndex().internalPointer(), FGrid->GridRowByName("cxGrid_Cmd_SPIN"));
    // A value shown while the row's editors are open reaches them too.
    QTest::mouseClick(FGrid->viewport(), Qt::LeftButton, {}, rects[0].center());
    ed = FGrid->Delegate()->OpenEditor();
    QVERIFY(ed);
    radio = qobject_cast<TRadioGroupEdit *>(ed->EditorWidget(0));
    QVERIFY(radio->Button(0)->isChecked());
    m->SetEditorValue(sock, 0, QStringLiteral("UDP"));
    QVERIFY(radio->Button(2)->isChecked());
    // A value no caption equals leaves every radio button unchosen.
    TRadioGroupEdit lone({"ON", "OFF"});
    lone.SetValue(QStringLiteral("on"));
    QVERIFY(!lone.Button(0)->isChecked() && !lone.Button(1)->isChecked());
}

void TestParamGrid::radioArrowsSaveOnceWhenCommitted_data()
{
    QTest::addColumn<QString>("finish");
    QTest::addColumn<int>("commits");
    QTest::addColumn<QString>("value");
    QTest::newRow("Enter") << "Enter" << 1 << "'a,b'";
    QTest::newRow("Tab") << "Tab" << 1 << "'a,b'";
    QTest::newRow("Shift+Tab") << "Backtab" << 1 << "'a,b'";
    QTest::newRow("focus to another editor") << "focus" << 1 << "'a,b'";
    QTest::newRow("Escape") << "Escape" << 0 << "UDP";
}

void TestParamGrid::radioArrowsSaveOnceWhenCommitted()
{
    QFETCH(QString, finish);
    QFETCH(int, commits);
    QFETCH(QString, value);
    FGrid->show();
    FGrid->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FGrid.get()));
    TParamGridModel *m = FGrid->Model();
    TGridRow *sock = FGrid->GridRowByName("cxGrid_Cmd_SOCK");
    QSignalSpy spy(m, &TParamGridModel::editValueCommitted);
    const QModelIndex v = m->IndexOf(sock, TParamGridModel::ColValue);
    FGrid->scrollTo(v);
    const auto rects = TParamRowEditor::EditorRects(FGrid->visualRect(v), 3, TParamRowEditor::SeparatorWidth(FGrid->fontMetrics()));
    QTest::mouseClick(FGrid->viewport(), Qt::LeftButton, {}, rects[0].center());
    TParamRowEditor *ed = FGrid->Delegate()->OpenEditor();
    QVERIFY(ed);
    auto *radio = qobject_cast<TRadioGroupEdit *>(ed->EditorWidget(0));
    QVERIFY(radio);
    QTRY_VERIFY(radio->Button(2)->hasFocus()); // the chosen "UDP"
    // Three steps with the arrow keys: the choice moves, nothing is saved yet.
    for (const int key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down})
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(spy.size(), 0);
    QCOMPARE(sock->Editors[0].ValueText(), QStringLiteral("UDP"));
    QVERIFY(radio->Button(1)->isChecked() && radio->Button(1)->hasFocus());
    if (finish == "focus")
        ed->EditorWidget(2)->setFocus();
    else
        QTest::keyClick(QApplication::focusWidget(),
                        finish == "Enter" ? Qt::Key_Return : finish == "Tab" ? Qt::Key_Tab
                                                          : finish == "Backtab" ? Qt::Key_Backtab : Qt::Key_Escape);
    QCOMPARE(spy.size(), commits);
    QCOMPARE(sock->Editors[0].ValueText(), value);
}

void TestParamGrid::clickMarkAndExportMarks()
{
    FGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGrid.get()));
    TParamGridModel *m = FGrid->Model();
    TGridRow *sock = FGrid->GridRowByName("cxGrid_Cmd_SOCK");
    TGridRow *ipv4 = FGrid->GridRowByName("cxGrid_Cmd_IPV4");
    auto clickCaption = [&](TGridRow *ARow, int AiEditor) {
        const QModelIndex c = m->IndexOf(ARow, TParamGridModel::ColCaption);
        FGrid->scrollTo(c);
        const QRect cell = FGrid->visualRect(c);
        const auto rects = TParamRowEditor::EditorRects(cell, int(ARow->Editors.size()),
                                                        TParamRowEditor::SeparatorWidth(FGrid->fontMetrics()));
        QTest::mouseClick(FGrid->viewport(), Qt::LeftButton, {}, rects[size_t(AiEditor)].center());
    };
    // The click mark follows the hit editor.
    clickCaption(sock, 2);
    QCOMPARE(sock->Editors[2].iImage, int(giImgHit));
    clickCaption(ipv4, 0);
    QCOMPARE(sock->Editors[2].iImage, -1);
    QCOMPARE(ipv4->Editors[0].iImage, int(giImgHit));

    // Export mode: every command's first editor carries a mark; clicks flip it.
    QSignalSpy caption(FGrid.get(), &TParamGrid::paramGroupCaptionChanged);
    QSignalSpy ticks(FGrid.get(), &TParamGrid::exportTicksChanged);
    FGrid->GridRowSelectStatus(giImgExportOff);
    QCOMPARE(caption.takeFirst().at(0).toString(), QStringLiteral("参数区 -- 请勾选要导出的参数"));
    QCOMPARE(ipv4->Editors[0].iImage, int(giImgExportOff));
    QCOMPARE(sock->Editors[0].iImage, int(giImgExportOff));
    QCOMPARE(sock->Editors[1].iImage, -1);
    clickCaption(sock, 2);
    QCOMPARE(sock->Editors[0].iImage, int(giImgExportOn));
    QCOMPARE(sock->Editors[2].iImage, -1); // no click mark in export mode
    QCOMPARE(ticks.size(), 1);
    QCOMPARE(FGrid->TickedRows(), (QList<QPair<QString, QString>>{{"SOCK", "UDP,q,8899"}}));
    // Keyboard path: Space on the current command row flips its mark.
    FGrid->setFocus();
    FGrid->setCurrentIndex(m->IndexOf(sock));
    QTest::keyClick(FGrid.get(), Qt::Key_Space);
    QCOMPARE(sock->Editors[0].iImage, int(giImgExportOff));
    QCOMPARE(ticks.size(), 2);
    FGrid->GridRowSelectStatus(-1);
    QCOMPARE(caption.takeFirst().at(0).toString(), QStringLiteral("参数区"));
    QCOMPARE(sock->Editors[0].iImage, -1);
}

void TestParamGrid::catalogueErrorKeepsRowsBuilt()
{
    TDataModuleSql closed; // never opened
    FGrid->SetCatalogue(&closed);
    QString error;
    QVERIFY(!FGrid->ShowDevParams(FDev, &error));
    QVERIFY(!error.isEmpty());
    // The selection and device rows were built before the query failed.
    QCOMPARE(FGrid->Model()->RowTotal(), 2);
    QVERIFY(FGrid->GridRowByName(TDevice::GetDevRowName("0256C6120102")));
}

QTEST_MAIN(TestParamGrid)
#include "tst_paramgrid.moc"
