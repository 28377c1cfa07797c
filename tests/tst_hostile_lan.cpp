// The workbench on a LAN it does not control. A hostile sender (vireo-sim's flood mode) in the test
// network floods the real main window with invented search answers, repeated answers, markup names
// and datagrams of line feeds; a serial device babbles without line ends. The window keeps taking
// clicks during the flood, its registry and its log stay within their bounds (the newest log
// entries stay), and markup is shown as the literal text wherever a name appears.
#include "MainParts.h"
#include "Screenshot.h"
#include "ShownMainWindow.h"
#include "SimLauncher.h"
#include "TestCatalogue.h"
#include "TestNet.h"
#include "model/uDevice.h"
#include "support/uIniSettings.h"
#include "trx/uUartTrx.h"
#include "trx/uUdpTrx.h"
#include "ui/app/uDropDownCombo.h"
#include "ui/app/uWorkbenchApp.h"
#include "ui/devices/uDevListModel.h"
#include "ui/devices/uDevListPanel.h"
#include "ui/devices/uDevPopup.h"
#include "ui/frame/uLogView.h"
#include "ui/frame/uMain.h"
#include "ui/serial/uSerialSettings.h"
#include "ui/upgrade/uDevFwUp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

namespace {

// The names and versions the flood's markup answers carry (vireo-sim's list).
const QStringList cMarkupNames = {"<img src=/etc/hostname>", "<a href=file:///etc/passwd>click</a>",
                                  "<b>BOLD</b>", "<h1>BIG</h1>"};
const QStringList cMarkupVersions = {"<b>V9</b>", "<i>V8</i>", "<font color=red>V7</font>",
                                     "<table><tr><td>V6</td></tr></table>"};

// The longest lateness of a 5 ms timer while it runs: how long the event loop was held.
class TStallTimer
{
public:
    TStallTimer()
    {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const qint64 now = FClock.elapsed();
            FiWorst = qMax(FiWorst, now - FiLast - 5);
            FiLast = now;
        });
    }
    void Start()
    {
        FClock.start();
        FiLast = 0;
        FiWorst = 0;
        FTimer.start();
    }
    qint64 StopMs()
    {
        FTimer.stop();
        return qMax(FiWorst, FClock.elapsed() - FiLast - 5);
    }

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FiLast = 0;
    qint64 FiWorst = 0;
};

// Waits (with the event loop running) for a line starting with AsStart on AProc's output;
// AOnWait runs on every round.
QByteArray WaitForLine(QProcess *AProc, const QByteArray &AsStart, int AiMs,
                       const std::function<void()> &AOnWait = {})
{
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < AiMs) {
        out += AProc->readAllStandardOutput();
        for (const QByteArray &line : out.split('\n'))
            if (line.startsWith(AsStart))
                return line;
        QTest::qWait(20);
        if (AOnWait)
            AOnWait();
    }
    return QByteArray();
}

int LogLinesWith(TLogView *AView, const QString &AsText)
{
    AView->Pane()->Flush();
    return int(AView->toPlainText().count(AsText));
}

// Every label of every window that shows one of ATexts must show it as plain text, and no tool
// tip may hand it over as markup.
void CheckShownAsText(const QStringList &ATexts)
{
    for (QWidget *w : QApplication::allWidgets()) {
        for (const QString &text : ATexts) {
            if (auto *label = qobject_cast<QLabel *>(w); label && label->text().contains(text))
                QVERIFY2(label->textFormat() == Qt::PlainText,
                         qPrintable(QStringLiteral("%1 shows %2 as markup").arg(w->objectName(), text)));
            if (w->toolTip().contains(text))
                QFAIL(qPrintable(QStringLiteral("%1's tool tip holds %2 as markup").arg(w->objectName(), text)));
        }
    }
}

} // namespace

class TestHostileLan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void floodLeavesWindowResponsiveAndBounded();
    void markupIsShownAsText();
    void serialBabbleIsBounded();

private:
    QTemporaryDir FDir;
    QString FsCat;
};

void TestHostileLan::initTestCase()
{
    QVERIFY(FDir.isValid());
    FsCat = FDir.filePath(QStringLiteral("cat.db"));
    QString error;
    QVERIFY2(WriteTestCatalogue(FsCat, &error), qPrintable(error));
}

void TestHostileLan::cleanup()
{
    IniSaveAndFree(FDir.filePath(QStringLiteral("discard.ini")));
}

