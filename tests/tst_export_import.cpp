// Export and import in the window: the pair of press-and-stay buttons, the export text from
// the ticked rows in grid order, saving, the import file box and sending in packets, the folders
// they start in, the "…" file dialogs, and the reasons of failures.
#include "LogLanguage.h"
#include "Screenshot.h"

#include "TestNet.h"

#include "catalogue/uDmSql.h"
#include "model/uOrder.h"
#include "session/uParamFile.h"
#include "support/uIniOpt.h"
#include "trx/uTRX.h"
#include "trx/uUdpTrx.h"
#include "ui/app/uDropDownCombo.h"
#include "ui/app/uUiLanguage.h"
#include "ui/app/uUserSettings.h"
#include "ui/files/uExportGroup.h"
#include "ui/files/uExportImport.h"
#include "ui/files/uFileGroupStyle.h"
#include "ui/files/uImportGroup.h"

#include <QAction>
#include <QFileDialog>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A transceiver that records every text it would send, per device.
class TRecordingTrx : public TTrx {
public:
    QStringList Sent;   // "MAC:text"
    TDevice *GetCurrentDev() override { return nullptr; }
    void SetCurrentDev(TDevice *) override {}
    TDevices *GetDevices() override { return &FDevices; }
    QString GetDevsRowCaption() override { return TDevices::GetDevsRowCaption(&FDevices); }
    void SetTrxParam(const std::any &) override {}
    bool GetIsActive() override { return true; }
    bool SetIsActive(bool) override { return true; }
    bool Search() override { return true; }
    TRichEditCtrl *CreatLogCtrl(TLogPane *) override { return nullptr; }
    void RegisterOnCanStatus(TRcvCanStatusEvent) override {}

    TDevice *AddDev(const QString &AsMac, bool AbTicked)
    {
        TDevice *d = FDevices.Add();
        d->SetDsMac(AsMac);
        d->SetDbChecked(AbTicked);
        return d;
    }

protected:
    bool DoSendStrToDev(TDevice *ADev, const QString &AsStr) override
    {
        Sent << ADev->DsMac() + ":" + AsStr;
        return true;
    }
};

// A grid of command rows in a fixed order with ticks, as the export needs it.
struct TFakeGrid {
    QList<QPair<QString, QString>> Rows{{"NAME", "\"a b\""}, {"UART", "9600,8,NONE,1,NFC"}, {"PORT", "8899"}};
    QList<bool> Ticks{false, false, false};
    int iStatus = -1;
    QList<int> Calls;

    TrExportGrid Hooks()
    {
        TrExportGrid g;
        g.RowCount = [this] { return Rows.size() + 1; };
        g.RowSelectStatus = [this](int s) {
            Calls << s;
            iStatus = s;
            for (bool &t : Ticks)
                t = false;
        };
        g.TickedRows = [this] {
            QList<QPair<QString, QString>> r;
            for (int i = 0; i < Rows.size(); ++i)
                if (Ticks[i])
                    r << Rows[i];
            return r;
        };
        return g;
    }
};

struct TPanels {
    QWidget host;
    QWidget *paramGroup = new QWidget(&host);
    TExportGroup *exp = new TExportGroup(&host);
    TImportGroup *imp = new TImportGroup(&host);
    TExportImport ei{exp, imp, paramGroup};
    TFakeGrid grid;

    TPanels()
    {
        ei.SetGrid(grid.Hooks());
        host.show();
    }
};

bool WriteParamFile(const QString &AName, const QString &AsText)
{
    QString error;
    return TParamFile::WriteExportFile(AName, AsText, &error);
}

bool ReadParamFile(const QString &AName, QString &AsText)
{
    QString error;
    return TParamFile::ReadImportFile(AName, &AsText, &error);
}

QByteArray FileBytes(const QString &AName)
{
    QFile f(AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TstExportImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each test works in a folder of its own, as the working folder and the folder last used
    // for export and import.
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid() && QDir::setCurrent(FDir->path()));
        TUserSettings::SetValue(QString::fromLatin1(csExportFolderKey), FDir->path());
        TUserSettings::SetValue(QString::fromLatin1(csImportFolderKey), FDir->path());
        IniOpt = std::make_unique<TIniOpt>();
    }
    void cleanup()
    {
        IniOpt.reset();
        QDir::setCurrent(QDir::tempPath());
        FDir.reset();
    }
    void pressAndStayPair();
    void exportInGridOrder();
    void editThenSave();
    void saveFailureKeepsThePane();
    void fileListAndLoading();
    void sendingInPackets_data();
    void sendingInPackets();
    void exportedModuleImportedIntoAnother();
    void foldersStartInDocumentsThenLastUsed();
    void browseDialogs();
    void failedImportSaysWhy();

