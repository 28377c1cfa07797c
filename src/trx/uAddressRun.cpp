#include "uAddressRun.h"

#include "model/uDevice.h"
#include "model/uOrder.h"
#include "support/uPublic.h"
#include "trx/uUdpSvr.h"
#include "trx/uUdpTrx.h"

#include <QRegularExpression>

namespace {

// A search or command unanswered is sent again: soon at first (a module back from its restart
// answers the first search that finds it up), then every ciResendMs.
const int ciFirstResendMs = 40;
const int ciResendMs = 300;
const int ciProbeRounds = 8;

} // namespace

TAddressRun::TAddressRun(TUdpTrx *ATrx, const TrAddressCommand &ACmd, QObject *AParent)
    : QObject(AParent), FTrx(ATrx), FCmd(ACmd)
{
    qRegisterMetaType<TrAddrPlan>();
    FTick.setInterval(20);
    connect(&FTick, &QTimer::timeout, this, &TAddressRun::Check);
    if (ATrx) {
        connect(ATrx, &TUdpTrx::newDevice, this, &TAddressRun::OnNewDevice);
        connect(ATrx, &TUdpTrx::textReceived, this, &TAddressRun::OnText);
    }
}

TAddressRun::~TAddressRun() = default;

void TAddressRun::OnNewDevice(TDevice *ADev)
{
    Add(TrHeard{ADev->BindPeerIP(), ADev->DsMac(), ADev->DsName(), ADev->BindPeerPort(), ADev->BindIndex()});
}

void TAddressRun::OnText(TDevice *ADev, const QString &AsText)
{
    // A search answer on a path already listed (a second module at a shared address) arrives
    // as text: "IP,MAC,NAME,VERSION".
    const QStringList f = AsText.trimmed().split(u',');
    if (f.size() == 4 && IsMac(f.at(1), QString())) {
        Add(TrHeard{ADev->BindPeerIP(), f.at(1).toUpper(), f.at(2), ADev->BindPeerPort(), ADev->BindIndex()});
        return;
    }
    if (FeOp == opNone)
        return;
    QString &replies = FReplies[ADev->BindPeerIP()];
    if (replies.size() < 64 * 1024)   // a chatty peer cannot grow it without bound
        replies += AsText;
    if (!FbCheckQueued) {
        FbCheckQueued = true;
        QTimer::singleShot(0, this, &TAddressRun::Check);
    }
}

void TAddressRun::Add(TrHeard AHeard)
{
    if (FeOp == opNone)
        return;
    if (FHeard.size() >= 100000)   // bounded whatever the LAN sends
        FHeard.erase(FHeard.begin(), FHeard.begin() + 50000);
    AHeard.sMac = AHeard.sMac.toUpper();
    AHeard.iSeq = ++FiSeq;
    FHeard.push_back(AHeard);
    if (!FbCheckQueued) {
        FbCheckQueued = true;
        QTimer::singleShot(0, this, &TAddressRun::Check);
    }
}

std::vector<TAddressRun::TrHeard> TAddressRun::From(const QString &AsIp, qint64 AiAfter) const
{
    std::vector<TrHeard> out;
    for (auto it = FHeard.rbegin(); it != FHeard.rend() && it->iSeq > AiAfter; ++it)
        if (it->sIp == AsIp)
            out.insert(out.begin(), *it);
    return out;
}

QStringList TAddressRun::ReplyLines(const QString &AsIp) const
{
    return FReplies.value(AsIp).split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
}

bool TAddressRun::ReplyComplete(const QString &AsIp) const
{
    int ok = 0;
    for (const QString &l : ReplyLines(AsIp)) {
        if (l.startsWith(QLatin1String("+OK")))
            ++ok;
        else if (!l.startsWith(QLatin1String("AT+")))
            return true;   // an error line ends it at once
    }
    return ok >= 1;
}

