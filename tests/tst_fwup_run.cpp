// Whole upgrade runs against the simulator in a test network: the upgrade
// server in the workbench namespace, modules in boot mode in their own.
#include "TestNet.h"
#include "RecordingLogPane.h"

#include "fwup/uFwUpRun.h"
#include "fwup/uFwUpSvr.h"
#include "fwup/uRawBootp.h"
#include "support/uIniFwUp.h"
#include "support/uRichEditCtrl.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

namespace {

const QString cModMac = QStringLiteral("02560000AA01");

// The test network with the simulator in "mod" and what it reported.
class TUpgradeNet {
public:
    TTestNet Net;
    QProcess *Sim = nullptr;
    QByteArray Out;

    bool Build(const QStringList &AExtraModIps = {})
    {
        if (!Net.BuildStandard(2))
            return false;
        for (const QString &ip : AExtraModIps)
            if (!Net.AddAddress(Net.Ns("mod"), "net1", ip + "/24"))
                return false;
        return true;
    }
    bool StartSim(const QStringList &AArgs, bool AbUdpSide = false)
    {
        const QString sim = QStringLiteral(VIREO_BIN_DIR "/vireo-sim");
        QStringList base{"--upgrade", "--bootp-retry", "300"};
        if (!AbUdpSide)
            base << "--no-udp";
        Sim = Net.Start(Net.Ns("mod"), sim, base + AArgs);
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
            if (Sim->state() == QProcess::NotRunning) {
                Out += Sim->readAll();
                break;
            }
        }
        return Out.contains(AText);
    }
};

// What one run showed, in the order it showed it. Listens to the run's signals: once the watch
// is gone, changes still queued reach nothing.
struct TRunWatch {
    QStringList Steps[3];
    int iEnded = 0;
    bool bSuccess = false;
    int iFailedStep = -1;
    QString sFailText;
    QObject Ctx;

    void Attach(TFwUpRun &ARun)
    {
        QObject::connect(&ARun, &TFwUpRun::stepInfo, &Ctx, [this](int i, const QString &c, bool) { Steps[i] << c; });
        QObject::connect(&ARun, &TFwUpRun::runEnded, &Ctx, [this](bool ok, int step, const QString &c) {
            ++iEnded;
            bSuccess = ok;
            iFailedStep = ok ? -1 : step;
            sFailText = c;
        });
    }
};

// One run for AsFw to the module AsMac at AsDevIp, its events watched, on a server of its own
// or on ASvr (several runs on one server). Built inside the workbench namespace; torn down watch
// first, then run, then server.
struct TWatchedRun {
    std::shared_ptr<TFwUpSvr> svr;
    std::shared_ptr<TFwUpRun> run;
    TRunWatch w;

    explicit TWatchedRun(const QString &AsFw, int AiLimitSec = TFwUpRun::cDefLimitSec, int AiTickMs = 1000,
                         std::shared_ptr<TFwUpSvr> ASvr = nullptr, const QString &AsMac = cModMac,
                         const QString &AsDevIp = TTestNet::cModIp1)
        : svr(ASvr ? std::move(ASvr) : std::make_shared<TFwUpSvr>()), run(TFwUpRun::Make(svr, AiLimitSec, AiTickMs))
    {
        w.Attach(*run);
        run->ParamInit(AsFw, AsMac, AsDevIp, TTestNet::cWbIp1, -1);
    }
};

// The process-wide upgrade settings replaced by fresh ones for one scope, and put back however
// the scope is left (a failed check returns early).
class TIniFwUpScope {
public:
    TIniFwUpScope() : FSaved(std::move(IniFwUp)) { IniFwUp = std::make_unique<TIniFwUp>(); }
    ~TIniFwUpScope() { IniFwUp = std::move(FSaved); }
    TIniFwUpScope(const TIniFwUpScope &) = delete;
    TIniFwUpScope &operator=(const TIniFwUpScope &) = delete;

private:
    std::unique_ptr<TIniFwUp> FSaved;
};

// True when every text of AParts occurs in AsText, each after the one before.
bool InOrder(const QString &AsText, const QStringList &AParts)
{
    int at = 0;
    for (const QString &part : AParts) {
        at = AsText.indexOf(part, at);
        if (at < 0)
            return false;
        at += part.size();
    }
    return true;
}