private:
    std::unique_ptr<QTemporaryDir> FDir;
};

void TstExportImport::pressAndStayPair()
{
    TPanels p;
    QAction *exp = p.ei.ActionExport(), *imp = p.ei.ActionImport();
    QVERIFY(!p.exp->isVisible() && !p.imp->isVisible() && p.paramGroup->isVisible());
    exp->trigger();
    QVERIFY(exp->isChecked());
    QCOMPARE(p.grid.iStatus, 4);   // every command row gets an unticked mark
    QVERIFY(p.exp->isVisible() && !p.imp->isVisible() && p.paramGroup->isVisible());
    QVERIFY(QRegularExpression("^\\d{8}_\\d{6}\\.txt$").match(p.exp->EditFileName()->text()).hasMatch());

    // Import releases export (and its marks) and takes the middle panel's place.
    imp->trigger();
    QVERIFY(!exp->isChecked() && imp->isChecked());
    QCOMPARE(p.grid.Calls, (QList<int>{4, -1}));
    QVERIFY(!p.exp->isVisible() && p.imp->isVisible() && !p.paramGroup->isVisible());
    imp->trigger();
    QVERIFY(!imp->isChecked());
    QVERIFY(!p.imp->isVisible() && p.paramGroup->isVisible());
    QCOMPARE(p.grid.Calls, (QList<int>{4, -1}));

    // Leaving export mode removes the marks.
    exp->trigger();
    exp->trigger();
    QCOMPARE(p.grid.Calls, (QList<int>{4, -1, 4, -1}));
    QVERIFY(!p.exp->isVisible());

    // Export needs more than the selection row.
    p.grid.Rows.clear();
    p.grid.Ticks.clear();
    p.ei.ActionExportUpdate();
    QVERIFY(!exp->isEnabled());
    QVERIFY(imp->isEnabled());
}

void TstExportImport::exportInGridOrder()
{
    TPanels p;
    p.ei.ActionExport()->trigger();
    QCOMPARE(p.exp->Pane()->toPlainText(), QString());
    // Saved at once: nothing but the byte order mark.
    p.exp->EditFileName()->setText("nothing.txt");
    QVERIFY(p.exp->ActionSaveFileExecute());
    QCOMPARE(FileBytes("nothing.txt"), QByteArray("\xFF\xFE", 2));

    // Ticked last row first, then the first: the text follows the grid's order.
    p.grid.Ticks[2] = true;
    p.ei.ExportTextByGridRowSelect();
    p.grid.Ticks[0] = true;
    p.ei.ExportTextByGridRowSelect();
    QCOMPARE(p.exp->Pane()->toPlainText(), QStringLiteral("AT+NAME=\"a b\"\nAT+PORT=8899\n"));
    p.host.resize(600, 300);
    SaveShot(&p.host, QStringLiteral("export-group"));
    p.exp->EditFileName()->setText("two.txt");
    QTest::mouseClick(p.exp->ButtonSave(), Qt::LeftButton);
    QString text;
    QVERIFY(ReadParamFile("two.txt", text));
    QCOMPARE(text, QStringLiteral("AT+NAME=\"a b\"\r\nAT+PORT=8899\r\n"));
    QVERIFY(FileBytes("two.txt").startsWith("\xFF\xFE" "A\0T\0"));
}

void TstExportImport::editThenSave()
{
    TPanels p;
    p.ei.ActionExport()->trigger();
    p.grid.Ticks[1] = true;
    p.ei.ExportTextByGridRowSelect();
    // The operator edits the text; the last line is typed without a line break.
    QPlainTextEdit *pane = p.exp->Pane();
    pane->moveCursor(QTextCursor::End);
    QTest::keyClicks(pane, "AT+E=ON");
    p.exp->EditFileName()->setText("edited.txt");
    QTest::keyClick(p.exp->EditFileName(), Qt::Key_Return);
    QString text;
    QVERIFY(ReadParamFile("edited.txt", text));
    QCOMPARE(text, QStringLiteral("AT+UART=9600,8,NONE,1,NFC\r\nAT+E=ON"));
    // A tick change replaces the hand edits.
    p.grid.Ticks[1] = false;
    p.ei.ExportTextByGridRowSelect();
    QCOMPARE(pane->toPlainText(), QString());
}