void TAddressRun::Await(std::function<bool()> APred, int AiMs, std::function<void()> AResend,
                        std::function<void(bool)> ADone)
{
    FWaitPred = std::move(APred);
    FWaitResend = std::move(AResend);
    FWaitDone = std::move(ADone);
    FiWaitMs = qMax(0, AiMs);
    FWaitClock.start();
    FiResendStep = ciFirstResendMs;
    FiNextResend = FiResendStep;
    if (FWaitResend)
        FWaitResend();
    FTick.start();
    Check();
}

void TAddressRun::Check()
{
    FbCheckQueued = false;
    if (!FWaitDone)
        return;
    const bool held = FWaitPred && FWaitPred();
    const qint64 elapsed = FWaitClock.elapsed();
    if (!held && elapsed < FiWaitMs) {
        if (FWaitResend && elapsed >= FiNextResend) {
            FiResendStep = qMin<qint64>(FiResendStep * 2, ciResendMs);
            FiNextResend = elapsed + FiResendStep;
            FWaitResend();
        }
        return;
    }
    FTick.stop();
    auto done = std::move(FWaitDone);
    FWaitDone = nullptr;
    FWaitPred = nullptr;
    FWaitResend = nullptr;
    done(held);
}

void TAddressRun::SearchTo(const QString &AsIp, int AiBinding)
{
    if (FTrx)
        FTrx->UdpSvr()->SendStrTo(AsIp, FTrx->iSearchPort(), TSearchOrder::EncodeToSend(FTrx->sSearchWord()), AiBinding);
}

void TAddressRun::Exchange(const TrAddrRunModule &AAt, const QString &AsText, std::function<void(QStringList)> ADone)
{
    FReplies.remove(AAt.sIp);
    if (!FTrx || !FTrx->UdpSvr()->SendStrTo(AAt.sIp, AAt.iPort, AsText, AAt.iBinding)) {
        QTimer::singleShot(0, this, [this, ADone] {
            if (FeOp != opNone)
                ADone({});
        });
        return;
    }
    const QString ip = AAt.sIp;
    Await([this, ip] { return ReplyComplete(ip); }, FiReplyMs, nullptr, [this, ip, ADone](bool) {
        ADone(ReplyLines(ip).filter(QRegularExpression(QStringLiteral("^(?!AT\\+)"))));
    });
}

bool TAddressRun::Discover(const QStringList &AIps, int AiMs)
{
    if (IsBusy() || !FTrx)
        return false;
    FeOp = opDiscover;
    FModules.clear();
    const qint64 since = FiSeq;
    QStringList ips = AIps;
    ips.removeDuplicates();
    // A broadcast: modules sharing one address each answer it, where a unicast reaches only
    // the one the network delivers to.
    FTrx->UdpSvr()->SearchDev(TSearchOrder::EncodeToSend(FTrx->sSearchWord()), FTrx->iSearchPort());
    Await(nullptr, AiMs, nullptr, [this, since, ips](bool) {
        QSet<QString> macs;
        for (const TrHeard &h : FHeard)
            if (h.iSeq > since && ips.contains(h.sIp) && !macs.contains(h.sMac)) {
                macs.insert(h.sMac);
                FModules.push_back(TrAddrRunModule{h.sMac, h.sName, h.sIp, h.iPort, h.iBinding});
            }
        FeOp = opNone;
        Q_EMIT discovered();
    });
    return true;
}

bool TAddressRun::ReadCurrent(const TrAddrRunModule &AModule)
{
    if (IsBusy() || !FTrx || !FCmd.Found())
        return false;
    FeOp = opRead;
    Exchange(AModule, TQueryOrder::EncodeToSend(FCmd.sCmdWord), [this](const QStringList &AReply) {
        const QString line = AReply.value(0);
        QStringList values;
        if (line.startsWith(QLatin1String("+OK=")))
            values = line.mid(4).split(u',');
        if (values.size() != FCmd.iParamCount)
            values.clear();
        FeOp = opNone;
        Q_EMIT currentRead(values, line);
    });
    return true;
}