// Reads are budgeted per turn of the event loop: a click is taken while a sender keeps the socket
// full. The registry stops at its limit with one warning per search; a module heard twice is
// listed once, two modules that share a MAC are both listed. The log keeps its newest entries
// within its byte bound, and a datagram of line feeds is logged cut, with its size.
void TestHostileLan::floodLeavesWindowResponsiveAndBounded()
{
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY(net.AddAddress(net.Ns("mod"), QStringLiteral("net1"), QStringLiteral("198.18.1.3/24")));
    QVERIFY(net.AddAddress(net.Ns("mod"), QStringLiteral("net1"), QStringLiteral("198.18.1.4/24")));
    const QString evil = net.AddHost(QStringLiteral("evil"), 1, 66);
    QVERIFY2(!evil.isEmpty(), qPrintable(net.Error()));
    const QStringList cat{"--catalogue", FsCat};
    QVERIFY2(StartSimulator(net, net.Ns("mod"), QStringList{"--ips", "198.18.1.2,198.18.1.3"} + cat),
             qPrintable(SimulatorError()));
    // Another module with the MAC of the first (vireo-sim's default for 198.18.1.2).
    QVERIFY2(StartSimulator(net, net.Ns("mod"), QStringList{"--ip", "198.18.1.4", "--mac", "0256C6120102"} + cat),
             qPrintable(SimulatorError()));

    const QString cfg = FDir.filePath(QStringLiteral("Cfg.ini"));
    {
        QFile f(cfg);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Search]\r\nMaxDevices=300\r\n");
    }
    IniCreateAndLoad(cfg);
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TShownMainWindow shown;
    QVERIFY(shown.Show(FsCat));
    TfrmMain &win = shown.Win;
    TLogView *log = Parts(win).LogView();
    log->SetMaxBytes(2 * 1024 * 1024);
    TDevListModel *model = Parts(win).DevList()->Model();
    auto *trx = qobject_cast<TUdpTrx *>(Parts(win).TrxObject());
    QVERIFY(trx);

    Parts(win).SearchButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 3, 10000);
    QCOMPARE(trx->MaxDevices(), 300);

    // The flood: invented answers as fast as the sender can, and line feeds.
    int clicks = 0;
    connect(Parts(win).DevList()->CheckAllButton(), &QPushButton::clicked, this, [&] { ++clicks; });
    TStallTimer stall;
    stall.Start();
    QElapsedTimer clock;
    clock.start();
    QProcess *flood = StartSimulator(net, evil,
                                     QStringList{"--no-udp", "--flood", "198.18.1.1:48899", "--flood-answers", "max",
                                                 "--flood-linefeeds", "max", "--flood-seconds", "4"}
                                             + cat);
    QVERIFY2(flood, qPrintable(SimulatorError()));
    qint64 clickedAt = -1;
    QTimer::singleShot(1500, this, [&] {
        QTest::mouseClick(Parts(win).DevList()->CheckAllButton(), Qt::LeftButton);
        clickedAt = clock.elapsed();
    });
    const QByteArray done = WaitForLine(flood, "flood done", 30000);
    const qint64 floodMs = clock.elapsed();
    const qint64 worst = stall.StopMs();
    QVERIFY2(!done.isEmpty(), "the flood did not end");
    qInfo("flood: %s in %lld ms; longest stall %lld ms; click taken at %lld ms", done.constData(), floodMs, worst,
          clickedAt);
    QCOMPARE(clicks, 1);
    // Taken while the flood went on, not after it: the loop was never held for long.
    QVERIFY2(clickedAt > 0 && clickedAt < floodMs - 500, qPrintable(QString::number(clickedAt)));
    QVERIFY2(worst < 1000, qPrintable(QString::number(worst)));

    // The invented answers (none sent from the address it states) stopped at their share of the
    // registry; the modules that answered the search are still there.
    QTest::qWait(TTrx::ciDropReportMs + 300);
    QCOMPARE(trx->ForeignShare(), 150);
    QCOMPARE(trx->GetDevices()->Count(), 3 + 150);
    QVERIFY(trx->DroppedAnswers() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 3 + 150, 5000);
    QSet<QString> real;
    for (int r = 0; r < 3; ++r)
        real << model->DevOfRow(r)->DsIp();
    QCOMPARE(real, (QSet<QString>{"198.18.1.2", "198.18.1.3", "198.18.1.4"}));

    // The log kept its newest entries within its bound; line feeds were logged cut.
    TLogPane *pane = log->Pane();
    pane->Flush();
    QVERIFY2(pane->HeldBytes() <= pane->MaxBytes(), qPrintable(QString::number(pane->HeldBytes())));
    QVERIFY(pane->TrimmedEntries() > 0);
    QVERIFY(pane->HeldBytes() > pane->MaxBytes() / 2); // trimmed in chunks, never emptied
    QVERIFY(log->toPlainText().startsWith(QStringLiteral("…… 较早的")));
    QVERIFY(LogLinesWith(log, QStringLiteral("共 8192 字节, 只记录前 64 字节")) > 0);
    Parts(win).MainLog()->AddHint(QStringLiteral("newest entry"));
    pane->Flush();
    QVERIFY(log->toPlainText().endsWith(QStringLiteral("newest entry")));

    // A new search: the count of dropped answers starts afresh, and one warning line tells how
    // many this search dropped (a flood the log can follow, so that no entry is trimmed).
    // (What the first flood left in the socket is read first.)
    for (int seen = -1; seen != trx->DroppedAnswers();) {
        seen = trx->DroppedAnswers();
        QTest::qWait(300);
    }
    auto search = [&] {
        Parts(win).SearchButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 3, 10000);
        QCOMPARE(trx->DroppedAnswers(), 0);
    };
    search();
    if (QTest::currentTestFailed())
        return;
    pane->Clear();
    flood = StartSimulator(net, evil,
                           QStringList{"--no-udp", "--flood", "198.18.1.1:48899", "--flood-answers", "1000",
                                       "--flood-seconds", "1"}
                                   + cat);
    QVERIFY2(flood, qPrintable(SimulatorError()));
    QVERIFY(!WaitForLine(flood, "flood done", 30000).isEmpty());
    QTest::qWait(TTrx::ciDropReportMs + 300);
    QCOMPARE(trx->GetDevices()->Count(), 3 + 150);
    QVERIFY(trx->DroppedAnswers() > 600);
    QCOMPARE(pane->TrimmedEntries(), qint64(0));
    QCOMPARE(LogLinesWith(log, QStringLiteral("不是从其所报地址发出的搜索应答已占满设备列表的一半 (150 个设备), 本次搜索已丢弃")),
             1);

    // Another search: the same answer heard again and again, from ports of their own, is one row.
    search();
    if (QTest::currentTestFailed())
        return;
    flood = StartSimulator(net, evil,
                           QStringList{"--no-udp", "--flood", "198.18.1.1:48899", "--flood-answers", "500",
                                       "--flood-distinct", "5", "--flood-seconds", "1"}
                                   + cat);
    QVERIFY2(flood, qPrintable(SimulatorError()));
    QVERIFY(!WaitForLine(flood, "flood done", 30000).isEmpty());
    QTest::qWait(300);
    QCOMPARE(model->rowCount(), 3 + 5);
    QCOMPARE(trx->DroppedAnswers(), 0);
}

