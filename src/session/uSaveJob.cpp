#include "session/uSaveJob.h"

#include "model/uDevice.h"
#include "trx/uTRX.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

TSaveJob::TSaveJob(const QString &AsCmd, const QString &AsValues, int AiWaitMs, QObject *AParent)
    : QObject(AParent), FsCmd(AsCmd), FsValues(AsValues), FiWaitMs(AiWaitMs)
{
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TSaveJob::WaitOver);
}

void TSaveJob::Run(TTrx *ATrx, const QList<TDevice *> &ADevs, std::function<bool(TDevice *, TSaveOrder *)> AAlive)
{
    FAlive = std::move(AAlive);
    FbRunning = true;
    QPointer<TTrx> trx(ATrx);
    QPointer<TSaveJob> self(this);
    for (TDevice *dev : ADevs) {
        if (!trx)
            break;
        TSaveOrder *save = dev->Orders()->AddSave(FsCmd, FsValues);
        // Awaited from before the send: a serial send handles events, and the answer may
        // arrive inside it.
        FPending.push_back({dev, save, dev->DsMac(), QDeadlineTimer(FiWaitMs)});
        RestartTimer();
        const bool sent = trx->SendOrderToDev(dev, save);
        if (!self)
            return;
        if (sent)
            continue;
        const auto it = std::find_if(FPending.begin(), FPending.end(),
                                     [save](const TPending &APending) { return APending.Order == save; });
        if (it == FPending.end())
            continue;
        const TPending lost = *it;
        FPending.erase(it);
        RestartTimer();
        Report(lost, srNotSent, QString(), QCoreApplication::translate("uSaveJob", "发送失败"));
        if (!self)
            return;
    }
    FbRunning = false;
    FbRan = true;
    FinishIfDone();
}

bool TSaveJob::Judged(TDevice *ADev, TSaveOrder *AOrder)
{
    const auto it = std::find_if(FPending.begin(), FPending.end(), [&](const TPending &APending) {
        return APending.Order == AOrder && APending.Dev == ADev;
    });
    if (it == FPending.end())
        return false;
    const TPending done = *it;
    FPending.erase(it);
    RestartTimer();
    Report(done, AOrder->OrderStatus() == osSuccess ? srOk : srFailed, AOrder->sNewRcv(), QString());
    FinishIfDone();
    return true;
}

void TSaveJob::Fail(TeSaveResult AResult, const QString &AsWhy, const TDevice *ADev)
{
    std::vector<TPending> failed;
    std::vector<TPending> kept;
    for (TPending &p : FPending)
        (ADev && p.Dev != ADev ? kept : failed).push_back(std::move(p));
    FPending = std::move(kept);
    RestartTimer();
    // Only the texts are used: the devices and orders may be gone already.
    QPointer<TSaveJob> self(this);
    for (const TPending &p : failed) {
        Report(p, AResult, QString(), AsWhy);
        if (!self)
            return;
    }
    FinishIfDone();
}

void TSaveJob::WaitOver()
{
    std::vector<TPending> over;
    std::vector<TPending> kept;
    for (TPending &p : FPending)
        (p.Due.hasExpired() ? over : kept).push_back(std::move(p));
    FPending = std::move(kept);
    RestartTimer();
    QPointer<TSaveJob> self(this);
    for (const TPending &p : over) {
        // The order still exists (a search or a new read would have ended its wait already):
        // it failed. An answer that comes later is still judged.
        if (FAlive && FAlive(p.Dev, p.Order))
            p.Order->SetOrderStatus(osFailure);
        Report(p, srNoReply, QString(), QCoreApplication::translate("uSaveJob", "超时未收到回复"));
        if (!self)
            return;
    }
    FinishIfDone();
}

void TSaveJob::RestartTimer()
{
    if (FPending.empty()) {
        FTimer.stop();
        return;
    }
    qint64 next = FPending.front().Due.remainingTime();
    for (const TPending &p : FPending)
        next = std::min(next, p.Due.remainingTime());
    FTimer.start(int(std::clamp<qint64>(next, 0, std::max(FiWaitMs, 0))));
}

void TSaveJob::Report(const TPending &APending, TeSaveResult AResult, const QString &AsReply, const QString &AsWhy)
{
    TrSaveResult r;
    r.Dev = APending.Dev;
    r.Order = APending.Order;
    r.sMac = APending.sMac;
    r.sCmd = FsCmd;
    r.Result = AResult;
    r.sReply = AsReply;
    r.sWhy = AsWhy;
    FResults.append(r);
    Q_EMIT result(r);
}

void TSaveJob::FinishIfDone()
{
    if (FbRunning || !FbRan || !FPending.empty() || FbFinishTold)
        return;
    FbFinishTold = true;
    Q_EMIT finished();
}
