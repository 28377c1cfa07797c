// The upgrade window: what the operator types reaches the run, what the run reports is shown,
// the windows share one server and closing stops observing. Then whole upgrades in a test
// network against the simulator in boot mode.
#include "TestNet.h"
#include "RecordingFwUpSvr.h"
#include "RecordingLogPane.h"
#include "Screenshot.h"

#include "fwup/uFwUpSvr.h"
#include "model/uDevice.h"
#include "support/uIniFwUp.h"
#include "ui/app/uDropDownCombo.h"
#include "ui/upgrade/uDevFwUp.h"
#include "ui/upgrade/uFwUpWindows.h"
#include "ui/upgrade/uStepBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <thread>

namespace {

const QString cMac = QStringLiteral("D8B04C000102");
const QString cDev = QStringLiteral("192.168.0.7");
const QString cSvr = QStringLiteral("192.168.0.2");
const QString cModMac = QStringLiteral("02560000AA01");

QString WriteFirmware(const QTemporaryDir &ADir, const QString &AName, const QByteArray &AId, int AiBody)
{
    QByteArray body(AiBody, Qt::Uninitialized);
    QRandomGenerator g(AiBody);
    for (char &c : body)
        c = static_cast<char>(g.bounded(256));
    QFile f(ADir.filePath(AName));
    f.open(QIODevice::WriteOnly);
    f.write(AId + body);
    return f.fileName();
}

TBootpPacket Request(const QString &AsMac, const QByteArray &AId)
{
    TBootpPacket p;
    std::memset(p.ArrByte(), 0, TBootpPacket::cSize);
    p.ucOp = 1;
    p.ucHType = 1;
    p.ucHLen = 6;
    const QByteArray mac = QByteArray::fromHex(AsMac.toLatin1());
    std::memcpy(p.pucCHAddr, mac.constData(), 6);
    std::memcpy(p.pcSName, AId.constData(), 4);
    return p;
}

TrSocketBinding FromBootClient()
{
    return TrSocketBinding{cSvr, 67, QStringLiteral("0.0.0.0"), 68, 0};
}

// A main window with the upgrade windows of a recording server.
struct TWindowsFixture {
    QMainWindow main;
    TRecordingLogPane pane;
    std::shared_ptr<TRecordingFwUpSvr> svr = std::make_shared<TRecordingFwUpSvr>();
    TFwUpWindows windows{&main, &pane};
    QTemporaryDir dir;
    QString fw = WriteFirmware(dir, "fw.bin", "VR01", 1000);

    TWindowsFixture()
    {
        IniFwUp = std::make_unique<TIniFwUp>();
        windows.SetServerFactory([this] { return svr; });
        main.resize(1000, 700);
        main.show();
    }
    ~TWindowsFixture() { IniFwUp.reset(); }

    TFrmDevFwUp *Open(const QString &AsMac = cMac, const QString &AsDev = cDev, const QString &AsSvr = cSvr)
    {
        IniFwUp->SetFwUpPath(fw);
        IniFwUp->SetFwUpDevMac(AsMac);
        IniFwUp->SetFwUpDevIp(AsDev);
        IniFwUp->SetFwUpLoIp(AsSvr);
        return windows.ActionFwUpExecute();
    }
};

} // namespace

class TstFwUpWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutAndOpening();
    void fieldChecks_data();
    void fieldChecks();
    void oneWindowPerModule();
    void stepsShown();
    void countdown();
    void serverCannotStart();
    void closedWithChangesOnTheirWay();
    void closingDuringRunAsks();
    void upgradeInTestNet();
    void wrongIdentifierInTestNet();
    void closedDuringTransferInTestNet();
};