void TstExportImport::saveFailureKeepsThePane()
{
    TPanels p;
    p.exp->SetExportText("AT+A=1\r");
    p.exp->EditFileName()->setText("no/such/folder/x.txt");
    QVERIFY(!p.exp->ActionSaveFileExecute());
    QVERIFY2(p.exp->LastError().contains("x.txt"), qPrintable(p.exp->LastError()));
    QCOMPARE(p.exp->Pane()->toPlainText(), QStringLiteral("AT+A=1\n"));
    // In the Chinese window the reason is Chinese too (the core's texts are translated; what the
    // system says of a file comes in the system's language).
    QVERIFY(InstallLanguage(QStringLiteral("zh")));
    p.exp->EditFileName()->setText(FDir->path());
    QVERIFY(!p.exp->ActionSaveFileExecute());
    QVERIFY2(p.exp->LastError().contains(QStringLiteral("这是一个文件夹")), qPrintable(p.exp->LastError()));
    QVERIFY2(UntranslatedLines(p.exp->LastError()).isEmpty(), qPrintable(p.exp->LastError()));
    p.exp->EditFileName()->clear();
    QVERIFY(!p.exp->ActionSaveFileExecute());
    QVERIFY(!p.exp->LastError().isEmpty());
}

void TstExportImport::fileListAndLoading()
{
    TPanels p;
    QVERIFY(WriteParamFile("b.txt", "AT+B=2\r\n"));
    QVERIFY(WriteParamFile("a.txt", "AT+A=1\r\n\r\nAT+C=3"));
    QFile utf8("u8.txt");
    QVERIFY(utf8.open(QIODevice::WriteOnly));
    utf8.write("AT+NAME=模块\r\n");
    utf8.close();
    QFile bad("bad.txt");   // neither UTF-16 nor UTF-8
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("AT+A=\xFF\xFE\xFD\r\n");
    bad.close();
    QDir().mkdir("dir.txt");
    QFile("other.bin").open(QIODevice::WriteOnly);

    // The list holds the working folder's text files in a form that opens as it is.
    QStringList list = TImportGroup::ImportFileList();
    list.sort();
    QCOMPARE(list, (QStringList{"./a.txt", "./b.txt", "./bad.txt", "./u8.txt"}));
    TDropDownCombo *box = p.imp->ComboFile();
    box->Refill();
    QCOMPARE(box->count(), 4);
    QVERIFY(box->currentText().isEmpty());

    box->setCurrentIndex(box->findText("./a.txt"));
    QCOMPARE(p.imp->Pane()->toPlainText(), QStringLiteral("AT+A=1\n\nAT+C=3"));
    box->setCurrentIndex(box->findText("./u8.txt"));
    QCOMPARE(p.imp->Pane()->toPlainText(), QStringLiteral("AT+NAME=模块\n"));
    // A file that is no text is refused with the reason; the pane keeps its text.
    box->setCurrentIndex(box->findText("./bad.txt"));
    QVERIFY2(p.imp->LastError().contains("bad.txt"), qPrintable(p.imp->LastError()));
    QCOMPARE(p.imp->Pane()->toPlainText(), QStringLiteral("AT+NAME=模块\n"));
    // A typed name that names no file loads nothing; the pane keeps its text.
    box->setEditText("./a.tx");
    QCOMPARE(p.imp->Pane()->toPlainText(), QStringLiteral("AT+NAME=模块\n"));
    // A refill keeps the typed text.
    QVERIFY(WriteParamFile("c.txt", ""));
    box->Refill();
    QCOMPARE(box->count(), 5);
    QCOMPARE(box->currentText(), QStringLiteral("./a.tx"));
}

void TstExportImport::sendingInPackets_data()
{
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QStringList>("packets");

    const QString l40a(40, 'a'), l40b(40, 'b'), l40c(40, 'c');
    QTest::newRow("100, three 40-character lines")
        << 100 << l40a + "\n" + l40b + "\n" + l40c << QStringList{l40a + "\r\n" + l40b + "\r\n", l40c + "\r\n"};
    QTest::newRow("default limit 2") << 2 << "AT+A=1\nAT+B=2\nAT+C=3\n"
                                     << QStringList{"AT+A=1\r\n", "AT+B=2\r\n", "AT+C=3\r\n"};
    QTest::newRow("empty line inside") << 100 << "AT+A=1\n\nAT+B=2" << QStringList{"AT+A=1\r\n\r\nAT+B=2\r\n"};
    QTest::newRow("nothing to send") << 100 << "" << QStringList();
}