QString WriteFirmware(QTemporaryDir &ADir, const QString &AName, const QByteArray &AId, int AiBody)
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

QByteArray Sha256From4(const QString &AFile)
{
    QFile f(AFile);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll().mid(4), QCryptographicHash::Sha256).toHex();
}

} // namespace

class TstFwUpRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wholeUpgrade_data();
    void wholeUpgrade();
    void macMismatchThenRightMac();
    void identifierMismatchFails();
    void noBootpRequestWithinLimit();
    void fourByteFileIsRefused();
    void twoRunsAtOnce();
    void closedDuringTransfer();
    void firmwareFileChangedDuringRun_data();
    void firmwareFileChangedDuringRun();
    void companion_data();
    void companion();
    void companionSaysWhyItCannotStart();
};

void TstFwUpRun::wholeUpgrade_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<int>("size");

    QTest::newRow("plain RFC 1350") << QStringList() << 70000;
    QTest::newRow("blksize 1428, tsize") << QStringList{"--tftp-option", "blksize=1428", "--tftp-option", "tsize=0"}
                                         << 200000;
    QTest::newRow("windowsize 8") << QStringList{"--tftp-option", "blksize=1024", "--tftp-option", "windowsize=8"}
                                  << 300001;
    QTest::newRow("one byte") << QStringList() << 1;
}

void TstFwUpRun::wholeUpgrade()
{
    QFETCH(QStringList, simArgs);
    QFETCH(int, size);
    TUpgradeNet un;
    un.Build();
    VIREO_REQUIRE_TESTNET(un.Net);
    QVERIFY(un.StartSim(QStringList{"--ip", TTestNet::cModIp1, "--mac", cModMac, "--firmware-id", "VR01"} + simArgs));
    QTemporaryDir dir;
    const QString fw = WriteFirmware(dir, "fw.bin", "VR01", size);

    VIREO_ENTER_NS(scope, un.Net.Ns("wb"));
    TRecordingLogPane pane;
    TWatchedRun r(fw);
    r.svr->CreatLogCtrl(&pane);
    const std::shared_ptr<TFwUpRun> &run = r.run;
    const TRunWatch &w = r.w;
    run->ParamInit(fw, "02 56 00 00 aa 01", TTestNet::cModIp1, TTestNet::cWbIp1, -1);
    run->SetNoChkMac(false);
    {
        TIniFwUpScope settings;
        QVERIFY(run->Start());
        QVERIFY(run->GetbEnable());
        // The inputs of the run are kept for the next one (spaces gone from the MAC).
        QCOMPARE(IniFwUp->FwUpDevMac(), cModMac);
        QCOMPARE(IniFwUp->FwUpDevIp(), QString(TTestNet::cModIp1));
        QCOMPARE(IniFwUp->FwUpLoIp(), QString(TTestNet::cWbIp1));
        QCOMPARE(IniFwUp->FwUpPath(), fw);
        QCOMPARE(IniFwUp->FwUpNoChkMac(), false);
    }
    QTRY_COMPARE_WITH_TIMEOUT(w.iEnded, 1, 20000);
    QVERIFY2(w.bSuccess, qPrintable(w.sFailText));
    QCOMPARE(run->StepCaption(0), QStringLiteral("1. 进入升级状态(成功)"));
    QCOMPARE(run->StepCaption(1), QStringLiteral("2. 验证升级信息(成功)"));
    QCOMPARE(run->StepCaption(2), QStringLiteral("3. 传输固件(成功)"));
    QVERIFY(w.Steps[2].contains(QStringLiteral("3. 传输固件(请耐心等待...)")));
    QVERIFY(!run->GetbEnable());
    QVERIFY(un.WaitFor("upgrade-ok " + cModMac.toLatin1()));
    QVERIFY2(un.Out.contains(QStringLiteral("upgrade-ok %1 %2 ").arg(cModMac).arg(size).toLatin1() + Sha256From4(fw)),
             un.Out.constData());
    QVERIFY(un.Out.contains(QStringLiteral("bootp-answer %1 %2 %3").arg(cModMac, TTestNet::cModIp1, TTestNet::cWbIp1).toLatin1()));
    // The log tells the story: the request from 0.0.0.0:68, the read request, the result.
    QTRY_VERIFY(pane.View().Contains(QStringLiteral("[BOOTP] 198.18.1.1:67 <- 0.0.0.0:68")));
    QTRY_VERIFY(pane.View().Contains(QStringLiteral("请求文件 firmware.bin")));
    QTRY_VERIFY(pane.View().Contains(QStringLiteral("固件升级 成功")));
    run->Close();
    QVERIFY(!r.svr->GetbServerActive());
}