void TstFwUpWindow::layoutAndOpening()
{
    TWindowsFixture f;
    f.main.move(100, 50);
    TFrmDevFwUp *w = f.Open();
    QVERIFY(w->isVisible());
    QVERIFY(!w->isModal());
    QCOMPARE(w->windowTitle(), QStringLiteral("固件升级"));
    QCOMPARE(w->size(), QSize(580, 203));
    QCOMPARE(w->minimumSize(), QSize(580, 203)); // larger is allowed, smaller not
    w->resize(800, 320);
    QCOMPARE(w->size(), QSize(800, 320));
    w->resize(580, 203);
    QVERIFY((w->frameGeometry().center() - f.main.frameGeometry().center()).manhattanLength() <= 4);
    // The manual opening shows the last run's values and addresses every interface.
    QCOMPARE(w->EditDevMac()->text(), cMac);
    QCOMPARE(w->EditDevIp()->text(), cDev);
    QCOMPARE(w->ComboLoIp()->currentText(), cSvr);
    QCOMPARE(w->EditFile()->text(), f.fw);
    QCOMPARE(w->EditFile()->toolTip(), f.fw);
    QCOMPARE(w->iBindingIndex(), -1);
    QVERIFY(w->CheckNoChkMac()->isChecked());
    // The server is made once, with its log on the main pane, and shared by every window.
    TFrmDevFwUp *w2 = f.Open(cMac, "192.168.0.8");
    QCOMPARE(f.svr->iLogCtrls, 1);
    QCOMPARE(f.windows.Windows(), (QList<TFrmDevFwUp *>{w, w2}));

    // A path that names no file is hinted at; an existing one is kept for the next run.
    w->EditFile()->setText(f.dir.filePath("missing.bin"));
    QCOMPARE(w->EditFile()->toolTip(), QStringLiteral("请指定正确的文件"));
    QCOMPARE(IniFwUp->FwUpPath(), f.fw);
    // The MAC field shows upper case as typed; the local address box keeps its text when refilled.
    w->EditDevMac()->clear();
    QTest::keyClicks(w->EditDevMac(), "d8b0");
    QCOMPARE(w->EditDevMac()->text(), QStringLiteral("D8B0"));
    w->ComboLoIp()->Refill();
    QCOMPARE(w->ComboLoIp()->currentText(), cSvr);

    // A module found by the search: its MAC, its address, the binding it answered on.
    TDevices devs;
    TDevice *dev = devs.Add();
    dev->SetDsMac(QStringLiteral("02560000AA07"));
    dev->SetDBinding(TrSocketBinding{QStringLiteral("10.0.0.1"), 48899, QStringLiteral("10.0.0.7"), 48899, 1});
    TFrmDevFwUp *w3 = f.windows.OpenForDevice(dev);
    QCOMPARE(w3->EditDevMac()->text(), QStringLiteral("02560000AA07"));
    QCOMPARE(w3->EditDevIp()->text(), QStringLiteral("10.0.0.7"));
    QCOMPARE(w3->ComboLoIp()->currentText(), QStringLiteral("10.0.0.1"));
    QCOMPARE(w3->iBindingIndex(), 1);
    QCOMPARE(w3->EditFile()->text(), f.fw);
}

void TstFwUpWindow::fieldChecks_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("devIp");
    QTest::addColumn<QString>("loIp");
    QTest::addColumn<QString>("sentMac");   // empty: refused

    QTest::newRow("MAC with spaces") << "d8 b0 4c 00 01 02" << cDev << cSvr << cMac;
    QTest::newRow("MAC with dashes") << "D8-B0-4C-00-01-02" << cDev << cSvr << QString();
    QTest::newRow("MAC too short") << "D8B04C0001" << cDev << cSvr << QString();
    QTest::newRow("module IP 256") << cMac << "192.168.0.256" << cSvr << QString();
    QTest::newRow("local IP 256") << cMac << cDev << "192.168.0.256" << QString();
}

void TstFwUpWindow::fieldChecks()
{
    QFETCH(QString, mac);
    QFETCH(QString, devIp);
    QFETCH(QString, loIp);
    QFETCH(QString, sentMac);
    TWindowsFixture f;
    TFrmDevFwUp *w = f.Open(mac, devIp, loIp);
    QTest::mouseClick(w->ButtonStartUp(), Qt::LeftButton);
    if (sentMac.isEmpty()) {
        QVERIFY(f.svr->UpMode.isEmpty());
        QTRY_VERIFY(w->ButtonStartUp()->isEnabled());
        QVERIFY(w->StatusText().isEmpty());   // a refused start shows nothing
    } else {
        QCOMPARE(f.svr->UpMode, QStringList{QStringLiteral("%1 %2 -1").arg(sentMac, devIp)});
        QTRY_VERIFY(!w->ButtonStartUp()->isEnabled());
        QCOMPARE(IniFwUp->FwUpDevMac(), sentMac);
    }
}

