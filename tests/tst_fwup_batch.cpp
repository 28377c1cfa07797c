// Batch upgrade: many modules with one firmware file, a few at a time, over the one shared
// upgrade server. First against a recording server, where the test plays the modules (what
// starts when, which module's requests reach which run, bytes, identity mismatch, cancel,
// retry, refusals before anything starts); then against the simulator in a test network
// (8 modules 4 at a time byte-exact with one wrong identity, a module that goes silent during
// its transfer, a cancel during transfers).
#include "fwup/uFwUpBatch.h"
#include "fwup/uFwUpRun.h"
#include "fwup/uFwUpSvr.h"

#include "RecordingFwUpSvr.h"
#include "TestNet.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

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

QString Mac(int AiModule) { return QStringLiteral("02560000AA%1").arg(AiModule, 2, 10, QLatin1Char('0')); }

TrFwUpTarget Target(int AiModule, const QString &AsIp)
{
    return TrFwUpTarget{Mac(AiModule), AsIp, QStringLiteral("198.18.1.1"), 0, QStringLiteral("M%1").arg(AiModule)};
}

// A boot request of a module in upgrade mode, from 0.0.0.0:68.
void Boot(TRecordingFwUpSvr &ASvr, const QString &AsMac, const QByteArray &AId = "VR01")
{
    TBootpPacket p = TBootpPacket::Zeroed();
    p.ucOp = 1;
    p.ucHType = 1;
    p.ucHLen = 6;
    std::memcpy(p.pucCHAddr, QByteArray::fromHex(AsMac.toLatin1()).constData(), 6);
    std::memcpy(p.pcSName, AId.constData(), 4);
    TrSocketBinding b;
    b.sIP = "198.18.1.1";
    b.iPort = 67;
    b.sPeerIP = "0.0.0.0";
    b.iPeerPort = 68;
    b.iIndex = 0;
    ASvr.NotifyBootpPkt(p, b);
}

// The module at AsIp asks for its firmware; the stream it is granted (null when refused).
std::unique_ptr<QIODevice> Fetch(TRecordingFwUpSvr &ASvr, const QString &AsIp)
{
    bool grant = false;
    std::unique_ptr<QIODevice> stream;
    ASvr.NotifyReadFile(TPeerInfo{AsIp, 2000}, grant, stream);
    return grant ? std::move(stream) : nullptr;
}

QList<TeFwUpRowState> States(const TFwUpBatch &ABatch)
{
    QList<TeFwUpRowState> out;
    for (int i = 0; i < ABatch.RowCount(); ++i)
        out << ABatch.Row(i).eState;
    return out;
}

// The most rows running at once, seen at every change.
struct TPeakWatch
{
    int iPeak = 0;
    QObject Ctx;
    void Attach(TFwUpBatch &ABatch)
    {
        QObject::connect(&ABatch, &TFwUpBatch::rowChanged, &Ctx,
                         [this, &ABatch](int) { iPeak = qMax(iPeak, ABatch.CountIn(rsRunning)); });
    }
};

} // namespace

class TstFwUpBatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedBeforeAnythingStarts();
    void runsAFewAtATime();
    void cancelStopsTransfers();
    void batchInTestNetwork();
    void moduleGoneDuringItsTransfer();
    void cancelInTestNetwork();
};

void TstFwUpBatch::refusedBeforeAnythingStarts()
{
    QTemporaryDir dir;
    auto svr = std::make_shared<TRecordingFwUpSvr>();
    TFwUpBatch batch(svr);
    const std::vector<TrFwUpTarget> one{Target(1, "198.18.1.2")};
    QVERIFY(!batch.Start(dir.filePath("missing.bin"), one));
    QVERIFY2(batch.LastError().contains("missing.bin") && batch.LastError().contains(QStringLiteral("无法读取")),
             qPrintable(batch.LastError()));
    QVERIFY(!batch.Start(WriteFirmware(dir, "short.bin", "VR", 0), one));
    QCOMPARE(batch.LastError(), QStringLiteral("固件文件不足4字节"));
    QVERIFY(!batch.Start(WriteFirmware(dir, "id-only.bin", "VR01", 0), one));
    QCOMPARE(batch.LastError(), QStringLiteral("固件文件只有4字节的标识, 没有可传输的固件"));
    const QString fw = WriteFirmware(dir, "fw.bin", "VR01", 1000);
    QVERIFY(!batch.Start(fw, {}));
    QVERIFY(!batch.Start(fw, {Target(1, "198.18.1.2"), TrFwUpTarget{"02-56-00", "198.18.1.3", "198.18.1.1", 0, ""}}));
    QVERIFY(batch.LastError().contains(QStringLiteral("设备MAC无效")));
    QVERIFY(!batch.Start(fw, {TrFwUpTarget{Mac(1), "198.18.1.300", "198.18.1.1", 0, ""}}));
    svr->bStartOk = false;
    QVERIFY(!batch.Start(fw, one));
    QVERIFY(batch.LastError().contains(QStringLiteral("升级服务无法启动")));
    // Nothing reached a module, and nothing stays registered.
    QVERIFY(svr->UpMode.isEmpty());
    QVERIFY(svr->Observers.empty());
    QVERIFY(!batch.IsRunning());
    QCOMPARE(batch.RowCount(), 0);
}