void TstFwUpRun::macMismatchThenRightMac()
{
    TUpgradeNet un;
    un.Build();
    VIREO_REQUIRE_TESTNET(un.Net);
    // The module takes a while to come up in boot mode; meanwhile another
    // module's request arrives.
    QVERIFY(un.StartSim({"--ip", TTestNet::cModIp1, "--mac", cModMac, "--bootp-delay", "1500"}));
    QTemporaryDir dir;
    const QString fw = WriteFirmware(dir, "fw.bin", "VR01", 5000);

    VIREO_ENTER_NS(scope, un.Net.Ns("wb"));
    TWatchedRun r(fw);
    r.run->SetNoChkMac(false);
    QVERIFY(r.run->Start());
    {
        VIREO_ENTER_NS(modScope, un.Net.Ns("mod"));
        TBootpPacket p = TBootpPacket::Zeroed();
        p.ucOp = 1;
        p.ucHType = 1;
        p.ucHLen = 6;
        const QByteArray otherMac = QByteArray::fromHex("0256000000BB");
        std::memcpy(p.pucCHAddr, otherMac.constData(), 6);
        std::memcpy(p.pcSName, "VR01", 4);
        QString err;
        QVERIFY2(SendRawFrame(QHostAddress(TTestNet::cModIp1),
                              BuildBootpClientFrame(otherMac, QByteArray(reinterpret_cast<char *>(p.ArrByte()), 300), 68, 67),
                              &err),
                 qPrintable(err));
    }
    QTRY_VERIFY_WITH_TIMEOUT(r.w.Steps[1].contains(QStringLiteral("2. 验证升级信息(MAC不匹配)")), 5000);
    QCOMPARE(r.w.iEnded, 0);
    QVERIFY(r.run->GetbEnable());
    QTRY_COMPARE_WITH_TIMEOUT(r.w.iEnded, 1, 20000);
    QVERIFY2(r.w.bSuccess, qPrintable(r.w.sFailText));
    QVERIFY(un.WaitFor("upgrade-ok"));
    r.run->Close();
}

void TstFwUpRun::identifierMismatchFails()
{
    TUpgradeNet un;
    un.Build();
    VIREO_REQUIRE_TESTNET(un.Net);
    QVERIFY(un.StartSim({"--ip", TTestNet::cModIp1, "--mac", cModMac, "--upgrade-fault", "wrong-id"}));
    QTemporaryDir dir;
    const QString fw = WriteFirmware(dir, "fw.bin", "VR01", 5000);

    VIREO_ENTER_NS(scope, un.Net.Ns("wb"));
    TWatchedRun r(fw);
    QVERIFY(r.run->Start());
    QTRY_COMPARE_WITH_TIMEOUT(r.w.iEnded, 1, 10000);
    QVERIFY(!r.w.bSuccess);
    QCOMPARE(r.w.iFailedStep, 1);
    QCOMPARE(r.w.sFailText, QStringLiteral("2. 验证升级信息(标识不匹配)"));
    QVERIFY(r.run->StepFailed(1));
    QVERIFY(!r.run->GetbEnable());
    // The module got no answer: the run ended, so its repeated requests are not answered.
    QTest::qWait(800);
    QVERIFY(!un.Out.contains("bootp-answer"));
    r.run->Close();
}