void TstFwUpWindow::oneWindowPerModule()
{
    TWindowsFixture f;
    TFrmDevFwUp *first = f.Open();
    TFrmDevFwUp *second = f.Open();
    QVERIFY(first->cxButtonStartUpClick());
    // The first run ends (failed); its window still holds the module until it is closed.
    f.svr->NotifyBootpPkt(Request(cMac, "XXXX"), FromBootClient());
    QTRY_VERIFY(first->StepBar()->Failed(1));
    QVERIFY(!second->cxButtonStartUpClick());
    QCOMPARE(f.svr->UpMode.size(), 1);
    // Another module is no obstacle.
    TFrmDevFwUp *other = f.Open(cMac, QStringLiteral("192.168.0.9"));
    QVERIFY(other->cxButtonStartUpClick());

    QPointer<TFrmDevFwUp> gone(first);
    first->close();
    QTRY_VERIFY(!gone);   // closed windows are freed
    QVERIFY(f.svr->bActive);   // another window still observes
    QVERIFY(second->cxButtonStartUpClick());
    QCOMPARE(f.windows.Windows(), (QList<TFrmDevFwUp *>{second, other}));
    // Escape closes too (the runs going on are ended: see closingDuringRunAsks); the last window
    // to close stops the server.
    second->ConfirmAbort = other->ConfirmAbort = [] { return true; };
    QTest::keyClick(second, Qt::Key_Escape);
    QVERIFY(f.svr->bActive);
    other->close();
    QVERIFY(f.svr->Observers.empty());
    QVERIFY(!f.svr->bActive);
    QVERIFY(f.windows.Windows().isEmpty());
}

void TstFwUpWindow::stepsShown()
{
    TWindowsFixture f;
    TFrmDevFwUp *w = f.Open();
    w->CheckNoChkMac()->setChecked(false);
    TStepBar *bar = w->StepBar();
    QVERIFY(w->cxButtonStartUpClick());
    QCOMPARE(f.svr->Observers.size(), size_t(1));

    // The server calls from its own threads; the window shows the result on its own.
    auto fromServer = [](const std::function<void()> &AFn) { std::thread(AFn).join(); };
    fromServer([&] { f.svr->NotifyBootpPkt(Request("020000000001", "VR01"), FromBootClient()); });
    QTRY_COMPARE(bar->Caption(1), QStringLiteral("2. 验证升级信息(MAC不匹配)"));
    QVERIFY(!bar->Failed(1));
    QVERIFY(!w->ButtonStartUp()->isEnabled());

    fromServer([&] { f.svr->NotifyBootpPkt(Request(cMac, "VR01"), FromBootClient()); });
    QTRY_COMPARE(bar->Caption(0), QStringLiteral("1. 进入升级状态(成功)"));
    QCOMPARE(f.svr->Answers.size(), 1);
    std::unique_ptr<QIODevice> stream;
    bool grant = false;
    fromServer([&] { f.svr->NotifyReadFile(TPeerInfo{cDev, 2000}, grant, stream); });
    QVERIFY(grant);
    QTRY_COMPARE(bar->Caption(2), QStringLiteral("3. 传输固件(请耐心等待...)"));
    QCOMPARE(bar->Caption(1), QStringLiteral("2. 验证升级信息(成功)"));
    QVERIFY(!w->ButtonStartUp()->isEnabled());

    // A result for another module changes nothing; a failure of this one is marked.
    fromServer([&] { f.svr->NotifyTftpTransferComplete(true, TPeerInfo{"192.168.0.99", 2000}); });
    fromServer([&] { f.svr->NotifyTftpTransferComplete(false, TPeerInfo{cDev, 2000}); });
    QTRY_COMPARE(bar->Caption(2), QStringLiteral("3. 传输固件(失败)"));
    QVERIFY(bar->Failed(2));
    QVERIFY(!bar->Failed(0) && !bar->Failed(1));
    QVERIFY(w->ButtonStartUp()->isEnabled());
    QCOMPARE(w->StatusText(), QStringLiteral("升级失败"));

    // Starting again resets the captions and marks; success is shown without a mark.
    QVERIFY(w->cxButtonStartUpClick());
    QTRY_COMPARE(bar->Caption(2), QStringLiteral("3. 传输固件"));
    QVERIFY(!bar->Failed(2));
    fromServer([&] {
        f.svr->NotifyBootpPkt(Request(cMac, "VR01"), FromBootClient());
        bool g = false;
        std::unique_ptr<QIODevice> s;
        f.svr->NotifyReadFile(TPeerInfo{cDev, 2001}, g, s);
        f.svr->NotifyTftpTransferComplete(true, TPeerInfo{cDev, 2001});
    });
    QTRY_COMPARE(bar->Caption(2), QStringLiteral("3. 传输固件(成功)"));
    QVERIFY(!bar->Failed(2));
    QVERIFY(w->ButtonStartUp()->isEnabled());
    QCOMPARE(w->StatusText(), QStringLiteral("升级完成"));
}