bool TAddressRun::Probe(const TrAddrPlanInput &AInput, const std::vector<TrAddrRunModule> &AModules)
{
    if (IsBusy() || !FTrx)
        return false;
    FeOp = opProbe;
    FProbeInput = AInput;
    FByMac.clear();
    FHeldByPlan.clear();
    for (const TrAddrRunModule &m : AModules)
        FByMac.insert(m.sMac.toUpper(), m);
    for (const TrAddrModule &m : AInput.Modules)
        FHeldByPlan.insert(m.sCurrentIp);
    FProbed.clear();
    ProbeRound(0);
    return true;
}

void TAddressRun::ProbeRound(int AiRound)
{
    FPlan = MakeAddressPlan(FProbeInput);
    FAsked.clear();
    if (FPlan.Ok() && AiRound < ciProbeRounds) {
        FiProbeSince = FiSeq;
        for (const TrAddrPlanRow &row : FPlan.Rows)
            if (!FHeldByPlan.contains(row.sNewIp) && !FProbed.contains(row.sNewIp)) {
                FProbed.insert(row.sNewIp);
                FAsked << row.sNewIp;
                SearchTo(row.sNewIp, FByMac.value(row.sMac.toUpper()).iBinding);
            }
    }
    if (FAsked.isEmpty()) {
        FeOp = opNone;
        Q_EMIT planned(FPlan);
        return;
    }
    Await(nullptr, FiProbeWaitMs, nullptr, [this, AiRound](bool) {
        bool more = false;
        for (const QString &ip : FAsked)
            if (!From(ip, FiProbeSince).empty()) {
                FProbeInput.Taken << ip;
                more = true;
            }
        if (more) {
            ProbeRound(AiRound + 1);
            return;
        }
        FeOp = opNone;
        Q_EMIT planned(FPlan);
    });
}

bool TAddressRun::Start(const TrAddrPlan &APlan, const std::vector<TrAddrRunModule> &AModules,
                        const QStringList &ACurrent)
{
    if (IsBusy() || !FTrx || !APlan.Ok() || !FCmd.Found())
        return false;
    FPlan = APlan;
    FByMac.clear();
    for (const TrAddrRunModule &m : AModules)
        FByMac.insert(m.sMac.toUpper(), m);
    for (const TrAddrPlanRow &row : FPlan.Rows)
        if (!FByMac.contains(row.sMac.toUpper()))
            return false;
    FCurrent = ACurrent;
    FResults.clear();
    for (const TrAddrPlanRow &row : FPlan.Rows) {
        TrAddrRunResult r;
        r.sMac = row.sMac;
        r.sName = row.sName;
        r.sOldIp = row.sCurrentIp;
        r.sNewIp = row.sNewIp;
        FResults.push_back(r);
    }
    FbStop = false;
    FeOp = opRun;
    QTimer::singleShot(0, this, &TAddressRun::NextModule);
    return true;
}