void TstFwUpBatch::runsAFewAtATime()
{
    QTemporaryDir dir;
    const QString fw = WriteFirmware(dir, "fw.bin", "VR01", 5000);
    auto svr = std::make_shared<TRecordingFwUpSvr>();
    TFwUpBatch batch(svr);
    QSignalSpy finished(&batch, &TFwUpBatch::finished);
    TPeakWatch peak;
    peak.Attach(batch);
    // Modules 1 and 2 share an address: never at the same time.
    const std::vector<TrFwUpTarget> targets{Target(1, "198.18.1.2"), Target(2, "198.18.1.2"), Target(3, "198.18.1.3"),
                                            Target(4, "198.18.1.4"), Target(5, "198.18.1.5"), Target(6, "198.18.1.6")};
    QVERIFY2(batch.Start(fw, targets), qPrintable(batch.LastError()));
    QCOMPARE(batch.RowCount(), 6);
    QCOMPARE(svr->UpMode, (QStringList{Mac(1) + " 198.18.1.2 0", Mac(3) + " 198.18.1.3 0", Mac(4) + " 198.18.1.4 0",
                                       Mac(5) + " 198.18.1.5 0"}));
    QCOMPARE(States(batch), (QList<TeFwUpRowState>{rsRunning, rsQueued, rsRunning, rsRunning, rsRunning, rsQueued}));
    QCOMPARE(batch.Row(0).uiTotalBytes, quint64(5000));

    // A request from a module no run is for reaches none of them (no "MAC不匹配" anywhere).
    Boot(*svr, "0256000000EE");
    QCOMPARE(svr->Answers.size(), 0);
    // Module 3: answered, it fetches its image and is done; module 2 may not start yet (its
    // address is module 1's), so module 6 takes the free place.
    Boot(*svr, Mac(3));
    QCOMPARE(svr->Answers.size(), 1);
    std::unique_ptr<QIODevice> image = Fetch(*svr, "198.18.1.3");
    QVERIFY(image);
    QCOMPARE(image->readAll().size(), 5000);
    QTRY_COMPARE(batch.Row(2).uiBytes, quint64(5000));   // counted as the transfer takes it
    QTRY_VERIFY(batch.Row(2).sStep.startsWith(QStringLiteral("3. 传输固件(")));
    svr->NotifyTftpTransferComplete(true, TPeerInfo{"198.18.1.3", 2000});
    QTRY_COMPARE(batch.Row(2).eState, rsSucceeded);
    QCOMPARE(batch.Row(2).sResult, QStringLiteral("成功"));
    QCOMPARE(batch.Row(2).iAttempts, 1);
    QCOMPARE(svr->UpMode.size(), 5);
    QCOMPARE(svr->UpMode.last(), Mac(6) + " 198.18.1.6 0");
    for (const QString &m : {Mac(1), Mac(4), Mac(5), Mac(6)})
        for (int i = 0; i < batch.RowCount(); ++i)
            if (batch.Row(i).Target.sMac == m)
                QVERIFY2(!batch.Row(i).sStep.contains(QStringLiteral("MAC不匹配")), qPrintable(m));

    // Module 4 reports another firmware: it alone fails; then module 1 finishes and 2 starts.
    Boot(*svr, Mac(4), "XXXX");
    QTRY_COMPARE(batch.Row(3).eState, rsFailed);
    QCOMPARE(batch.Row(3).sResult, QStringLiteral("2. 验证升级信息(标识不匹配)"));
    QCOMPARE(batch.Row(3).iStep, 1);
    Boot(*svr, Mac(1));
    QVERIFY(Fetch(*svr, "198.18.1.2"));
    svr->NotifyTftpTransferComplete(true, TPeerInfo{"198.18.1.2", 2000});
    QTRY_COMPARE(batch.Row(0).eState, rsSucceeded);
    QTRY_COMPARE(batch.Row(1).eState, rsRunning);
    QCOMPARE(svr->UpMode.last(), Mac(2) + " 198.18.1.2 0");
    QCOMPARE(peak.iPeak, 4);

    // The rest fail their transfers; the batch ends.
    for (const char *ip : {"198.18.1.2", "198.18.1.5", "198.18.1.6"}) {
        svr->NotifyTftpTransferComplete(false, TPeerInfo{ip, 2000});
    }
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(States(batch), (QList<TeFwUpRowState>{rsSucceeded, rsFailed, rsSucceeded, rsFailed, rsFailed, rsFailed}));
    QVERIFY(svr->Observers.empty());   // the batch let go of the server
    // Module 5 never got far: it failed at its transfer's result (it never asked for the file,
    // but a result for its address ends it as the upgrade window's run would).
    QCOMPARE(batch.Row(4).sResult, QStringLiteral("3. 传输固件(失败)"));

    // Retry: the failed ones run again, the others are left alone.
    QCOMPARE(batch.RetryFailed(), 4);
    QVERIFY(batch.IsRunning());
    QCOMPARE(States(batch), (QList<TeFwUpRowState>{rsSucceeded, rsRunning, rsSucceeded, rsRunning, rsRunning, rsRunning}));
    QCOMPARE(batch.Row(3).iAttempts, 2);
    QCOMPARE(svr->UpMode.size(), 10);
    QVERIFY(!batch.Retry(0));   // a module that succeeded is not upgraded again
    batch.Cancel();
    QCOMPARE(finished.size(), 2);
}