// Closing (close button or Esc) while a run goes on asks first: kept, nothing changes; confirmed,
// the module's transfer is ended and the window goes. A window without a run closes at once.
void TstFwUpWindow::closingDuringRunAsks()
{
    TWindowsFixture f;
    TFrmDevFwUp *idle = f.Open(cMac, QStringLiteral("192.168.0.9"));
    int asked = 0;
    idle->ConfirmAbort = [&] { ++asked; return false; };
    QPointer<TFrmDevFwUp> idleGone(idle);
    idle->close();
    QTRY_VERIFY(!idleGone);
    QCOMPARE(asked, 0);

    TFrmDevFwUp *w = f.Open();
    QVERIFY(w->cxButtonStartUpClick());
    bool answer = false;
    w->ConfirmAbort = [&] { ++asked; return answer; };
    QPointer<TFrmDevFwUp> gone(w);
    w->close();
    QTest::keyClick(w, Qt::Key_Escape);
    QCOMPARE(asked, 2);
    QVERIFY(gone && w->isVisible());
    QVERIFY(f.svr->Cancelled.isEmpty());
    QCOMPARE(f.svr->Observers.size(), size_t(1)); // still observing

    answer = true;
    QTest::keyClick(w, Qt::Key_Escape);
    QCOMPARE(asked, 3);
    QCOMPARE(f.svr->Cancelled, QStringList{cDev});
    QTRY_VERIFY(!gone);
}

void TstFwUpWindow::countdown()
{
    TWindowsFixture f;
    f.windows.SetTiming(2, 100);
    TFrmDevFwUp *w = f.Open();
    QVERIFY(w->cxButtonStartUpClick());
    QTRY_COMPARE(w->StepBar()->Caption(0), QStringLiteral("1. 进入升级状态(2s,请稍等)"));
    QVERIFY(!w->StepBar()->Failed(0));
    QTRY_COMPARE_WITH_TIMEOUT(w->StepBar()->Caption(0), QStringLiteral("1. 进入升级状态(超过2s,失败)"), 6000);
    QVERIFY(w->StepBar()->Failed(0));
    QVERIFY(w->ButtonStartUp()->isEnabled());

    // The same for the wait for the read request after the answer.
    QVERIFY(w->cxButtonStartUpClick());
    f.svr->NotifyBootpPkt(Request(cMac, "VR01"), FromBootClient());
    QTRY_COMPARE(w->StepBar()->Caption(1), QStringLiteral("2. 验证升级信息(2s,请稍等)"));
    QTRY_COMPARE_WITH_TIMEOUT(w->StepBar()->Caption(1), QStringLiteral("2. 验证升级信息(超过2s,失败)"), 6000);
    QVERIFY(w->StepBar()->Failed(1));
    QCOMPARE(w->StepBar()->Caption(0), QStringLiteral("1. 进入升级状态(成功)"));
}

