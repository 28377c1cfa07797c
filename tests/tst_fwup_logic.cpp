// The upgrade run's decisions against a recording server: start checks, one run per
// module address, the BOOTP checks and answer, the read grant, the transfer result and
// the countdown.
#include "RecordingFwUpSvr.h"

#include "fwup/uFwUpRun.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

const QString cMac = QStringLiteral("D8B04C000102");
const QString cDev = QStringLiteral("192.168.0.7");
const QString cSvr = QStringLiteral("192.168.0.2");

QString Firmware(QTemporaryDir &ADir, const QByteArray &AContent)
{
    static int n = 0;
    QFile f(ADir.filePath(QStringLiteral("fw%1.bin").arg(++n)));
    f.open(QIODevice::WriteOnly);
    f.write(AContent);
    return f.fileName();
}

TBootpPacket Request(const QByteArray &AMac, const QByteArray &AId)
{
    TBootpPacket p = TBootpPacket::Zeroed();
    p.ucOp = 1;
    p.ucHType = 1;
    p.ucHLen = 6;
    p.ulXID = 0x12345678;
    std::memcpy(p.pucCHAddr, AMac.constData(), 6);
    std::memcpy(p.pcSName, AId.constData(), 4);
    std::memcpy(p.pcFile, "boot", 4);
    p.PxeUseSet[53] = 0x5A;
    return p;
}

TrSocketBinding From(const QString &AsPeer, quint16 AiPort, int AiIndex = 1)
{
    return {cSvr, 67, AsPeer, AiPort, AiIndex};
}

} // namespace

class TstFwUpLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startChecks_data();
    void startChecks();
    void oneRunPerModuleAddress();
    void bootpChecks_data();
    void bootpChecks();
    void bootpAnswer();
    void bootRequestRightAfterTheUpgradePacket();
    void readGrant();
    void transferResult_data();
    void transferResult();
    void countdownAndLimit();
    void stepSignalsReachEveryListener();

private:
    QTemporaryDir FDir;
};

void TstFwUpLogic::startChecks_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("devIp");
    QTest::addColumn<QString>("svrIp");
    QTest::addColumn<QByteArray>("content");   // "-" : no such file
    QTest::addColumn<int>("reason");          // TeFwUpStartFail; sfNone: started

    QTest::newRow("valid") << cMac << cDev << cSvr << QByteArray("VR01abc") << int(sfNone);
    QTest::newRow("MAC with spaces, lower case") << "d8 b0 4c 00 01 02" << cDev << cSvr << QByteArray("VR01abc")
                                                 << int(sfNone);
    QTest::newRow("MAC with dashes") << "D8-B0-4C-00-01-02" << cDev << cSvr << QByteArray("VR01abc") << int(sfBadMac);
    QTest::newRow("local IP 256") << cMac << cDev << "192.168.0.256" << QByteArray("VR01abc") << int(sfBadSvrIp);
    QTest::newRow("module IP short") << cMac << "192.168.0" << cSvr << QByteArray("VR01abc") << int(sfBadDevIp);
    QTest::newRow("no file") << cMac << cDev << cSvr << QByteArray("-") << int(sfNoFile);
    QTest::newRow("3 bytes") << cMac << cDev << cSvr << QByteArray("VR0") << int(sfFileTooShort);
    QTest::newRow("exactly 4 bytes") << cMac << cDev << cSvr << QByteArray("VR01") << int(sfNone);
}

void TstFwUpLogic::startChecks()
{
    QFETCH(QString, mac);
    QFETCH(QString, devIp);
    QFETCH(QString, svrIp);
    QFETCH(QByteArray, content);
    QFETCH(int, reason);
    const bool started = reason == sfNone;
    auto svr = std::make_shared<TRecordingFwUpSvr>();
    auto run = TFwUpRun::Make(svr);
    const QString file = content == "-" ? FDir.filePath("missing.bin") : Firmware(FDir, content);
    run->ParamInit(file, mac, devIp, svrIp, 1);
    QCOMPARE(run->Start(), started);
    QCOMPARE(int(run->StartFail()), reason);
    QCOMPARE(TFwUpRun::StartFailText(run->StartFail()).isEmpty(), started);
    QCOMPARE(run->GetbEnable(), started);
    QCOMPARE(svr->UpMode, started ? QStringList{QStringLiteral("D8B04C000102 %1 1").arg(devIp)} : QStringList());
    QCOMPARE(int(svr->Observers.size()), started ? 1 : 0);
}