// Names and versions with markup are shown as they are: in the list, the pop-up, the log and the
// upgrade window; error boxes and tool tips do not render what they quote either.
void TestHostileLan::markupIsShownAsText()
{
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    const QString evil = net.AddHost(QStringLiteral("evil"), 1, 66);
    QVERIFY2(!evil.isEmpty(), qPrintable(net.Error()));
    IniCreateAndLoad(FDir.filePath(QStringLiteral("Cfg.ini")));
    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TShownMainWindow shown;
    QVERIFY(shown.Show(FsCat));
    TfrmMain &win = shown.Win;
    TDevListModel *model = Parts(win).DevList()->Model();
    Parts(win).SearchButton()->click(); // opens the sockets; nobody real answers
    QVERIFY2(StartSimulator(net, evil,
                            {"--no-udp", "--catalogue", FsCat, "--flood", "198.18.1.1:48899", "--flood-markup", "40",
                             "--flood-seconds", "1"}),
             qPrintable(SimulatorError()));
    QTRY_VERIFY_WITH_TIMEOUT(model->rowCount() >= 4, 10000);

    // The list shows the texts (item views draw their text as it is).
    QSet<QString> names, versions;
    for (int r = 0; r < model->rowCount(); ++r) {
        names << model->index(r, TDevListModel::colName).data().toString();
        versions << model->index(r, TDevListModel::colVer).data().toString();
    }
    QCOMPARE(names, QSet<QString>(cMarkupNames.begin(), cMarkupNames.end()));
    QCOMPARE(versions, QSet<QString>(cMarkupVersions.begin(), cMarkupVersions.end()));
    // The log shows the answers as they came.
    Parts(win).LogView()->Pane()->Flush();
    for (const QString &n : cMarkupNames)
        QVERIFY2(Parts(win).LogView()->toPlainText().contains(n), qPrintable(n));

    // The pop-up of each of the four rows.
    for (int r = 0; r < 4; ++r) {
        TDevListView *view = Parts(win).DevList()->View();
        const QRect cell = view->visualRect(model->index(r, TDevListModel::colName));
        Parts(win).DevList()->HandleHoverRest(cell.center());
        TDevPopup *popup = Parts(win).DevList()->Popup();
        QVERIFY(popup);
        const QString name = model->DevOfRow(r)->DsName();
        QVERIFY(popup->Text().contains(name));
        bool shown = false;
        for (QLabel *label : popup->findChildren<QLabel *>())
            shown = shown || (label->text().contains(name) && label->textFormat() == Qt::PlainText);
        QVERIFY2(shown, qPrintable(name));
        CheckShownAsText(cMarkupNames + cMarkupVersions);
        if (r == 1) {
            SaveShot(&win, QStringLiteral("hostile-window"));
            SaveShot(popup, QStringLiteral("hostile-popup"));
        }
        if (r < 3)
            continue;
        // The upgrade window for the last of them.
        QToolButton *fwup = popup->Button(TDevPopup::pbFwUp);
        QVERIFY(fwup->isVisible());
        fwup->click();
    }
    TFrmDevFwUp *fwup = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((fwup = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFrmDevFwUp *>(w); f && f->isVisible())
                return f;
        return static_cast<TFrmDevFwUp *>(nullptr);
    }()) != nullptr, 5000);
    // A firmware file whose name is markup: its tool tip shows the name as it is.
    const QString file = FDir.filePath(QStringLiteral("<b>fw.bin"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("VR01");
    }
    fwup->EditFile()->setText(file);
    QTextDocument tip;
    tip.setHtml(fwup->EditFile()->toolTip());
    QCOMPARE(tip.toPlainText(), file);
    QVERIFY(Qt::mightBeRichText(file));
    SaveShot(fwup, QStringLiteral("hostile-upgrade"));
    CheckShownAsText(cMarkupNames + cMarkupVersions + QStringList{file});

    // An error report that quotes what came in.
    ReportHandlerError(QStringLiteral("bad reply: <img src=/etc/hostname>"));
    QMessageBox *box = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(w))
            box = b;
    QVERIFY(box);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    box->close();
    fwup->close();
}