void TstFwUpWindow::serverCannotStart()
{
    TWindowsFixture f;
    f.svr->bStartOk = false;
    TFrmDevFwUp *w = f.Open();
    QVERIFY(!w->cxButtonStartUpClick());
    QVERIFY(w->ButtonStartUp()->isEnabled());
    QVERIFY(f.svr->UpMode.isEmpty());
    QVERIFY2(w->StatusText().contains(QStringLiteral("日志")), qPrintable(w->StatusText()));
    // A later start that works clears the hint.
    f.svr->bStartOk = true;
    QVERIFY(w->cxButtonStartUpClick());
    QVERIFY(w->StatusText().isEmpty());
}

void TstFwUpWindow::closedWithChangesOnTheirWay()
{
    TWindowsFixture f;
    TFrmDevFwUp *w = f.Open();
    QVERIFY(w->cxButtonStartUpClick());
    // Step changes are queued by a server thread, then the window goes before they arrive.
    std::thread([&] {
        f.svr->NotifyBootpPkt(Request(cMac, "VR01"), FromBootClient());
        bool g = false;
        std::unique_ptr<QIODevice> s;
        f.svr->NotifyReadFile(TPeerInfo{cDev, 2000}, g, s);
    }).join();
    QPointer<TFrmDevFwUp> gone(w);
    w->ConfirmAbort = [] { return true; }; // the run is ended (see closingDuringRunAsks)
    w->close();
    QVERIFY(f.svr->Observers.empty());
    QVERIFY(!f.svr->bActive);
    QTRY_VERIFY(!gone);
    QTest::qWait(50);   // the queued changes find no window
    // The result of the transfer has nobody to go to.
    f.svr->NotifyTftpTransferComplete(true, TPeerInfo{cDev, 2000});
}

namespace {

// A test network with the simulator in boot mode in "mod".
struct TBootNet {
    TTestNet Net;
    QProcess *Sim = nullptr;
    QByteArray Out;

    bool Start(const QStringList &AArgs)
    {
        if (!Net.BuildStandard(1))
            return false;
        Sim = Net.Start(Net.Ns("mod"), QStringLiteral(VIREO_BIN_DIR "/vireo-sim"),
                        QStringList{"--upgrade", "--bootp-retry", "300", "--no-udp", "--ip", TTestNet::cModIp1,
                                    "--mac", cModMac} + AArgs);
        return Sim && WaitFor("vireo-sim ready");
    }
    bool WaitFor(const QByteArray &AText, int AiMs = 15000)
    {
        QElapsedTimer t;
        t.start();
        while (!Out.contains(AText) && t.elapsed() < AiMs) {
            Sim->waitForReadyRead(50);
            Out += Sim->readAllStandardOutput();
            QCoreApplication::processEvents();
        }
        return Out.contains(AText);
    }
};

// The main window's upgrade windows with the real server, logging into a recording pane.
struct TRealWindows {
    QMainWindow main;
    TRecordingLogPane pane;
    TFwUpWindows windows{&main, &pane};

    TFrmDevFwUp *Open(const QString &AsFw)
    {
        IniFwUp = std::make_unique<TIniFwUp>();
        IniFwUp->SetFwUpPath(AsFw);
        IniFwUp->SetFwUpDevMac(cModMac);
        IniFwUp->SetFwUpDevIp(TTestNet::cModIp1);
        IniFwUp->SetFwUpLoIp(TTestNet::cWbIp1);
        return windows.ActionFwUpExecute();
    }
    ~TRealWindows() { IniFwUp.reset(); }
};

} // namespace

