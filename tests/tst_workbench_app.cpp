// The workbench's run and its stored texts: the command line, the stored combo box texts
// (defaults on a first run, restored, written after the window is gone), and the settings file
// written back after the loop.
#include "MainParts.h"
#include "catalogue/uDmSql.h"
#include "support/uIniFile.h"
#include "support/uIniSearch.h"
#include "ui/app/uSoftCfg.h"
#include "ui/app/uWorkbenchApp.h"
#include "ui/devices/uSearchSettings.h"
#include "ui/frame/uLogView.h"
#include "ui/frame/uMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <stdexcept>

class TestWorkbenchApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arguments_data();
    void arguments();
    void softCfgFirstRunAndRoundTrip();
    void softCfgFixedListKeepsItsChoice();
    void runWritesSettingsAfterWindow();
    void handlerErrorsAreReported_data();
    void handlerErrorsAreReported();
    void boundsComeFromSettingsFile();
    void catalogueNamedInLog();
};

namespace {

// A receiver whose event handler fails.
class TThrowing : public QObject
{
public:
    std::function<void()> Fail;

protected:
    bool event(QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::User)
            Fail();
        return QObject::event(AEvent);
    }
};

} // namespace

void TestWorkbenchApp::arguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("exitOk");
    QTest::addColumn<QString>("cfg");
    QTest::newRow("none") << QStringList{"wb"} << true << false << "";
    QTest::newRow("config") << QStringList{"wb", "--config", "/tmp/x.ini"} << true << false << "/tmp/x.ini";
    QTest::newRow("config=") << QStringList{"wb", "--config=/tmp/y.ini"} << true << false << "/tmp/y.ini";
    QTest::newRow("config without file") << QStringList{"wb", "--config"} << false << false << "";
    QTest::newRow("unknown option") << QStringList{"wb", "--bogus"} << false << false << "";
    QTest::newRow("stray argument") << QStringList{"wb", "file"} << false << false << "";
    QTest::newRow("palette") << QStringList{"wb", "--palette", "dark"} << true << false << "";
    QTest::newRow("palette unknown") << QStringList{"wb", "--palette", "black"} << false << false << "";
    QTest::newRow("palette empty") << QStringList{"wb", "--palette="} << false << false << "";
    QTest::newRow("help") << QStringList{"wb", "--help"} << false << true << "";
}

void TestWorkbenchApp::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(bool, exitOk);
    QFETCH(QString, cfg);
    TrWorkbenchOptions options;
    QString message;
    bool exit = false;
    QCOMPARE(ParseWorkbenchArgs(args, options, &message, &exit), ok);
    QCOMPARE(exit, exitOk);
    QCOMPARE(options.sCfgFile, cfg);
    if (!ok)
        QVERIFY(!message.isEmpty());
}

void TestWorkbenchApp::softCfgFirstRunAndRoundTrip()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("SoftCfg.ini"));
    {
        TSoftCfg store(file);
        store.Load(); // first run: nothing stored
        QVERIFY(store.Names().isEmpty());
        auto *box = new QComboBox;
        box->setEditable(true);
        box->addItems({QStringLiteral("9600"), QStringLiteral("115200")});
        box->setCurrentIndex(1);
        store.Register(QStringLiteral("Baud"), box);
        QCOMPARE(box->currentText(), QStringLiteral("115200")); // its own default stays
        box->setCurrentText(QStringLiteral("9600"));
        auto *port = new QComboBox;
        port->setEditable(true);
        store.Register(QStringLiteral("CommName"), port);
        port->setCurrentText(QStringLiteral("/dev/pts/7 串口"));
        delete box; // the boxes are gone before the store is written
        delete port;
        QString error;
        QVERIFY2(store.Save(&error), qPrintable(error));
    }
    TSoftCfg store(file);
    store.Load();
    QCOMPARE(store.Text(QStringLiteral("Baud")), QStringLiteral("9600"));
    QComboBox port;
    port.setEditable(true);
    store.Register(QStringLiteral("CommName"), &port);
    QCOMPARE(port.currentText(), QStringLiteral("/dev/pts/7 串口"));

    // A store that cannot be written says why.
    TSoftCfg bad(dir.filePath(QStringLiteral("missing/dir/SoftCfg.ini")));
    bad.SetText(QStringLiteral("Baud"), QStringLiteral("1"));
    QString error;
    QVERIFY(!bad.Save(&error));
    QVERIFY(!error.isEmpty());
}