void TstFwUpRun::noBootpRequestWithinLimit()
{
    TUpgradeNet un;
    un.Build();
    VIREO_REQUIRE_TESTNET(un.Net);
    QVERIFY(un.StartSim({"--ip", TTestNet::cModIp1, "--mac", cModMac, "--upgrade-fault", "silent"}));
    QTemporaryDir dir;
    const QString fw = WriteFirmware(dir, "fw.bin", "VR01", 100);

    VIREO_ENTER_NS(scope, un.Net.Ns("wb"));
    TWatchedRun r(fw, 2, 250);   // 2-second limit, ticks every 250 ms
    QVERIFY(r.run->Start());
    QTRY_COMPARE_WITH_TIMEOUT(r.w.iEnded, 1, 10000);
    QCOMPARE(r.w.iFailedStep, 0);
    QCOMPARE(r.w.sFailText, QStringLiteral("1. 进入升级状态(超过2s,失败)"));
    // The countdown ran from the limit down to 0 before the failure.
    QCOMPARE(r.w.Steps[0].first(), QStringLiteral("1. 进入升级状态"));
    QVERIFY(r.w.Steps[0].contains(QStringLiteral("1. 进入升级状态(2s,请稍等)")));
    QVERIFY(r.w.Steps[0].contains(QStringLiteral("1. 进入升级状态(0s,请稍等)")));
    QVERIFY(un.WaitFor("upgrade-mode " + cModMac.toLatin1()));
    r.run->Close();
}

void TstFwUpRun::fourByteFileIsRefused()
{
    TUpgradeNet un;
    un.Build();
    VIREO_REQUIRE_TESTNET(un.Net);
    QVERIFY(un.StartSim({"--ip", TTestNet::cModIp1, "--mac", cModMac}));
    QTemporaryDir dir;
    const QString fw = WriteFirmware(dir, "fw.bin", "VR01", 0);

    VIREO_ENTER_NS(scope, un.Net.Ns("wb"));
    TWatchedRun r(fw, 2, 250);
    QVERIFY(r.run->Start());   // 4 bytes are enough to start
    QVERIFY(un.WaitFor("upgrade-failed"));
    QVERIFY2(un.Out.contains("error 2"), un.Out.constData());   // access violation
    // The wait for a read request goes on until its limit.
    QTRY_COMPARE_WITH_TIMEOUT(r.w.iEnded, 1, 10000);
    QCOMPARE(r.w.iFailedStep, 1);
    QCOMPARE(r.w.sFailText, QStringLiteral("2. 验证升级信息(超过2s,失败)"));
    QCOMPARE(r.run->StepCaption(0), QStringLiteral("1. 进入升级状态(成功)"));
    r.run->Close();
}

void TstFwUpRun::twoRunsAtOnce()
{
    TUpgradeNet un;
    un.Build({"198.18.1.3"});
    VIREO_REQUIRE_TESTNET(un.Net);
    QVERIFY(un.StartSim({"--ips", QStringLiteral("%1,198.18.1.3").arg(TTestNet::cModIp1), "--mac", cModMac,
                         "--tftp-option", "blksize=512"}));
    QTemporaryDir dir;
    const QString fwA = WriteFirmware(dir, "a.bin", "VR01", 150000);
    const QString fwB = WriteFirmware(dir, "b.bin", "VR01", 120000);
    const QString macB = QStringLiteral("02560000AA02");

    VIREO_ENTER_NS(scope, un.Net.Ns("wb"));
    TWatchedRun a(fwA);
    TWatchedRun b(fwB, TFwUpRun::cDefLimitSec, 1000, a.svr, macB, "198.18.1.3");
    const std::shared_ptr<TFwUpSvr> &svr = a.svr;
    const std::shared_ptr<TFwUpRun> &runA = a.run, &runB = b.run;
    const TRunWatch &wa = a.w, &wb = b.w;
    runA->SetNoChkMac(false);
    runB->SetNoChkMac(false);
    QVERIFY(runA->Start());
    QVERIFY(runB->Start());
    // A second run for a module that already has one does not start.
    auto runA2 = TFwUpRun::Make(svr);
    runA2->ParamInit(fwB, cModMac, TTestNet::cModIp1, TTestNet::cWbIp1, -1);
    QVERIFY(!runA2->Start());
    QCOMPARE(runA2->StartFail(), sfDevIpInUse);
    QTRY_VERIFY_WITH_TIMEOUT(wa.iEnded == 1 && wb.iEnded == 1, 20000);
    QVERIFY2(wa.bSuccess && wb.bSuccess, qPrintable(wa.sFailText + " / " + wb.sFailText));
    QVERIFY(un.WaitFor("upgrade-ok " + macB.toLatin1()));
    QVERIFY(un.WaitFor("upgrade-ok " + cModMac.toLatin1()));
    QVERIFY(un.Out.contains(QStringLiteral("upgrade-ok %1 150000 ").arg(cModMac).toLatin1() + Sha256From4(fwA)));
    QVERIFY(un.Out.contains(QStringLiteral("upgrade-ok %1 120000 ").arg(macB).toLatin1() + Sha256From4(fwB)));
    runA->Close();
    QVERIFY(svr->GetbServerActive());   // B still observes
    runB->Close();
    QVERIFY(!svr->GetbServerActive());
}