void TstExportImport::sendingInPackets()
{
    QFETCH(int, maxLen);
    QFETCH(QString, pane);
    QFETCH(QStringList, packets);
    IniOpt->SetATMaxSendBufLen(maxLen);
    IniOpt->SetATSendOrdersDelayMs(55);
    TPanels p;
    TRecordingTrx trx;
    trx.AddDev("M1", true);
    trx.AddDev("M2", false);
    trx.AddDev("M3", true);
    p.imp->SetTrx(&trx);
    QCOMPARE(p.imp->LabelCaption()->text(), trx.GetDevsRowCaption());
    // Pauses are written into the same record, so their place among the packets shows.
    p.imp->SetDelayFunc([&](int ms) { trx.Sent << QStringLiteral("pause %1").arg(ms); });
    p.imp->Pane()->setPlainText(pane);
    QCOMPARE(p.imp->ActionLoadFileExecute(), packets.size());
    // The pauses sit between the packets, none after the last; unticked modules get nothing.
    QStringList expected;
    for (int i = 0; i < packets.size(); ++i) {
        if (i > 0)
            expected << "pause 55";
        expected << "M1:" + packets[i] << "M3:" + packets[i];
    }
    QCOMPARE(trx.Sent, expected);
    QVERIFY(p.imp->ButtonLoad()->isEnabled());
}

// One module's settings exported and imported into a second module in a test network; both are
// read back with the companion.
void TstExportImport::exportedModuleImportedIntoAnother()
{
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY(net.AddAddress(net.Ns("mod"), "net1", "198.18.1.3/24"));
    const QString bin = QStringLiteral(VIREO_BIN_DIR);
    QProcess *sim = net.Start(net.Ns("mod"), bin + "/vireo-sim",
                              {"--ips", "198.18.1.2,198.18.1.3", "--catalogue", bin + "/Cmdbase.db"});
    QVERIFY(sim);
    QByteArray simOut;
    QTRY_VERIFY_WITH_TIMEOUT((simOut += sim->readAll()).contains("vireo-sim ready"), 15000);
    const QStringList words{"MID", "HEART", "WEBPORT", "CAN1BR", "UART"};
    auto cli = [&](const QStringList &AArgs) {
        QByteArray out;
        const int rc = net.Run(net.Ns("wb"), bin + "/vireo-cli", AArgs, &out, 30000);
        return rc == 0 ? out : QByteArray("exit ") + QByteArray::number(rc) + ": " + out;
    };
    const QByteArray set = cli({"set", "198.18.1.2", "MID=TESTMOD", "HEART=ON,60,\"a b\"", "WEBPORT=8080",
                                "CAN1BR=500", "UART=9600,8,EVEN,1,NFC"});
    QVERIFY2(!set.startsWith("exit"), set.constData());
    const QByteArray before = cli(QStringList{"get", "198.18.1.3"} + words);
    QVERIFY2(!before.contains("9600,8,EVEN"), before.constData());

    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TDataModuleSql catalogue;
    QVERIFY(catalogue.SetDatabase(bin + "/Cmdbase.db"));
    TUdpTrx trx;
    trx.Search();
    QTRY_COMPARE_WITH_TIMEOUT(trx.GetDevices()->Count(), 2, 5000);
    TDevice *a = nullptr, *b = nullptr;
    for (int i = 0; i < 2; ++i) {
        TDevice *d = trx.GetDevices()->GetItem(i);
        (d->DsIp() == "198.18.1.2" ? a : b) = d;
    }
    QVERIFY(a && b);
    // Read the first module as the grid does: echo on, then the catalogue's orders.
    QVERIFY(catalogue.DefQueryOrders(a->Orders()));
    for (int i = 0; i < a->Orders()->Count(); ++i)
        OrderAs<TQueryOrder>(a->Orders()->GetItem(i))->SetExpand(true);
    int answered = 0;
    trx.RegisterOnRcvQuery([&](TDevice *, TQueryOrder *) { ++answered; });
    QVERIFY(trx.SendStrToDev(a, "AT+E=ON\r"));
    QVERIFY(trx.SendOrdersToDev(a, a->Orders(), 4, 80));
    QTRY_COMPARE_WITH_TIMEOUT(answered, a->Orders()->Count(), 10000);

    // Export mode with the five commands ticked, saved to a file.
    TPanels p;
    TrExportGrid grid;
    grid.RowCount = [] { return 10; };
    grid.RowSelectStatus = [](int) {};
    grid.TickedRows = [&] {
        QList<QPair<QString, QString>> rows;
        for (const QString &w : words)
            rows << qMakePair(w, a->Orders()->FindQueryCmd(w)->Params()->sParamsQueried());
        return rows;
    };
    p.ei.SetGrid(grid);
    p.ei.ActionExport()->trigger();
    p.ei.ExportTextByGridRowSelect();
    QVERIFY(p.exp->Pane()->toPlainText().contains("AT+UART=9600,8,EVEN,1,NFC\n"));
    p.exp->EditFileName()->setText("a-settings.txt");
    QVERIFY(p.exp->ActionSaveFileExecute());

    // Import into the second module only, in packets of at most 60 characters.
    p.ei.ActionImport()->trigger();
    a->SetDbChecked(false);
    b->SetDbChecked(true);
    p.imp->SetTrx(&trx);
    IniOpt->SetATMaxSendBufLen(60);
    IniOpt->SetATSendOrdersDelayMs(80);
    p.imp->ComboFile()->Refill();
    p.imp->ComboFile()->setCurrentIndex(p.imp->ComboFile()->findText("./a-settings.txt"));
    QVERIFY(p.imp->Pane()->toPlainText().startsWith("AT+MID=TESTMOD\n"));
    QCOMPARE(p.imp->ActionLoadFileExecute(), 2);
    QTest::qWait(300);
    trx.SetIsActive(false);   // the companion searches on the same port

    const QByteArray afterA = cli(QStringList{"get", "198.18.1.2"} + words);
    const QByteArray afterB = cli(QStringList{"get", "198.18.1.3"} + words);
    QVERIFY2(afterB.contains("9600,8,EVEN,1,NFC") && afterB.contains("TESTMOD"), afterB.constData());
    QCOMPARE(afterB, afterA);
}

