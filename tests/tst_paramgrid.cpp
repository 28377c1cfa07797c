// The parameter grid on its own: building it for a device from a catalogue (nesting, the
// placement of categories whose parent comes later, collapsed categories, commands without
// a category), the row look-up, the editor kinds with their initial values, comma texts
// both ways, the real editors of a row and what they commit, the export and click marks.
#include "ui/params/uGridText.h"
#include "ui/params/uParamGrid.h"
#include "ui/params/uParamGridDelegate.h"
#include "ui/params/uParamRowEditor.h"
#include "ui/params/uRowLayout.h"
#include "ui/app/uUserSettings.h"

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
#include <QTextDocumentFragment>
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

// Every editor of ARow inside its row's cells, none over another: what the grid paints is seen.
bool EditorsInsideRow(TParamGrid *AGrid, const TGridRow *ARow, QString *AsWhy)
{
    for (const int col : {int(TParamGridModel::ColCaption), int(TParamGridModel::ColValue)}) {
        const QRect cell = AGrid->visualRect(AGrid->Model()->IndexOf(ARow, col));
        for (int k = 0; k < int(ARow->Editors.size()); ++k) {
            const QRect r = AGrid->EditorRect(ARow, k, col);
            const QRect prev = k > 0 ? AGrid->EditorRect(ARow, k - 1, col) : QRect();
            if (r.isEmpty() || !cell.contains(r) || r.intersects(prev)) {
                *AsWhy = QStringLiteral("column %1, editor %2 at (%3,%4 %5x%6) in (%7,%8 %9x%10)")
                                 .arg(col).arg(k).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                                 .arg(cell.x()).arg(cell.y()).arg(cell.width()).arg(cell.height());
                return false;
            }
        }
    }
    return true;
}

int Lines(TParamGrid *AGrid, const TGridRow *ARow)
{
    int lines = 1;
    for (int k = 1; k < int(ARow->Editors.size()); ++k)
        if (AGrid->EditorRect(ARow, k).top() != AGrid->EditorRect(ARow, k - 1).top())
            ++lines;
    return lines;
}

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
    void editorLines_data();
    void editorLines();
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
    void rowsTakeLinesAndFollowTheirValues();
    void toolTipHoldsEveryValueAsPlainText();
    void captionColumnDraggedAndKept();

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

void TestParamGrid::editorLines_data()
{
    QTest::addColumn<int>("capWidth");
    QTest::addColumn<int>("valWidth");
    QTest::addColumn<QList<int>>("capNeeds");
    QTest::addColumn<QList<int>>("valNeeds");
    QTest::addColumn<QList<int>>("heights");
    // Per editor: line, x and width of its caption, x and width of its value.
    QTest::addColumn<QList<int>>("placed");
    QTest::addColumn<int>("height");
    // Separators of 10 pixels, lines at least 20 high.
    QTest::newRow("room for all: the rest shared equally")
            << 200 << 320 << QList<int>{40, 40, 40} << QList<int>{100, 60, 60} << QList<int>{20, 20, 20}
            << QList<int>{0, 0, 60, 0, 126, 0, 70, 60, 136, 86, 0, 140, 60, 232, 88} << 20;
    QTest::newRow("values too wide: the third starts line two")
            << 400 << 250 << QList<int>{40, 40, 40} << QList<int>{100, 120, 60} << QList<int>{20, 20, 20}
            << QList<int>{0, 0, 195, 0, 110, 0, 205, 195, 120, 130, 1, 0, 400, 0, 250} << 40;
    QTest::newRow("captions too wide break the line as well")
            << 100 << 1000 << QList<int>{60, 60} << QList<int>{10, 10} << QList<int>{20, 20}
            << QList<int>{0, 0, 100, 0, 1000, 1, 0, 100, 0, 1000} << 40;
    QTest::newRow("a line is as high as its tallest editor")
            << 400 << 250 << QList<int>{40, 40, 40} << QList<int>{100, 120, 60} << QList<int>{50, 20, 30}
            << QList<int>{0, 0, 195, 0, 110, 0, 205, 195, 120, 130, 1, 0, 400, 0, 250} << 80;
    QTest::newRow("an editor wider than the cell gets the cell")
            << 100 << 100 << QList<int>{20, 20} << QList<int>{30, 500} << QList<int>{20, 20}
            << QList<int>{0, 0, 100, 0, 100, 1, 0, 100, 0, 100} << 40;
}