void TstFwUpRun::closedDuringTransfer()
{
    TUpgradeNet un;
    un.Build();
    VIREO_REQUIRE_TESTNET(un.Net);
    QVERIFY(un.StartSim({"--ip", TTestNet::cModIp1, "--mac", cModMac, "--upgrade-fault", "stop-mid"}));
    QTemporaryDir dir;
    const QString fw = WriteFirmware(dir, "fw.bin", "VR01", 100000);

    VIREO_ENTER_NS(scope, un.Net.Ns("wb"));
    TWatchedRun r(fw);
    QVERIFY(r.run->Start());
    QTRY_VERIFY_WITH_TIMEOUT(r.run->StepCaption(2) == QStringLiteral("3. 传输固件(请耐心等待...)"), 10000);
    QCOMPARE(r.svr->Tftp().RunningTransfers(), 1);
    r.run->Close();
    QVERIFY(!r.svr->GetbServerActive());
    QCOMPARE(r.svr->Tftp().RunningTransfers(), 0);
    QTest::qWait(300);
    QCOMPARE(r.w.iEnded, 0);   // the closed run hears no result
    QCOMPARE(r.run->StepCaption(2), QStringLiteral("3. 传输固件(请耐心等待...)"));
}

void TstFwUpRun::firmwareFileChangedDuringRun_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("another file renamed over it") << "replace";
    QTest::newRow("cut short") << "truncate";
}

void TstFwUpRun::firmwareFileChangedDuringRun()
{
    QFETCH(QString, change);
    TUpgradeNet un;
    un.Build();
    VIREO_REQUIRE_TESTNET(un.Net);
    // The module asks for its boot answer a while after the upgrade-mode packet: time enough
    // to change the file after the run has checked it.
    QVERIFY(un.StartSim({"--ip", TTestNet::cModIp1, "--mac", cModMac, "--firmware-id", "VR01", "--bootp-delay", "800"}));
    QTemporaryDir dir;
    const QString fw = WriteFirmware(dir, "fw.bin", "VR01", 100000);
    const QByteArray checked = Sha256From4(fw);

    VIREO_ENTER_NS(scope, un.Net.Ns("wb"));
    TWatchedRun r(fw);
    QVERIFY(r.run->Start());
    if (change == QLatin1String("replace")) {
        const QString other = WriteFirmware(dir, "other.bin", "VR01", 90000);
        QVERIFY(QFile::remove(fw) && QFile::rename(other, fw));
    } else {
        QVERIFY(QFile::resize(fw, 4 + 30000));
    }
    QTRY_COMPARE_WITH_TIMEOUT(r.w.iEnded, 1, 20000);
    if (change == QLatin1String("replace")) {
        // The module gets the file that was checked, not whatever has its name now.
        QVERIFY2(r.w.bSuccess, qPrintable(r.w.sFailText));
        QVERIFY(un.WaitFor("upgrade-ok " + cModMac.toLatin1()));
        QVERIFY2(un.Out.contains(QStringLiteral("upgrade-ok %1 100000 ").arg(cModMac).toLatin1() + checked),
                 un.Out.constData());
    } else {
        // A file that can no longer be read whole is a failed transfer, never a short image.
        QVERIFY(!r.w.bSuccess);
        QCOMPARE(r.w.iFailedStep, 2);
        QCOMPARE(r.run->StepCaption(2), QStringLiteral("3. 传输固件(失败)"));
        QVERIFY(un.WaitFor("upgrade-failed " + cModMac.toLatin1()));
        QVERIFY2(!un.Out.contains("upgrade-ok"), un.Out.constData());
    }
    r.run->Close();
}

// The companion's own settings file for a test: empty, all defaults (never the Cfg.ini beside
// the programs).
static QString CliConfigArg(const QTemporaryDir &ADir)
{
    QFile f(ADir.filePath(QStringLiteral("Cfg.ini")));
    f.open(QIODevice::WriteOnly);
    return QStringLiteral("--config=") + f.fileName();
}

