#include "session/uReadJob.h"

TReadJob::TReadJob(TDevice *ADev, int AiWaitMs, QObject *AParent) : QObject(AParent), FDev(ADev), FiWaitMs(AiWaitMs)
{
    FWait.setSingleShot(true);
    connect(&FWait, &QTimer::timeout, this, [this] { Finish(FWaiting.isEmpty()); });
}

void TReadJob::Sent(bool AbEchoSent, bool AbBatchSent)
{
    FbSent = true;
    FbEchoSent = AbEchoSent;
    FbBatchSent = AbBatchSent;
    if (FbFinished)
        return;
    if (!AbBatchSent || FWaiting.isEmpty()) {
        // Every answer came while the batch went out (or it failed): the end is told once the
        // caller holds the job, so that a listener connected after ReadDevice returned hears it.
        Finish(AbBatchSent, Qt::QueuedConnection);
        return;
    }
    if (FiWaitMs > 0)
        FWait.start(FiWaitMs);
}

bool TReadJob::Judged(const TDevice *ADev, const TQueryOrder *AOrder)
{
    if (FbFinished || ADev != FDev || !FWaiting.remove(AOrder))
        return false;
    // Answers that come while the batch is still going out are counted; the end is told once
    // the batch is out.
    if (FbSent && FWaiting.isEmpty())
        Finish(true);
    return true;
}

void TReadJob::Abort()
{
    FWaiting.clear();
    if (!FbFinished)
        Finish(false);
}

void TReadJob::Finish(bool AbAllAnswered, Qt::ConnectionType AType)
{
    FWait.stop();
    FbFinished = true;
    FbAllAnswered = AbAllAnswered;
    if (AType == Qt::QueuedConnection)
        QMetaObject::invokeMethod(
                this, [this, AbAllAnswered] { Q_EMIT finished(AbAllAnswered); }, Qt::QueuedConnection);
    else
        Q_EMIT finished(AbAllAnswered);
}