void TestParamGrid::editorLines()
{
    QFETCH(int, capWidth);
    QFETCH(int, valWidth);
    QFETCH(QList<int>, capNeeds);
    QFETCH(QList<int>, valNeeds);
    QFETCH(QList<int>, heights);
    QFETCH(QList<int>, placed);
    QFETCH(int, height);
    auto vec = [](const QList<int> &AList) { return std::vector<int>(AList.begin(), AList.end()); };
    const TRowLayout l = TRowLayout::Flow(vec(capNeeds), vec(valNeeds), vec(heights), capWidth, valWidth, 10, 20);
    QList<int> got;
    int lineTop = -1, line = -1;
    for (size_t i = 0; i < l.Values.size(); ++i) {
        QCOMPARE(l.Captions[i].top(), l.Values[i].top()); // a line holds the same editors in both columns
        QCOMPARE(l.Captions[i].height(), l.Values[i].height());
        if (l.Values[i].top() != lineTop) {
            lineTop = l.Values[i].top();
            ++line;
        }
        got << line << l.Captions[i].x() << l.Captions[i].width() << l.Values[i].x() << l.Values[i].width();
    }
    QCOMPARE(got, placed);
    QCOMPARE(l.iHeight, height);
    QCOMPARE(l.iLines, line + 1);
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
    FGrid->scrollTo(m->IndexOf(sock, TParamGridModel::ColValue));
    const QRect rects[] = {FGrid->EditorRect(sock, 0), FGrid->EditorRect(sock, 1), FGrid->EditorRect(sock, 2)};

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
    FGrid->scrollTo(m->IndexOf(sock, TParamGridModel::ColValue));
    QTest::mouseClick(FGrid->viewport(), Qt::LeftButton, {}, FGrid->EditorRect(sock, 0).center());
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
        FGrid->scrollTo(m->IndexOf(ARow, TParamGridModel::ColCaption));
        QTest::mouseClick(FGrid->viewport(), Qt::LeftButton, {}, FGrid->EditorRect(ARow, AiEditor, TParamGridModel::ColCaption).center());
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

void TestParamGrid::rowsTakeLinesAndFollowTheirValues()
{
#ifdef Q_OS_WIN
    // The line counts below are those of the Linux fonts; under wine the wider font puts the
    // narrow row on two lines already (see the Windows section of the README).
    QSKIP("line counts depend on the fonts; checked with the Linux build's fonts");
#endif
    FGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGrid.get()));
    TParamGridModel *m = FGrid->Model();
    TGridRow *sock = FGrid->GridRowByName("cxGrid_Cmd_SOCK");
    const QModelIndex v = m->IndexOf(sock, TParamGridModel::ColValue);
    const QFontMetrics fm = FGrid->fontMetrics();
    QString why;
    // Wide: one line, each value with room for itself (the radio group for its longest choice).
    QCOMPARE(Lines(FGrid.get(), sock), 1);
    QVERIFY2(EditorsInsideRow(FGrid.get(), sock, &why), qPrintable(why));
    QRadioButton widest(QStringLiteral("TCP Server"));
    QVERIFY(FGrid->EditorRect(sock, 0).width() / 2 - 4 >= widest.sizeHint().width());
    const int oneLine = FGrid->visualRect(v).height();

    // Narrow: the values no longer fit side by side, the row takes more lines and grows.
    FGrid->resize(320, 600);
    QTRY_VERIFY(Lines(FGrid.get(), sock) > 1);
    QTRY_VERIFY(FGrid->visualRect(v).height() > oneLine);
    QVERIFY2(EditorsInsideRow(FGrid.get(), sock, &why), qPrintable(why));

    // Wide again; then a value longer than the line: its own line, the row grows with it.
    FGrid->resize(800, 600);
    QTRY_COMPARE(FGrid->visualRect(v).height(), oneLine);
    const QString longName = QString(32, u'n') + QStringLiteral("-end");
    m->ShowReadValue(sock, 1, longName, true);
    QTRY_VERIFY(FGrid->visualRect(v).height() > oneLine);
    QVERIFY2(EditorsInsideRow(FGrid.get(), sock, &why), qPrintable(why));
    QVERIFY(FGrid->EditorRect(sock, 1).width() - 4 >= fm.horizontalAdvance(longName));
    m->ShowReadValue(sock, 1, QStringLiteral("q"), true);
    QTRY_COMPARE(FGrid->visualRect(v).height(), oneLine);
}