void TstFwUpBatch::cancelStopsTransfers()
{
    QTemporaryDir dir;
    const QString fw = WriteFirmware(dir, "fw.bin", "VR01", 100000);
    auto svr = std::make_shared<TRecordingFwUpSvr>();
    TFwUpBatch batch(svr);
    batch.SetParallel(1);
    QSignalSpy finished(&batch, &TFwUpBatch::finished);
    QVERIFY(batch.Start(fw, {Target(1, "198.18.1.2"), Target(2, "198.18.1.3")}));
    QCOMPARE(svr->UpMode.size(), 1);
    Boot(*svr, Mac(1));
    std::unique_ptr<QIODevice> image = Fetch(*svr, "198.18.1.2");
    QVERIFY(image);
    char block[512];
    QCOMPARE(image->read(block, sizeof block), qint64(512));
    batch.Cancel();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(States(batch), (QList<TeFwUpRowState>{rsCancelled, rsCancelled}));
    QCOMPARE(batch.Row(0).sResult, QStringLiteral("已取消"));
    // The transfer under way fails at its next block: its module gets a TFTP error.
    QCOMPARE(image->read(block, sizeof block), qint64(-1));
    QVERIFY(svr->Observers.empty());
    QCOMPARE(svr->UpMode.size(), 1);   // the queued module was never touched
}

namespace {

// Eight modules (or fewer) in "mod" at 198.18.1.2 onwards, the upgrade server in "wb".
class TBatchNet
{
public:
    TTestNet Net;
    QProcess *Sim = nullptr;
    QByteArray Out;

    bool Build(int AiModules, const QStringList &AArgs)
    {
        if (!Net.BuildStandard(1) || !Net.AddAddresses(Net.Ns("mod"), "net1", "198.18.1.3", AiModules - 1))
            return false;
        Sim = Net.Start(Net.Ns("mod"), QStringLiteral(VIREO_BIN_DIR "/vireo-sim"),
                        QStringList{"--no-udp", "--upgrade", "--bootp-retry", "300", "--ip", "198.18.1.2", "--modules",
                                    QString::number(AiModules), "--mac", Mac(1)} + AArgs);
        return Sim && WaitFor("vireo-sim ready");
    }
    bool WaitFor(const QByteArray &AText, int AiMs = 15000)
    {
        QElapsedTimer t;
        t.start();
        while (!Out.contains(AText) && t.elapsed() < AiMs) {
            Sim->waitForReadyRead(20);
            Out += Sim->readAllStandardOutput();
            QCoreApplication::processEvents();
        }
        return Out.contains(AText);
    }
    std::vector<TrFwUpTarget> Targets(int AiModules) const
    {
        std::vector<TrFwUpTarget> out;
        for (int i = 1; i <= AiModules; ++i)
            out.push_back(Target(i, QStringLiteral("198.18.1.%1").arg(i + 1)));
        return out;
    }
};

} // namespace