void TestWorkbenchApp::softCfgFixedListKeepsItsChoice()
{
    TSoftCfg store(QStringLiteral("unused"));
    store.SetText(QStringLiteral("Parity"), QStringLiteral("Nonsense"));
    store.SetText(QStringLiteral("Stop"), QStringLiteral("2"));
    QComboBox parity, stop;
    parity.addItems({QStringLiteral("None"), QStringLiteral("Odd")});
    stop.addItems({QStringLiteral("1"), QStringLiteral("2")});
    store.Register(QStringLiteral("Parity"), &parity);
    store.Register(QStringLiteral("Stop"), &stop);
    QCOMPARE(parity.currentText(), QStringLiteral("None")); // a text it does not offer: its own
    QCOMPARE(store.Text(QStringLiteral("Parity")), QStringLiteral("None"));
    QCOMPARE(stop.currentText(), QStringLiteral("2"));
}

void TestWorkbenchApp::runWritesSettingsAfterWindow()
{
    QTemporaryDir dir;
    TrWorkbenchOptions options;
    options.sCfgFile = dir.filePath(QStringLiteral("my.ini"));
    options.sSoftCfgFile = dir.filePath(QStringLiteral("SoftCfg.ini"));
    {
        TSoftCfg seed(options.sSoftCfgFile);
        seed.SetText(QStringLiteral("LocalIp"), QStringLiteral("198.18.1.1"));
        QVERIFY(seed.Save());
    }
    bool ran = false;
    bool cfgWrittenEarly = true;
    const int rc = RunWorkbench(options, [&](TfrmMain *AWin) {
        ran = true;
        QCOMPARE(Parts(AWin).LocalIpCombo()->currentText(), QStringLiteral("198.18.1.1")); // restored
        Parts(AWin).LocalIpCombo()->setCurrentText(QStringLiteral("198.18.2.1"));
        Parts(AWin).SearchSettings()->SearchWordEdit()->setText(QStringLiteral("OTHERWORD1"));
        cfgWrittenEarly = QFile::exists(options.sCfgFile);
        AWin->close();
    });
    QVERIFY(ran);
    QCOMPARE(rc, 0);
    QVERIFY(!cfgWrittenEarly); // the settings file is written after the loop
    QVERIFY(!IniSearch); // freed at the end
    TIniFile cfg(options.sCfgFile);
    QCOMPARE(cfg.ReadString(QStringLiteral("Search"), QStringLiteral("Word"), QString()), QStringLiteral("OTHERWORD1"));
    QCOMPARE(cfg.ReadInteger(QStringLiteral("Search"), QStringLiteral("Port"), 0), 48899);
    TSoftCfg soft(options.sSoftCfgFile);
    soft.Load();
    QCOMPARE(soft.Text(QStringLiteral("LocalIp")), QStringLiteral("198.18.2.1"));
}