void TestParamGrid::toolTipHoldsEveryValueAsPlainText()
{
    TParamGridModel *m = FGrid->Model();
    TGridRow *sock = FGrid->GridRowByName("cxGrid_Cmd_SOCK");
    // Values from the LAN: markup, and one far longer than any cell.
    const QString markup = QStringLiteral("<img src=/etc/passwd>");
    const QString longValue = QString(300, u'x') + QStringLiteral("-end");
    m->ShowReadValue(sock, 0, markup, true);
    m->ShowReadValue(sock, 2, longValue, true);
    FGrid->resize(300, 600);
    for (const int col : {int(TParamGridModel::ColCaption), int(TParamGridModel::ColValue)}) {
        const QString tip = m->IndexOf(sock, col).data(Qt::ToolTipRole).toString();
        // A tool tip takes a text that looks like markup for markup: this one is escaped.
        QVERIFY(Qt::mightBeRichText(tip));
        QVERIFY2(!tip.contains(markup), qPrintable(tip));
        const QString shown = QTextDocumentFragment::fromHtml(tip).toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("协议: ") + markup), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("主机: q")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("端口: ") + longValue), qPrintable(shown));
    }
    // Plain values stay as they are, with the catalogue's hint.
    const QString ipTip = m->IndexOf(FGrid->GridRowByName("cxGrid_Cmd_IPV4"), 1).data(Qt::ToolTipRole).toString();
    QVERIFY(!Qt::mightBeRichText(ipTip));
    QCOMPARE(ipTip, QStringLiteral("地址: 192.168.0.7\n    ip hint"));
}

void TestParamGrid::captionColumnDraggedAndKept()
{
    const QString key = QStringLiteral("ParamGrid/CaptionWidth");
    FGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGrid.get()));
    TParamGridModel *m = FGrid->Model();
    TGridRow *sock = FGrid->GridRowByName("cxGrid_Cmd_SOCK");
    QCOMPARE(FGrid->CaptionWidth(), FGrid->width() / 2); // nothing kept yet: half the grid
    QWidget *vp = FGrid->viewport();
    const int y = FGrid->visualRect(m->IndexOf(sock)).center().y();
    const int edge = FGrid->CaptionWidth();
    const QModelIndex current = FGrid->currentIndex();

    // The line between the columns shows the resize cursor and follows a drag.
    QTest::mouseMove(vp, QPoint(edge + 1, y));
    QCOMPARE(vp->cursor().shape(), Qt::SplitHCursor);
    QTest::mouseMove(vp, QPoint(edge - 40, y));
    QCOMPARE(vp->cursor().shape(), Qt::ArrowCursor);
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(edge + 1, y));
    QTest::mouseMove(vp, QPoint(300, y));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(300, y));
    QCOMPARE(FGrid->CaptionWidth(), 300);
    QCOMPARE(TUserSettings::Value(key).toInt(), 300);
    // The drag neither chose a row nor opened one.
    QCOMPARE(FGrid->currentIndex(), current);
    QVERIFY(!FGrid->Delegate()->OpenEditor());
    QString why;
    QTRY_VERIFY2(EditorsInsideRow(FGrid.get(), sock, &why), qPrintable(why));
    // Dragged past the right edge, the value column keeps some room.
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(300, y));
    QTest::mouseMove(vp, QPoint(vp->width() + 50, y));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(vp->width() + 50, y));
    QVERIFY(FGrid->CaptionWidth() < vp->width() - 40);
    QVERIFY(FGrid->CaptionWidth() > 300);
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(FGrid->CaptionWidth(), y));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(280, y));
    QCOMPARE(FGrid->CaptionWidth(), 280);

    // A grid built afresh takes the width the operator left.
    FGrid.reset();
    init();
    FGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGrid.get()));
    QCOMPARE(FGrid->CaptionWidth(), 280);
    TUserSettings::Store().remove(key);
}

QTEST_MAIN(TestParamGrid)
#include "tst_paramgrid.moc"