// A serial device that streams without line ends: the window keeps taking events, the unfinished
// line stays capped (one warning) and the log, the pane the network uses too, within its bound.
void TestHostileLan::serialBabbleIsBounded()
{
    QProcess sim;
    const QString path = StartSerialSimulator(sim, {"--catalogue", FsCat, "--serial-babble", "8192"});
    QVERIFY2(!path.isEmpty(), qPrintable(SimulatorError()));
    TTestNet net; // the window never needs the network; it still runs in a namespace of its own
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    IniCreateAndLoad(FDir.filePath(QStringLiteral("Cfg.ini")));
    {
        VIREO_ENTER_NS(scope, net.Ns("wb"));
        TShownMainWindow shown;
        QVERIFY(shown.Show(FsCat));
        TfrmMain &win = shown.Win;
        Parts(win).ActionUseUart()->trigger();
        auto *trx = dynamic_cast<TUartTrx *>(Parts(win).TrxObject());
        QVERIFY(trx);
        QLineEdit *port = Parts(win).Tools()->SerialSettings()->ComboCommName()->lineEdit();
        port->selectAll();
        QTest::keyClicks(port, path);
        Parts(win).ActionSerialSwitch()->trigger();
        QVERIFY(trx->GetIsActive());

        TStallTimer stall;
        stall.Start();
        qsizetype longestRest = 0;
        QTimer sample;
        connect(&sample, &QTimer::timeout, this, [&] { longestRest = qMax(longestRest, trx->LineRestSize()); });
        sample.start(5);
        Parts(win).ActionEnterCfg()->trigger(); // the device's first byte from us starts its babble
        const QByteArray done = WaitForLine(&sim, "serial babble done", 60000);
        QTest::qWait(200); // what is still on its way
        const qint64 worst = stall.StopMs();
        sample.stop();
        QVERIFY2(!done.isEmpty(), "the device did not finish");
        qInfo("8 MiB without a line end: longest stall %lld ms, longest unfinished line %lld bytes", worst,
              qint64(longestRest));
        QVERIFY2(worst < 1000, qPrintable(QString::number(worst)));
        QVERIFY(longestRest <= TUartTrx::MaxLineRest && longestRest > TUartTrx::MaxLineRest / 2);
        QCOMPARE(LogLinesWith(Parts(win).LogView(), QStringLiteral("仍没有行尾")), 1);
        TLogPane *pane = Parts(win).LogView()->Pane(); // the same pane and bounds as the network's
        QVERIFY(pane->HeldBytes() > 8 * 1024 * 1024 && pane->HeldBytes() <= pane->MaxBytes());
        Parts(win).ActionSerialSwitch()->trigger();
    }
    sim.kill();
    sim.waitForFinished();
}

QTEST_MAIN(TestHostileLan)
#include "tst_hostile_lan.moc"