// The bounds against floods come from the settings file: the log's bytes and lines, the devices
// one search lists. Values that make no sense give the defaults.
void TestWorkbenchApp::boundsComeFromSettingsFile()
{
    struct TrCase { QByteArray file; qint64 bytes, lines; int devices; };
    const TrCase cases[] = {
        {"[Log]\r\nMaxMiB=3\r\nMaxLines=5000\r\n[Search]\r\nMaxDevices=77\r\n", 3 * 1024 * 1024, 5000, 77},
        {"", TLogView::ciDefMaxBytes, TLogView::ciDefMaxLines, 4096},
        {"[Log]\r\nMaxMiB=0\r\nMaxLines=-1\r\n[Search]\r\nMaxDevices=none\r\n", TLogView::ciDefMaxBytes,
         TLogView::ciDefMaxLines, 4096},
    };
    for (const TrCase &c : cases) {
        QTemporaryDir dir;
        TrWorkbenchOptions options;
        options.sCfgFile = dir.filePath(QStringLiteral("my.ini"));
        options.sSoftCfgFile = dir.filePath(QStringLiteral("SoftCfg.ini"));
        {
            QFile f(options.sCfgFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        bool ran = false;
        RunWorkbench(options, [&](TfrmMain *AWin) {
            ran = true;
            QCOMPARE(Parts(AWin).LogView()->MaxBytes(), c.bytes);
            QCOMPARE(Parts(AWin).LogView()->MaxLines(), c.lines);
            QVERIFY(Parts(AWin).TrxObject()); // the first show chose the network
            QCOMPARE(Parts(AWin).TrxObject()->MaxDevices(), c.devices);
            AWin->close();
        });
        QVERIFY2(ran, c.file.constData());
        // Read only: the file is not given keys it did not have.
        QFile f(options.sCfgFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        QCOMPARE(written.contains("MaxDevices"), c.file.contains("MaxDevices"));
        QCOMPARE(written.contains("MaxMiB"), c.file.contains("MaxMiB"));
    }
}


void TestWorkbenchApp::handlerErrorsAreReported_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("std::exception") << true << "reply <b>cut</b> short" << "reply <b>cut</b> short";
    QTest::newRow("anything else") << false << "" << "未知错误";
}

void TestWorkbenchApp::handlerErrorsAreReported()
{
    QFETCH(bool, standard);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QVERIFY(dynamic_cast<TWorkbenchApp *>(QCoreApplication::instance()));
    TfrmMain win;
    win.show();
    TThrowing receiver;
    receiver.Fail = [&] {
        if (standard)
            throw std::runtime_error(text.toStdString());
        throw 42;
    };
    // Twice: every error reaches the log, one box shows them.
    for (int i = 0; i < 2; ++i) {
        QEvent ev(QEvent::User);
        QVERIFY(!QCoreApplication::sendEvent(&receiver, &ev)); // reported, the program goes on
    }
    const QString line = QStringLiteral("未处理的错误: ") + expected;
    QTRY_COMPARE(Parts(win).LogView()->toPlainText().count(line), 2);
    QList<QMessageBox *> boxes;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            boxes << box;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->text(), expected);
    QCOMPARE(boxes.first()->textFormat(), Qt::PlainText);
    delete boxes.first();
}

// The log names the catalogue the grid is built from, with its command count; a catalogue in
// the working folder that hides the one beside the program is said to do so.
void TestWorkbenchApp::catalogueNamedInLog()
{
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/Cmdbase.db");
    if (!QFileInfo::exists(shipped))
        QSKIP("no catalogue beside the test program");
    int count = -1;
    {
        TDataModuleSql dm;
        QVERIFY(dm.SetDatabase(shipped));
        count = dm.CommandCount();
    }
    QVERIFY(count > 0);

    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("Cmdbase.db"));
    const QString shippedPath = QDir::toNativeSeparators(QFileInfo(shipped).absoluteFilePath());
    for (const bool ownCopy : {false, true}) {
        if (ownCopy)
            QVERIFY(QFile::copy(shipped, own));
        const QString was = QDir::currentPath();
        QDir::setCurrent(dir.path());
        TrWorkbenchOptions options;
        options.sCfgFile = dir.filePath(QStringLiteral("my.ini"));
        options.sSoftCfgFile = dir.filePath(QStringLiteral("SoftCfg.ini"));
        QString log;
        RunWorkbench(options, [&](TfrmMain *AWin) {
            // The log pane shows what was written when the event loop has run.
            (void)QTest::qWaitFor([&] { return Parts(AWin).LogView()->toPlainText().contains(QStringLiteral("命令库")); }, 2000);
            log = Parts(AWin).LogView()->toPlainText();
            AWin->close();
        });
        QDir::setCurrent(was);
        const QString used = ownCopy ? QDir::toNativeSeparators(own) : shippedPath;
        QVERIFY2(log.contains(QStringLiteral("命令库：%1（%2 条命令）").arg(used).arg(count)), qPrintable(log));
        QCOMPARE(log.contains(QStringLiteral("工作目录中的命令库优先，未使用：%1").arg(shippedPath)), ownCopy);
    }
}

// The test runs in the workbench's own application object, whose event delivery is under test.
int main(int argc, char *argv[])
{
    TWorkbenchApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestWorkbenchApp tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_workbench_app.moc"
