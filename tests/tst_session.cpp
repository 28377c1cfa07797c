// The session alone, without a widget, against three simulated modules in a test network: a
// read (echo first, the commands asked for in batches, more of them later, two devices at once),
// a save to the three modules with one result each (and a silent address that never answers),
// an import with a result for every line, and a transport switch asked for in the middle of a
// batch (refused, logged; once the batch is out it goes through and ends what still waited).
#include "RecordingLogPane.h"
#include "SimLauncher.h"
#include "TestNet.h"

#include "catalogue/uDmSql.h"
#include "model/uDevice.h"
#include "session/uSession.h"
#include "support/uIniOpt.h"
#include "trx/uUartTrx.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QStringList csModules{"198.18.1.2", "198.18.1.3", "198.18.1.4"};

// A session on the network transport in the workbench namespace, its log lines and traffic
// recorded.
struct TNetSession
{
    TRecordingLogPane Traffic;
    TDataModuleSql Dm;
    TIniOpt Opt;
    TSession Session;
    QStringList Log;

    explicit TNetSession(int AiBatch = 4, int AiDelayMs = 20)
    {
        Dm.SetDatabase(BuiltProgram(QStringLiteral("Cmdbase.db")));
        Opt.SetATMaxSendOrdersCount(AiBatch);
        Opt.SetATSendOrdersDelayMs(AiDelayMs);
        Opt.SetATMaxSendBufLen(40);
        Session.SetCatalogue(&Dm);
        Session.SetIniOpt(&Opt);
        Session.SetTrafficPane(&Traffic);
        QObject::connect(&Session, &TSession::logLine, [this](int, const QString &AsText) { Log << AsText; });
        Session.SwitchTransport(tpNetwork);
    }
    // Searches; the three modules by address (null when one did not answer).
    QList<TDevice *> Find()
    {
        QList<TDevice *> devs;
        if (!Session.Search(500))
            return devs;
        for (const QString &ip : csModules)
            if (TDevice *d = Session.FindDevice(ip))
                devs << d;
        return devs;
    }
    bool LogHas(const QString &AsText) const { return !Log.filter(AsText).isEmpty(); }
};

// A plan that reads exactly AWords.
TSession::TReadPlan Only(const QStringList &AWords)
{
    return [AWords](TDevice *ADev, QString *) {
        TOrders *orders = ADev->Orders();
        for (int i = 0; i < orders->Count(); ++i)
            if (auto *q = OrderAs<TQueryOrder>(orders->GetItem(i)))
                q->SetExpand(AWords.contains(q->sCmdWord()));
        return true;
    };
}

QString Queried(TDevice *ADev, const QString &AsWord)
{
    const TQueryOrder *q = ADev->Orders()->FindQueryCmd(AsWord);
    return q && q->OrderStatus() == osSuccess ? q->Params()->GetByIndex(piQueried) : QStringLiteral("<not read>");
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { FNet.reset(); }
    void readsInBatchesAndLater();
    void savesToThreeDevices();
    void importJudgesEveryLine();
    void switchDuringBatchRefused();

private:
    bool Wait(const std::function<bool()> &ADone, int AiMs = 5000);
    std::unique_ptr<TTestNet> FNet;
};

void TestSession::initTestCase()
{
    FNet = std::make_unique<TTestNet>();
    FNet->BuildStandard(1);
    VIREO_REQUIRE_TESTNET(*FNet);
    for (const QString &ip : csModules.mid(1))
        QVERIFY(FNet->AddAddress(FNet->Ns("mod"), "net1", ip + "/24"));
    QVERIFY2(StartSimulator(*FNet, FNet->Ns("mod"),
                            {"--ips", csModules.join(u','), "--catalogue", BuiltProgram("Cmdbase.db")}),
             qPrintable(SimulatorError()));
}

bool TestSession::Wait(const std::function<bool()> &ADone, int AiMs)
{
    QDeadlineTimer deadline(AiMs);
    while (!ADone() && !deadline.hasExpired())
        QTest::qWait(10);
    return ADone();
}