void TstExportImport::foldersStartInDocumentsThenLastUsed()
{
    // A user with a documents folder who never exported or imported.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    struct TrRestoreHome
    {
        QByteArray v;
        ~TrRestoreHome() { qputenv("HOME", v); }
    } restoreHome{oldHome};
    qputenv("HOME", home.path().toUtf8());
    QVERIFY(QDir(home.path()).mkdir("Documents"));
    const QString docs = QDir::cleanPath(home.filePath("Documents"));
    QCOMPARE(QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)), docs);
    TUserSettings::Store().remove(QString::fromLatin1(csExportFolderKey));
    TUserSettings::Store().remove(QString::fromLatin1(csImportFolderKey));
    QCOMPARE(TExportGroup::ExportFolder(), docs);
    QCOMPARE(TImportGroup::ImportFolder(), docs);
    // Never the root, the program's folder or a folder that is gone.
    for (const QString &bad : {QStringLiteral("/"), QCoreApplication::applicationDirPath(), home.filePath("gone")}) {
        TUserSettings::SetValue(QString::fromLatin1(csExportFolderKey), bad);
        QCOMPARE(TExportGroup::ExportFolder(), docs);
    }
    // Without a documents folder, the home folder.
    QVERIFY(QDir(home.path()).rmdir("Documents"));
    QCOMPARE(TExportGroup::ExportFolder(), QDir::cleanPath(home.path()));

    // A file exported by its full path makes its folder the next one; a bare name goes there,
    // not into the working folder.
    TPanels p;
    QVERIFY(QDir(home.path()).mkdir("exports"));
    const QString exports = QDir::cleanPath(home.filePath("exports"));
    p.exp->SetExportText("AT+A=1\r");
    p.exp->EditFileName()->setText(QDir::toNativeSeparators(exports + "/one.txt"));
    QVERIFY(p.exp->ActionSaveFileExecute());
    QCOMPARE(TExportGroup::ExportFolder(), exports);
    QCOMPARE(p.exp->TargetPath(), QDir::toNativeSeparators(exports + "/one.txt"));
    p.exp->EditFileName()->setText("two.txt");
    QCOMPARE(p.exp->TargetPath(), exports + "/two.txt");
    QVERIFY(p.exp->ActionSaveFileExecute());
    QVERIFY(QFile::exists(exports + "/two.txt") && !QFile::exists("two.txt"));

    // Import opens any file by its full path, whatever its name; its folder is listed next.
    QVERIFY(WriteParamFile(exports + "/set.cfg", "AT+X=1\r\n"));
    p.imp->ComboFile()->setEditText(QDir::toNativeSeparators(exports + "/set.cfg"));
    QCOMPARE(p.imp->Pane()->toPlainText(), QStringLiteral("AT+X=1\n"));
    QCOMPARE(TImportGroup::ImportFolder(), exports);
    QStringList list = TImportGroup::ImportFileList();
    list.sort();
    QCOMPARE(list, (QStringList{"./one.txt", "./two.txt"}));
    p.imp->ComboFile()->setEditText("./one.txt");
    QCOMPARE(p.imp->Pane()->toPlainText(), QStringLiteral("AT+A=1\n"));
}