void TstFwUpRun::companion_data()
{
    QTest::addColumn<QStringList>("cliArgs");
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");

    QTest::newRow("found by search") << QStringList{cModMac.toLower()} << QStringList() << 0
                                     << QStringLiteral("3. 传输固件(成功)");
    QTest::newRow("given directly") << QStringList{"--mac", cModMac, "--ip", TTestNet::cModIp1} << QStringList() << 0
                                    << QStringLiteral("3. 传输固件(成功)");
    QTest::newRow("identifier mismatch") << QStringList{TTestNet::cModIp1} << QStringList{"--upgrade-fault", "wrong-id"}
                                         << 3 << QStringLiteral("vireo-cli: 2. 验证升级信息(标识不匹配)");
    QTest::newRow("no boot request") << QStringList{"--mac", cModMac, "--ip", TTestNet::cModIp1, "--limit", "1"}
                                     << QStringList{"--upgrade-fault", "silent"} << 3
                                     << QStringLiteral("vireo-cli: 1. 进入升级状态(超过1s,失败)");
    QTest::newRow("not found") << QStringList{"0256000000FF"} << QStringList() << 3
                               << QStringLiteral("no module 0256000000FF answered");
}

void TstFwUpRun::companion()
{
    QFETCH(QStringList, cliArgs);
    QFETCH(QStringList, simArgs);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    TUpgradeNet un;
    un.Build();
    VIREO_REQUIRE_TESTNET(un.Net);
    QVERIFY(un.StartSim(QStringList{"--ip", TTestNet::cModIp1, "--mac", cModMac} + simArgs, true));
    QTemporaryDir dir;
    const QString fw = WriteFirmware(dir, "fw.bin", "VR01", 30000);
    QByteArray output;
    const int rc = un.Net.Run(un.Net.Ns("wb"), QStringLiteral(VIREO_BIN_DIR "/vireo-cli"),
                              QStringList{"upgrade", CliConfigArg(dir)} + cliArgs + QStringList{"--file", fw},
                              &output, 40000);
    const QString text = QString::fromUtf8(output);
    QVERIFY2(rc == exitCode, qPrintable(text));
    QVERIFY2(text.contains(expected), qPrintable(text));
    if (exitCode == 0) {
        // The steps are shown as they change, the countdown included.
        QVERIFY(text.contains(QStringLiteral("1. 进入升级状态(30s,请稍等)")) ||
                text.contains(QStringLiteral("1. 进入升级状态(成功)")));
        QVERIFY2(InOrder(text, {QStringLiteral("1. 进入升级状态(成功)"), QStringLiteral("2. 验证升级信息(成功)"),
                                QStringLiteral("3. 传输固件(成功)")}),
                 qPrintable(text));
        QVERIFY(un.WaitFor("upgrade-ok " + cModMac.toLatin1() + " 30000 " + Sha256From4(fw)));
    }
}

// Port 67 is held by another program: the companion says that the upgrade service cannot start.
void TstFwUpRun::companionSaysWhyItCannotStart()
{
    TUpgradeNet un;
    un.Build();
    VIREO_REQUIRE_TESTNET(un.Net);
    QUdpSocket holder;
    QString err;
    QVERIFY2(BindInNs(holder, un.Net.Ns("wb"), QHostAddress(TTestNet::cWbIp1), 67, &err), qPrintable(err));
    QTemporaryDir dir;
    const QString fw = WriteFirmware(dir, "fw.bin", "VR01", 100);
    QByteArray output;
    const int rc = un.Net.Run(un.Net.Ns("wb"), QStringLiteral(VIREO_BIN_DIR "/vireo-cli"),
                              {"upgrade", CliConfigArg(dir), "--mac", cModMac, "--ip", TTestNet::cModIp1, "--file", fw},
                              &output, 40000);
    const QString text = QString::fromUtf8(output);
    QVERIFY2(rc == 3, qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("the upgrade could not start: ") +
                           TFwUpRun::StartFailText(sfServerNotStarted)),
             qPrintable(text));
}

QTEST_GUILESS_MAIN(TstFwUpRun)
#include "tst_fwup_run.moc"