void TAddressRun::NextModule()
{
    if (FeOp != opRun)
        return;
    // Every row before the first pending one is done.
    int next = -1;
    for (int i = 0; i < int(FResults.size()) && next < 0; ++i)
        if (FResults[size_t(i)].eState == arPending)
            next = i;
    if (next < 0 || FbStop || !FTrx) {
        Finish();
        return;
    }
    const TrAddrRunModule at = FByMac.value(FPlan.Rows[size_t(next)].sMac.toUpper());
    // Who answers there now: the row addressed is that module's.
    auto row = std::make_shared<int>(next);
    auto who = std::make_shared<QString>();
    const qint64 since = FiSeq;
    Await(
        [this, at, since, row, who] {
            for (const TrHeard &h : From(at.sIp, since)) {
                *who = h.sMac;
                for (int k = 0; k < int(FResults.size()); ++k)
                    if (FResults[size_t(k)].eState == arPending && FResults[size_t(k)].sOldIp == at.sIp
                        && FResults[size_t(k)].sMac.compare(h.sMac, Qt::CaseInsensitive) == 0) {
                        *row = k;
                        return true;
                    }
            }
            return false;
        },
        qMax(FiReplyMs, 300), [this, at] { SearchTo(at.sIp, at.iBinding); },
        [this, row, who](bool) {
            const int r = *row;
            TrAddrRunResult &res = FResults[size_t(r)];
            FModuleClock.start();
            Q_EMIT moduleStarted(r);
            if (who->isEmpty()) {
                Report(r, arFailed, afNoAnswer);
                return;
            }
            if (who->compare(res.sMac, Qt::CaseInsensitive) != 0) {
                Report(r, arFailed, afOtherAnswers, *who);
                return;
            }
            const TrAddrRunModule path = FByMac.value(res.sMac.toUpper());
            const QStringList values = FCmd.SaveValues(FCurrent, res.sNewIp, FPlan.sMask, FPlan.sGateway);
            Exchange(path, FCmd.SaveText(values), [this, r, path](const QStringList &ASaved) {
                if (ASaved.isEmpty() || !ASaved.first().startsWith(QLatin1String("+OK"))) {
                    Report(r, arFailed, ASaved.isEmpty() ? afNoSaveReply : afSaveRefused, QString(), ASaved.value(0));
                    return;
                }
                auto verify = [this, r, path] {
                    const QString mac = FResults[size_t(r)].sMac;
                    const QString newIp = FResults[size_t(r)].sNewIp;
                    const qint64 since = FiSeq;
                    Await(
                        [this, mac, newIp, since] {
                            for (const TrHeard &h : From(newIp, since))
                                if (h.sMac.compare(mac, Qt::CaseInsensitive) == 0)
                                    return true;
                            return false;
                        },
                        FiVerifyMs, [this, newIp, path] { SearchTo(newIp, path.iBinding); },
                        [this, r](bool AbThere) { Report(r, AbThere ? arOk : arFailed, AbThere ? afNone : afNotAtNewIp); });
                };
                if (FCmd.RestartText().isEmpty()) {
                    verify();
                    return;
                }
                Exchange(path, FCmd.RestartText(), [this, r, verify](const QStringList &ARestarted) {
                    if (ARestarted.isEmpty() || !ARestarted.first().startsWith(QLatin1String("+OK"))) {
                        Report(r, arFailed, afRestartFailed, QString(), ARestarted.value(0));
                        return;
                    }
                    verify();
                });
            });
        });
}

void TAddressRun::Report(int AiRow, TeAddrRunState AeState, TeAddrRunReason AeReason, const QString &AsWho,
                         const QString &AsReply)
{
    if (FeOp != opRun)
        return;   // cancelled meanwhile
    TrAddrRunResult &res = FResults[size_t(AiRow)];
    res.eState = AeState;
    res.eReason = AeReason;
    res.sWho = AsWho;
    res.sReply = AsReply;
    res.iVerifyMs = FiVerifyMs;
    res.dSeconds = FModuleClock.elapsed() / 1000.0;
    if (AeState == arFailed && FbStopOnFailure)
        FbStop = true;
    Q_EMIT moduleDone(AiRow);
    QTimer::singleShot(0, this, &TAddressRun::NextModule);
}

void TAddressRun::Finish()
{
    for (TrAddrRunResult &r : FResults)
        if (r.eState == arPending)
            r.eState = arNotAttempted;
    FeOp = opNone;
    Q_EMIT finished(Failed());
}

int TAddressRun::Failed() const
{
    int n = 0;
    for (const TrAddrRunResult &r : FResults)
        n += r.eState != arOk;
    return n;
}

void TAddressRun::Cancel()
{
    if (FeOp == opNone)
        return;
    FTick.stop();
    FWaitDone = nullptr;
    FWaitPred = nullptr;
    FWaitResend = nullptr;
    if (FeOp == opRun) {
        Finish();
        return;
    }
    FeOp = opNone;
}