void TstFwUpLogic::oneRunPerModuleAddress()
{
    auto svr = std::make_shared<TRecordingFwUpSvr>();
    const QString fw = Firmware(FDir, "VR01abc");
    auto first = TFwUpRun::Make(svr);
    auto second = TFwUpRun::Make(svr);
    first->ParamInit(fw, cMac, cDev, cSvr, -1);
    second->ParamInit(fw, cMac, cDev, cSvr, -1);
    QVERIFY(first->Start());
    QVERIFY(!second->Start());
    QCOMPARE(second->StartFail(), sfDevIpInUse);
    first->SetbEnable(false);       // the first run has ended ...
    QVERIFY(!second->Start());      // ... but its window is still open
    first->Close();
    QVERIFY(second->Start());
    QCOMPARE(second->StartFail(), sfNone);
    // A failed server start stops the button before anything else.
    auto third = TFwUpRun::Make(svr);
    second->Close();
    svr->bStartOk = false;
    third->ParamInit(fw, cMac, cDev, cSvr, -1);
    QVERIFY(!third->Start());
    QCOMPARE(third->StartFail(), sfServerNotStarted);
    QCOMPARE(svr->UpMode.size(), 2);
}

void TstFwUpLogic::bootpChecks_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<int>("peerPort");
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<bool>("noChkMac");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("step1");
    QTest::addColumn<bool>("stillRunning");

    const QByteArray right = QByteArray::fromHex("D8B04C000102"), other = QByteArray::fromHex("D8B04C0000FF");
    const QString plain1 = QStringLiteral("2. 验证升级信息");
    QTest::newRow("accepted") << "0.0.0.0" << 68 << right << QByteArray("VR01") << false << true << plain1 << true;
    QTest::newRow("client with an address") << "192.168.0.7" << 68 << right << QByteArray("VR01") << false << false
                                            << plain1 << true;
    QTest::newRow("other port") << "0.0.0.0" << 67 << right << QByteArray("VR01") << false << false << plain1 << true;
    QTest::newRow("other MAC") << "0.0.0.0" << 68 << other << QByteArray("VR01") << false << false
                               << QStringLiteral("2. 验证升级信息(MAC不匹配)") << true;
    QTest::newRow("other MAC, not checked") << "0.0.0.0" << 68 << other << QByteArray("VR01") << true << true
                                            << plain1 << true;
    QTest::newRow("other identifier") << "0.0.0.0" << 68 << right << QByteArray("VR02") << false << false
                                      << QStringLiteral("2. 验证升级信息(标识不匹配)") << false;
}

void TstFwUpLogic::bootpChecks()
{
    QFETCH(QString, peer);
    QFETCH(int, peerPort);
    QFETCH(QByteArray, mac);
    QFETCH(QByteArray, id);
    QFETCH(bool, noChkMac);
    QFETCH(bool, answered);
    QFETCH(QString, step1);
    QFETCH(bool, stillRunning);
    auto svr = std::make_shared<TRecordingFwUpSvr>();
    auto run = TFwUpRun::Make(svr);
    run->ParamInit(Firmware(FDir, "VR01abc"), cMac, cDev, cSvr, -1);
    run->SetNoChkMac(noChkMac);
    QVERIFY(run->Start());
    run->HandleBootpPkt(Request(mac, id), From(peer, quint16(peerPort)));
    QCOMPARE(svr->Answers.size(), answered ? 1 : 0);
    QCOMPARE(run->StepCaption(1), step1);
    QCOMPARE(run->GetbEnable(), stillRunning);
    QCOMPARE(run->StepCaption(0), answered ? QStringLiteral("1. 进入升级状态(成功)") : QStringLiteral("1. 进入升级状态"));
}

void TstFwUpLogic::bootpAnswer()
{
    auto svr = std::make_shared<TRecordingFwUpSvr>();
    auto run = TFwUpRun::Make(svr);
    run->ParamInit(Firmware(FDir, "VR01abc"), cMac, "10.1.2.3", "10.1.2.254", -1);
    QVERIFY(run->Start());
    const TBootpPacket req = Request(QByteArray::fromHex("D8B04C000102"), "VR01");
    run->HandleBootpPkt(req, From("0.0.0.0", 68, 1));
    QCOMPARE(svr->Answers.size(), 1);
    QCOMPARE(svr->Answers[0].second, 1);   // through the interface of the request
    QByteArray expected(reinterpret_cast<const char *>(req.ArrByte()), 300);
    expected[0] = 2;
    expected.replace(12, 4, QByteArray::fromHex("0A010203"));
    expected.replace(16, 4, QByteArray::fromHex("0A010203"));
    expected.replace(20, 4, QByteArray::fromHex("0A0102FE"));
    QCOMPARE(svr->Answers[0].first.toHex(), expected.toHex());
    // A repeated request is answered again.
    run->HandleBootpPkt(req, From("0.0.0.0", 68, 1));
    QCOMPARE(svr->Answers.size(), 2);
}