void TstExportImport::browseDialogs()
{
    TPanels p;
    QTemporaryDir other;
    // Export "…": starts in the export folder; the chosen path goes into the box, and
    // "执行导出" writes there.
    QCOMPARE(p.exp->ButtonBrowse()->text(), QStringLiteral("…"));
    QVERIFY(!p.exp->ButtonBrowse()->accessibleName().isEmpty());
    QTest::mouseClick(p.exp->ButtonBrowse(), Qt::LeftButton);
    QFileDialog *d = p.exp->FileDialog();
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(QDir(d->directory()).canonicalPath(), QDir(FDir->path()).canonicalPath());
    d->setDirectory(other.path());
    d->selectFile("chosen.txt");
    QVERIFY(QMetaObject::invokeMethod(d, "accept"));
    QCOMPARE(QDir::fromNativeSeparators(p.exp->EditFileName()->text()), other.filePath("chosen.txt"));
    QTRY_VERIFY(!p.exp->FileDialog());
    p.exp->SetExportText("AT+A=1\r");
    QVERIFY(p.exp->ActionSaveFileExecute());
    QCOMPARE(FileBytes(other.filePath("chosen.txt")), QByteArray("\xFF\xFE" "A\0T\0+\0A\0=\0" "1\0\r\0\n\0", 18));

    // Import "…": any file, of any name, in any folder, loads at once.
    QVERIFY(WriteParamFile(other.filePath("module.cfg"), "AT+B=2\r\n"));
    QTest::mouseClick(p.imp->ButtonBrowse(), Qt::LeftButton);
    d = p.imp->FileDialog();
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->fileMode(), QFileDialog::ExistingFile);
    QVERIFY(d->nameFilters().contains(QStringLiteral("所有文件 (*)")));
    d->selectNameFilter(QStringLiteral("所有文件 (*)"));
    d->setDirectory(other.path());
    d->selectFile("module.cfg");
    QVERIFY(QMetaObject::invokeMethod(d, "accept"));
    QCOMPARE(p.imp->Pane()->toPlainText(), QStringLiteral("AT+B=2\n"));
    QCOMPARE(TImportGroup::ImportFolder(), QDir::cleanPath(other.path()));
}

void TstExportImport::failedImportSaysWhy()
{
    TPanels p;
    QSignalSpy failed(p.imp, &TImportGroup::operationFailed);
    QSignalSpy done(p.imp, &TImportGroup::imported);
    p.imp->Pane()->setPlainText("AT+A=1");
    QCOMPARE(p.imp->ActionLoadFileExecute(), 0);
    QVERIFY2(p.imp->LastError().contains("没有可用的传输"), qPrintable(p.imp->LastError()));

    TRecordingTrx trx;
    TDevice *dev = trx.AddDev("M1", false);
    p.imp->SetTrx(&trx);
    p.imp->SetDelayFunc([](int) {});
    p.imp->Pane()->clear();
    QCOMPARE(p.imp->ActionLoadFileExecute(), 0);
    QVERIFY2(p.imp->LastError().contains("导入内容为空"), qPrintable(p.imp->LastError()));
    // No module ticked: it goes out to no one, as asked, and says so.
    p.imp->Pane()->setPlainText("AT+A=1");
    QCOMPARE(p.imp->ActionLoadFileExecute(), 1);
    QVERIFY(trx.Sent.isEmpty());
    QVERIFY2(p.imp->LastError().contains("没有选中的设备"), qPrintable(p.imp->LastError()));
    QCOMPARE(failed.size(), 3);
    QCOMPARE(done.size(), 0);
    dev->SetDbChecked(true);
    QCOMPARE(p.imp->ActionLoadFileExecute(), 1);
    QCOMPARE(trx.Sent, QStringList{"M1:AT+A=1\r\n"});
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.at(0).at(0).toInt(), 1);
    QCOMPARE(done.at(0).at(1).toInt(), 1);
    QCOMPARE(failed.size(), 3);
}

QTEST_MAIN(TstExportImport)
#include "tst_export_import.moc"