void TstFwUpWindow::upgradeInTestNet()
{
    TBootNet bn;
    const bool started = bn.Start({"--firmware-id", "VR01", "--tftp-option", "blksize=1428"});
    VIREO_REQUIRE_TESTNET(bn.Net);
    QVERIFY2(started, bn.Out.constData());
    QTemporaryDir dir;
    const QString fw = WriteFirmware(dir, "fw.bin", "VR01", 300000);

    VIREO_ENTER_NS(scope, bn.Net.Ns("wb"));
    TRealWindows rw;
    TFrmDevFwUp *w = rw.Open(fw);
    w->CheckNoChkMac()->setChecked(false);
    QTest::mouseClick(w->ButtonStartUp(), Qt::LeftButton);
    QTRY_VERIFY(!w->ButtonStartUp()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(w->StepBar()->Caption(2), QStringLiteral("3. 传输固件(成功)"), 20000);
    QCOMPARE(w->StepBar()->Caption(0), QStringLiteral("1. 进入升级状态(成功)"));
    QCOMPARE(w->StepBar()->Caption(1), QStringLiteral("2. 验证升级信息(成功)"));
    QVERIFY(w->ButtonStartUp()->isEnabled());
    QVERIFY(bn.WaitFor("upgrade-ok " + cModMac.toLatin1()));
    QFile file(fw);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray sha = QCryptographicHash::hash(file.readAll().mid(4), QCryptographicHash::Sha256).toHex();
    QVERIFY2(bn.Out.contains("upgrade-ok " + cModMac.toLatin1() + " 300000 " + sha), bn.Out.constData());
    QTRY_VERIFY(rw.pane.View().Contains(QStringLiteral("固件升级 成功")));
    w->close();
    auto svr = std::static_pointer_cast<TFwUpSvr>(rw.windows.GetFwUpSvr());
    QVERIFY(!svr->GetbServerActive());
}

void TstFwUpWindow::wrongIdentifierInTestNet()
{
    TBootNet bn;
    const bool started = bn.Start({"--upgrade-fault", "wrong-id"});
    VIREO_REQUIRE_TESTNET(bn.Net);
    QVERIFY2(started, bn.Out.constData());
    QTemporaryDir dir;
    const QString fw = WriteFirmware(dir, "fw.bin", "VR01", 5000);

    VIREO_ENTER_NS(scope, bn.Net.Ns("wb"));
    TRealWindows rw;
    TFrmDevFwUp *w = rw.Open(fw);
    QVERIFY(w->cxButtonStartUpClick());
    QTRY_COMPARE_WITH_TIMEOUT(w->StepBar()->Caption(1), QStringLiteral("2. 验证升级信息(标识不匹配)"), 10000);
    QVERIFY(w->StepBar()->Failed(1));
    QVERIFY(!w->StepBar()->Failed(0));
    QVERIFY(w->ButtonStartUp()->isEnabled());
    QCOMPARE(w->StatusText(), QStringLiteral("升级失败"));
    SaveShot(w, QStringLiteral("upgrade-failed"));
}

void TstFwUpWindow::closedDuringTransferInTestNet()
{
    TBootNet bn;
    const bool started = bn.Start({"--upgrade-fault", "stop-mid"});
    VIREO_REQUIRE_TESTNET(bn.Net);
    QVERIFY2(started, bn.Out.constData());
    QTemporaryDir dir;
    const QString fw = WriteFirmware(dir, "fw.bin", "VR01", 100000);

    VIREO_ENTER_NS(scope, bn.Net.Ns("wb"));
    TRealWindows rw;
    TFrmDevFwUp *w = rw.Open(fw);
    QVERIFY(w->cxButtonStartUpClick());
    QTRY_COMPARE_WITH_TIMEOUT(w->StepBar()->Caption(2), QStringLiteral("3. 传输固件(请耐心等待...)"), 10000);
    auto svr = std::static_pointer_cast<TFwUpSvr>(rw.windows.GetFwUpSvr());
    QCOMPARE(svr->Tftp().RunningTransfers(), 1);
    SaveShot(w, QStringLiteral("upgrade-transferring"));
    QPointer<TFrmDevFwUp> gone(w);
    // The question that the close asks, answered as an operator would: yes, end it.
    QString question;
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible()) {
                question = box->text();
                box->button(QMessageBox::Yes)->click();
            }
    });
    w->close();
    QCOMPARE(question, QStringLiteral("正在升级，关闭窗口将中止升级。确定关闭吗？"));
    QTRY_VERIFY(rw.pane.View().Contains(QStringLiteral("已中止向 %1 传送固件").arg(TTestNet::cModIp1)));
    QVERIFY(!svr->GetbServerActive());
    QCOMPARE(svr->Tftp().RunningTransfers(), 0);
    QTRY_VERIFY(!gone);
    QTest::qWait(300);   // nothing arrives for the window that went
}

QTEST_MAIN(TstFwUpWindow)
#include "tst_fwup_window.moc"