void TstFwUpLogic::bootRequestRightAfterTheUpgradePacket()
{
    // A module that answers the upgrade-mode packet at once: its boot request reaches the run on
    // the server's listener thread while the start is still being completed. It is answered,
    // and the wait for it ends (no time-out later).
    auto svr = std::make_shared<TRecordingFwUpSvr>();
    qint64 now = 1000000;
    auto run = TFwUpRun::Make(svr, TFwUpRun::cDefLimitSec, 3600 * 1000);
    run->SetClock([&now] { return now; });
    run->ParamInit(Firmware(FDir, "VR01abc"), cMac, cDev, cSvr, -1);
    std::thread module;
    std::atomic<bool> delivered{false};
    svr->OnUpMode = [&] {
        module = std::thread([&] {
            svr->NotifyBootpPkt(Request(QByteArray::fromHex(cMac.toLatin1()), "VR01"), From("0.0.0.0", 68));
            delivered = true;
        });
        QThread::msleep(100);   // the rest of the start takes a while
    };
    QVERIFY(run->Start());
    module.join();
    QVERIFY(delivered);
    QCOMPARE(svr->Answers.size(), 1);
    QCOMPARE(run->StepCaption(0), QStringLiteral("1. 进入升级状态(成功)"));
    now += 31000;
    run->Tick();
    QVERIFY(!run->StepFailed(0));
    QCOMPARE(run->StepCaption(1), QStringLiteral("2. 验证升级信息(超过30s,失败)"));   // the read request never came
}

void TstFwUpLogic::readGrant()
{
    auto svr = std::make_shared<TRecordingFwUpSvr>();
    auto run = TFwUpRun::Make(svr);
    run->ParamInit(Firmware(FDir, "VR01firmware"), cMac, cDev, cSvr, -1);
    QVERIFY(run->Start());
    bool grant = false;
    std::unique_ptr<QIODevice> stream;
    run->HandleReadFile({"192.168.0.8", 2000}, grant, stream);   // another module
    QVERIFY(!grant);
    QVERIFY(!stream);
    run->HandleReadFile({cDev, 2000}, grant, stream);
    QVERIFY(grant);
    QVERIFY(stream);
    QCOMPARE(stream->readAll(), QByteArray("firmware"));
    QCOMPARE(run->StepCaption(1), QStringLiteral("2. 验证升级信息(成功)"));
    QCOMPARE(run->StepCaption(2), QStringLiteral("3. 传输固件(请耐心等待...)"));

    // A file of 4 bytes: the stream is handed over (the service frees it) but not granted.
    auto small = TFwUpRun::Make(svr);
    small->ParamInit(Firmware(FDir, "VR01"), cMac, "192.168.0.9", cSvr, -1);
    QVERIFY(small->Start());
    grant = false;
    stream.reset();
    small->HandleReadFile({"192.168.0.9", 2000}, grant, stream);
    QVERIFY(!grant);
    QVERIFY(stream);
    QCOMPARE(small->StepCaption(2), QStringLiteral("3. 传输固件"));
}

void TstFwUpLogic::transferResult_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("step2");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("ended");

    QTest::newRow("success") << cDev << true << QStringLiteral("3. 传输固件(成功)") << false << true;
    QTest::newRow("failure") << cDev << false << QStringLiteral("3. 传输固件(失败)") << true << true;
    QTest::newRow("another module") << "192.168.0.8" << true << QStringLiteral("3. 传输固件") << false << false;
}

void TstFwUpLogic::transferResult()
{
    QFETCH(QString, peer);
    QFETCH(bool, success);
    QFETCH(QString, step2);
    QFETCH(bool, failed);
    QFETCH(bool, ended);
    auto svr = std::make_shared<TRecordingFwUpSvr>();
    auto run = TFwUpRun::Make(svr);
    // Shared with the hook: a change still queued when the test ends must not write into its frame.
    auto endings = std::make_shared<QList<bool>>();
    run->OnRunEnded = [endings](bool ok, int, const QString &) { *endings << ok; };
    run->ParamInit(Firmware(FDir, "VR01abc"), cMac, cDev, cSvr, -1);
    QVERIFY(run->Start());
    run->HandleTftpTransferComplete(success, {peer, 3000});
    QCOMPARE(run->StepCaption(2), step2);
    QCOMPARE(run->StepFailed(2), failed);
    QCOMPARE(run->GetbEnable(), !ended);
    QTRY_COMPARE(*endings, ended ? QList<bool>{success} : QList<bool>());
}