void TestSession::readsInBatchesAndLater()
{
    VIREO_ENTER_NS(scope, FNet->Ns("wb"));
    TNetSession s;
    const QList<TDevice *> devs = s.Find();
    QCOMPARE(devs.size(), 3);
    QSignalSpy judged(&s.Session, &TSession::queryJudged);
    // Two devices read at once: each read is a job of its own with its own end. The modules
    // start with echo off: without the echo switch first no reply could be matched.
    std::unique_ptr<TReadJob> a = s.Session.ReadDevice(devs[0], Only({"VER", "MID", "WEBPORT", "HEART", "UART"}), 3000);
    QVERIFY(a);
    // Its end is told once, never before the job is in the caller's hands.
    QSignalSpy aDone(a.get(), &TReadJob::finished);
    std::unique_ptr<TReadJob> b = s.Session.ReadDevice(devs[1], Only({"VER"}), 3000);
    QVERIFY(b);
    QVERIFY(a->EchoSent() && a->BatchSent());
    QVERIFY(Wait([&] { return a->IsFinished() && b->IsFinished(); }));
    QVERIFY(a->AllAnswered());
    QVERIFY(b->AllAnswered());
    QCOMPARE(s.Session.CurrentDev(), devs[1]);
    QCOMPARE(Queried(devs[0], "VER"), QStringLiteral("V2.1.7"));
    QVERIFY(Queried(devs[0], "MID") != QStringLiteral("<not read>"));
    QCOMPARE(Queried(devs[1], "VER"), QStringLiteral("V2.1.7"));
    // Commands not asked for wait for later: a category opened reads them one by one.
    QCOMPARE(Queried(devs[0], "CAN1BR"), QStringLiteral("<not read>"));
    QCOMPARE(judged.size(), 6);
    QCOMPARE(s.Session.ReadCommands(devs[0], {"CAN1BR", "NOSUCHWORD"}), 1);
    QVERIFY(Wait([&] { return Queried(devs[0], "CAN1BR") != QStringLiteral("<not read>"); }));
    QVERIFY(s.LogHas(QStringLiteral("查询成功-%1-[CAN1BR]").arg(devs[0]->DsMac())));
    // A second read of the same device starts over: the first job's orders are gone.
    std::unique_ptr<TReadJob> again = s.Session.ReadDevice(devs[0], Only({"VER"}), 3000);
    QVERIFY(Wait([&] { return again->IsFinished(); }));
    QVERIFY(again->AllAnswered());
    QCOMPARE(aDone.size(), 1);
}

void TestSession::savesToThreeDevices()
{
    VIREO_ENTER_NS(scope, FNet->Ns("wb"));
    TNetSession s;
    QList<TDevice *> devs = s.Find();
    QCOMPARE(devs.size(), 3);
    for (TDevice *d : devs)
        QVERIFY(s.Session.SendEchoOn(d));
    // An address where nothing answers, listed as if it had answered the search.
    TrSocketBinding silent =
            TrSocketBinding{TTestNet::cWbIp1, 48899, QStringLiteral("198.18.1.9"), 48899, devs[0]->BindIndex()};
    s.Session.Trx()->PerformParseSearch(QStringLiteral("198.18.1.9,0256C61201FF,GHOST,V1\r\n"), silent);
    TDevice *ghost = s.Session.FindDevice(QStringLiteral("198.18.1.9"));
    QVERIFY(ghost);
    s.Session.SetSaveReplyWaitMs(400);
    QSignalSpy failed(&s.Session, &TSession::saveFailed);
    std::unique_ptr<TSaveJob> job =
            s.Session.Save(QStringLiteral("MID"), QStringLiteral("SAVED-BY-SESSION"), devs + QList<TDevice *>{ghost});
    QVERIFY(job);
    QCOMPARE(s.Session.PendingSaveCount(), 4);
    QVERIFY(Wait([&] { return job->IsFinished(); }));
    QCOMPARE(s.Session.PendingSaveCount(), 0);
    QMap<QString, TeSaveResult> results;
    for (const TrSaveResult &r : job->Results())
        results.insert(r.sMac, r.Result);
    QCOMPARE(results.size(), 4);
    for (TDevice *d : devs) {
        QCOMPARE(results.value(d->DsMac()), srOk);
        QVERIFY(s.LogHas(QStringLiteral("设置成功-%1-[MID]").arg(d->DsMac())));
    }
    QCOMPARE(results.value(ghost->DsMac()), srNoReply);
    QCOMPARE(failed.size(), 1);
    QVERIFY(s.LogHas(QStringLiteral("设置失败-0256C61201FF-[MID]: 超时未收到回复")));
    // Read back: the three modules hold the new name.
    for (TDevice *d : devs) {
        std::unique_ptr<TReadJob> read = s.Session.ReadDevice(d, Only({"MID"}), 3000);
        QVERIFY(Wait([&] { return read->IsFinished(); }));
        QCOMPARE(Queried(d, "MID"), QStringLiteral("SAVED-BY-SESSION"));
    }
}