void TstFwUpBatch::batchInTestNetwork()
{
    TBatchNet bn;
    const QString wrong = Mac(5);
    const bool built = bn.Build(8, {"--upgrade-fault-of", wrong + "=wrong-id", "--tftp-option", "blksize=1428"});
    VIREO_REQUIRE_TESTNET(bn.Net);
    QVERIFY2(built, qPrintable(bn.Net.Error() + bn.Out));
    QTemporaryDir dir;
    const QString fw = WriteFirmware(dir, "fw.bin", "VR01", 300000);

    VIREO_ENTER_NS(scope, bn.Net.Ns("wb"));
    auto svr = std::make_shared<TFwUpSvr>();
    TFwUpBatch batch(svr);
    QCOMPARE(batch.Parallel(), 4);
    TPeakWatch peak;
    peak.Attach(batch);
    QSignalSpy finished(&batch, &TFwUpBatch::finished);
    int mostTransfers = 0;
    QObject::connect(&batch, &TFwUpBatch::rowChanged, &batch,
                     [&] { mostTransfers = qMax(mostTransfers, svr->Tftp().RunningTransfers()); });
    QVERIFY2(batch.Start(fw, bn.Targets(8)), qPrintable(batch.LastError()));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QCOMPARE(peak.iPeak, 4);
    QVERIFY(mostTransfers <= 4);
    bn.WaitFor("upgrade-ok " + Mac(8).toLatin1(), 3000);
    for (int i = 0; i < 8; ++i) {
        const TrFwUpRow r = batch.Row(i);
        if (r.Target.sMac == wrong) {
            QCOMPARE(r.eState, rsFailed);
            QCOMPARE(r.sResult, QStringLiteral("2. 验证升级信息(标识不匹配)"));
            QVERIFY(!bn.Out.contains("upgrade-ok " + wrong.toLatin1()));
            continue;
        }
        QVERIFY2(r.eState == rsSucceeded, qPrintable(r.Target.sMac + ": " + r.sResult));
        QCOMPARE(r.uiBytes, quint64(300000));
        QVERIFY(r.iElapsedMs > 0);
        QVERIFY(bn.WaitFor(QStringLiteral("upgrade-ok %1 300000 ").arg(r.Target.sMac).toLatin1() + Sha256From4(fw)));
    }
    QCOMPARE(batch.CountIn(rsSucceeded), 7);
    QVERIFY(!svr->GetbServerActive());   // the last observer gone, the server stopped
}

void TstFwUpBatch::moduleGoneDuringItsTransfer()
{
    TBatchNet bn;
    const QString gone = Mac(2);
    const bool built = bn.Build(3, {"--upgrade-fault-of", gone + "=stop-mid"});
    VIREO_REQUIRE_TESTNET(bn.Net);
    QVERIFY2(built, qPrintable(bn.Net.Error() + bn.Out));
    QTemporaryDir dir;
    const QString fw = WriteFirmware(dir, "fw.bin", "VR01", 200000);

    VIREO_ENTER_NS(scope, bn.Net.Ns("wb"));
    auto svr = std::make_shared<TFwUpSvr>();
    // The transfer gives a silent module up sooner than the default 15 s.
    svr->Tftp().Timing.iMaxRetries = 2;
    svr->Tftp().Timing.iMinGiveUpMs = 1000;
    TFwUpBatch batch(svr);
    QSignalSpy finished(&batch, &TFwUpBatch::finished);
    QVERIFY(batch.Start(fw, bn.Targets(3)));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QCOMPARE(States(batch), (QList<TeFwUpRowState>{rsSucceeded, rsFailed, rsSucceeded}));
    QCOMPARE(batch.Row(1).sResult, QStringLiteral("3. 传输固件(失败)"));
    QVERIFY(batch.Row(1).uiBytes > 0 && batch.Row(1).uiBytes < 200000);
    for (int i : {0, 2})
        QVERIFY(bn.WaitFor(QStringLiteral("upgrade-ok %1 200000 ").arg(Mac(i + 1)).toLatin1() + Sha256From4(fw)));
}

void TstFwUpBatch::cancelInTestNetwork()
{
    TBatchNet bn;
    const bool built = bn.Build(2, {"--tftp-option", "blksize=512"});
    VIREO_REQUIRE_TESTNET(bn.Net);
    QVERIFY2(built, qPrintable(bn.Net.Error() + bn.Out));
    QTemporaryDir dir;
    const QString fw = WriteFirmware(dir, "fw.bin", "VR01", 8 * 1024 * 1024);

    VIREO_ENTER_NS(scope, bn.Net.Ns("wb"));
    auto svr = std::make_shared<TFwUpSvr>();
    TFwUpBatch batch(svr);
    QVERIFY(batch.Start(fw, bn.Targets(2)));
    QTRY_VERIFY_WITH_TIMEOUT(batch.Row(0).uiBytes > 0 && batch.Row(1).uiBytes > 0, 20000);
    batch.Cancel();
    QCOMPARE(States(batch), (QList<TeFwUpRowState>{rsCancelled, rsCancelled}));
    // Both modules hear that their transfers ended, and the server is down.
    QVERIFY2(bn.WaitFor("upgrade-failed " + Mac(1).toLatin1()), bn.Out.constData());
    QVERIFY2(bn.WaitFor("upgrade-failed " + Mac(2).toLatin1()), bn.Out.constData());
    QVERIFY(!bn.Out.contains("upgrade-ok"));
    QVERIFY(!svr->GetbServerActive());
    QTRY_COMPARE(svr->Tftp().RunningTransfers(), 0);
}

QTEST_GUILESS_MAIN(TstFwUpBatch)
#include "tst_fwup_batch.moc"