void TstFwUpLogic::countdownAndLimit()
{
    auto svr = std::make_shared<TRecordingFwUpSvr>();
    qint64 now = 1000000;   // the waits' clock, moved by hand
    auto run = TFwUpRun::Make(svr, TFwUpRun::cDefLimitSec, 3600 * 1000);   // ticks by hand
    run->SetClock([&now] { return now; });   // read only by Start and Tick, below
    auto shown = std::make_shared<QStringList>();   // outlives changes still queued at the end
    run->OnStepInfo = [shown](int i, const QString &c, bool) { if (i == 0) *shown << c; };
    run->ParamInit(Firmware(FDir, "VR01abc"), cMac, cDev, cSvr, -1);
    QVERIFY(run->Start());
    run->Tick();
    QCOMPARE(run->StepCaption(0), QStringLiteral("1. 进入升级状态(30s,请稍等)"));
    now += 999;
    run->Tick();
    QCOMPARE(run->StepCaption(0), QStringLiteral("1. 进入升级状态(30s,请稍等)"));
    now += 1;
    run->Tick();
    QCOMPARE(run->StepCaption(0), QStringLiteral("1. 进入升级状态(29s,请稍等)"));
    QTRY_VERIFY(shown->contains(QStringLiteral("1. 进入升级状态(29s,请稍等)")));
    // 30 whole seconds still show 0 s; the limit is passed at 31.
    now += 29000;
    run->Tick();
    QCOMPARE(run->StepCaption(0), QStringLiteral("1. 进入升级状态(0s,请稍等)"));
    QVERIFY(run->GetbEnable());

    // The first tick after 31 whole seconds fails the step and ends the run.
    auto quick = TFwUpRun::Make(svr, TFwUpRun::cDefLimitSec, 3600 * 1000);
    quick->SetClock([&now] { return now; });
    quick->ParamInit(Firmware(FDir, "VR01abc"), cMac, "192.168.0.9", cSvr, -1);
    QVERIFY(quick->Start());
    now += 31000;
    quick->Tick();
    QCOMPARE(quick->StepCaption(0), QStringLiteral("1. 进入升级状态(超过30s,失败)"));
    QVERIFY(quick->StepFailed(0));
    QVERIFY(!quick->GetbEnable());

    // After a BOOTP answer the second wait counts instead, from its own start.
    run->HandleBootpPkt(Request(QByteArray::fromHex("D8B04C000102"), "VR01"), From("0.0.0.0", 68));
    now += 5000;
    run->Tick();
    QCOMPARE(run->StepCaption(0), QStringLiteral("1. 进入升级状态(成功)"));
    QCOMPARE(run->StepCaption(1), QStringLiteral("2. 验证升级信息(25s,请稍等)"));
    QVERIFY(run->GetbEnable());
}

// Step changes reach every listener, the hook and receivers on other threads (through their
// event loops), in the order they were made.
void TstFwUpLogic::stepSignalsReachEveryListener()
{
    auto svr = std::make_shared<TRecordingFwUpSvr>();
    auto run = TFwUpRun::Make(svr);
    QSignalSpy steps(run.get(), &TFwUpRun::stepInfo);
    QSignalSpy ended(run.get(), &TFwUpRun::runEnded);
    QSignalSpy enabled(run.get(), &TFwUpRun::enableChanged);
    auto hooked = std::make_shared<QList<bool>>();
    run->OnRunEnded = [hooked](bool ok, int, const QString &) { *hooked << ok; };

    QThread worker;
    QObject onWorker;
    onWorker.moveToThread(&worker);
    worker.start();
    std::mutex mx;
    QStringList seenOnWorker;
    bool allOnWorker = true;
    connect(run.get(), &TFwUpRun::stepInfo, &onWorker, [&](int, const QString &AsCaption, bool) {
        std::lock_guard<std::mutex> g(mx);
        allOnWorker = allOnWorker && QThread::currentThread() == &worker;
        seenOnWorker << AsCaption;
    });

    run->ParamInit(Firmware(FDir, "VR01abc"), cMac, cDev, cSvr, -1);
    QVERIFY(run->Start());
    run->HandleTftpTransferComplete(false, {cDev, 3000});   // as the transfer thread would
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).at(0).toBool(), false);
    QCOMPARE(ended.at(0).at(1).toInt(), 2);
    QCOMPARE(*hooked, QList<bool>{false});
    QVERIFY(enabled.size() >= 2);   // on at the start, off at the end
    QCOMPARE(enabled.first().at(0).toBool(), true);
    QCOMPARE(enabled.last().at(0).toBool(), false);
    QStringList captions;
    for (const QList<QVariant> &args : steps)
        captions << args.at(1).toString();
    QCOMPARE(captions, (QStringList{"1. 进入升级状态", "2. 验证升级信息", "3. 传输固件", "3. 传输固件(失败)"}));
    QTRY_COMPARE(QStringList([&] { std::lock_guard<std::mutex> g(mx); return seenOnWorker; }()), captions);
    worker.quit();
    worker.wait();
    QVERIFY(allOnWorker);
}

QTEST_GUILESS_MAIN(TstFwUpLogic)
#include "tst_fwup_logic.moc"