void TestSession::importJudgesEveryLine()
{
    VIREO_ENTER_NS(scope, FNet->Ns("wb"));
    TNetSession s;
    QList<TDevice *> devs = s.Find();
    QCOMPARE(devs.size(), 3);
    const QStringList lines{"AT+MID=IMPORTED", "", "AT+NOSUCH=1", "AT+VER", "AT+WEBPORT=8088"};
    TrImportOptions followed;
    followed.bFollow = true;
    followed.iWaitMs = 3000;
    QList<int> pauses;
    followed.Delay = [&](int AiMs) {
        pauses << AiMs;
        QTest::qWait(AiMs);
    };
    std::unique_ptr<TImportJob> job = s.Session.Import(lines, {devs[0], devs[2]}, followed);
    QVERIFY(job);
    QVERIFY(job->AllSent());
    // 40 characters a packet: the lines with their CR LF fill two packets, a pause between.
    QCOMPARE(job->PacketsSent(), 2);
    QCOMPARE(pauses, QList<int>{20});
    QVERIFY(Wait([&] { return job->IsFinished(); }));
    for (TDevice *d : {devs[0], devs[2]}) {
        QStringList statuses;
        for (const TrImportLine &l : job->Lines(d))
            statuses << QString::number(l.Status);
        QCOMPARE(statuses, (QStringList{QString::number(ilOk), QString::number(ilEmpty), QString::number(ilFailed),
                                        QString::number(ilSent), QString::number(ilOk)}));
        QCOMPARE(job->Lines(d).at(2).sReply, QStringLiteral("ERR=-1"));
    }
    QVERIFY(job->Lines(devs[1]).isEmpty());
    // Not followed: every line only sent (the window's import), nothing awaited.
    std::unique_ptr<TImportJob> plain = s.Session.Import({"AT+MID=PLAIN"}, {devs[1]});
    QVERIFY(plain->IsFinished());
    QCOMPARE(plain->Lines(devs[1]).at(0).Status, ilSent);
    QVERIFY(plain->Lines(devs[1]).at(0).Order == nullptr);
    // The modules took the lines.
    for (TDevice *d : {devs[0], devs[2]}) {
        std::unique_ptr<TReadJob> read = s.Session.ReadDevice(d, Only({"MID", "WEBPORT"}), 3000);
        QVERIFY(Wait([&] { return read->IsFinished(); }));
        QCOMPARE(Queried(d, "MID"), QStringLiteral("IMPORTED"));
        QCOMPARE(Queried(d, "WEBPORT"), QStringLiteral("8088"));
    }
}

void TestSession::switchDuringBatchRefused()
{
    VIREO_ENTER_NS(scope, FNet->Ns("wb"));
    // One command a packet, 60 ms between packets: a read of ten commands takes a while.
    TNetSession s(1, 60);
    QList<TDevice *> devs = s.Find();
    QCOMPARE(devs.size(), 3);
    QPointer<TTrx> network = s.Session.Trx();
    QSignalSpy changed(&s.Session, &TSession::transceiverChanged);
    bool refused = false;
    bool busyThen = false;
    QTimer::singleShot(150, &s.Session, [&] {
        busyThen = s.Session.IsBusy();
        refused = !s.Session.SwitchTransport(tpSerial);
    });
    const QStringList words{"VER", "MAC", "MID", "WEBPORT", "HEART", "UART", "CAN1BR", "CAN2BR", "NETIP", "DNS"};
    std::unique_ptr<TReadJob> job = s.Session.ReadDevice(devs[0], Only(words), 3000);
    QVERIFY(job && job->BatchSent());
    QVERIFY(busyThen);
    QVERIFY(refused);
    QCOMPARE(s.Session.Trx(), network.data());
    QCOMPARE(s.Session.Transport(), tpNetwork);
    QVERIFY(changed.isEmpty());
    QTRY_VERIFY(s.Traffic.View().Contains(QStringLiteral("切换通信方式被拒绝")));
    QVERIFY(Wait([&] { return job->IsFinished(); }));
    QVERIFY(job->AllAnswered());

    // A save still waiting when the switch goes through is told as failed: its answer can no
    // longer arrive.
    s.Session.SetSaveReplyWaitMs(5000);
    std::unique_ptr<TSaveJob> save = s.Session.Save(QStringLiteral("MID"), QStringLiteral("X"), {devs[1]});
    const QString mac = devs[1]->DsMac();
    QVERIFY(s.Session.SwitchTransport(tpSerial));
    QVERIFY(!network);
    QCOMPARE(changed.size(), 1);
    QVERIFY(dynamic_cast<TUartTrx *>(s.Session.Trx()));
    QVERIFY(save->IsFinished());
    QCOMPARE(save->Results().value(0).Result, srLost);
    QVERIFY(s.LogHas(QStringLiteral("设置失败-%1-[MID]: 未收到回复").arg(mac)));
    QCOMPARE(s.Session.Devices()->Count(), 1); // the one module behind the port
}

QTEST_MAIN(TestSession)
#include "tst_session.moc"
