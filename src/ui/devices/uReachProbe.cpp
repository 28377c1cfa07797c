#include "devices/uReachProbe.h"

#include <QMetaObject>

TReachProbe::TReachProbe(QObject *AParent)
    : QObject(AParent), FShared(std::make_shared<TShared>()), FPool(std::make_unique<QThreadPool>())
{
    FShared->Owner = this;
    FPool->setMaxThreadCount(ciMaxThreads);
    // Pooled threads keep the network namespace of the thread that started them: let idle ones
    // go soon, so that a later probe starts a thread where the window lives now.
    FPool->setExpiryTimeout(2000);
    FProbe = [](const QString &AsIp) { return PingHostOutcome(AsIp); };
    FQuiet.setSingleShot(true);
    FQuiet.setInterval(ciQuietMs);
    connect(&FQuiet, &QTimer::timeout, this, &TReachProbe::StartPending);
}

TReachProbe::~TReachProbe()
{
    {
        // From here on no probe posts an outcome; one posted already goes with this object.
        QMutexLocker lock(&FShared->Mx);
        FShared->Owner = nullptr;
    }
    FPool->clear();
    // A probe that runs may wait a second for its answer: the pool is waited for and freed
    // on a thread of the application's pool, which the application waits for as it ends.
    QThreadPool *pool = FPool.release();
    pool->moveToThread(nullptr);
    QThreadPool::globalInstance()->start([pool] {
        pool->waitForDone();
        delete pool;
    });
}

void TReachProbe::Start(quint64 AiGeneration, int AiRow, const QString &AsIp)
{
    if (FPending.empty())
        FFirstPending.start();
    FPending.push_back({AiGeneration, AiRow, AsIp});
    if (FFirstPending.elapsed() >= ciMaxDeferMs)
        StartPending();
    else
        FQuiet.start(); // restarted by every device that arrives
}

void TReachProbe::StartPending()
{
    FQuiet.stop();
    std::vector<TPending> pending;
    pending.swap(FPending);
    TProbeFunc probe = FProbe;
    const std::shared_ptr<TShared> shared = FShared;
    for (TPending &p : pending) {
        FPool->start([shared, probe, p] {
            const TePingOutcome outcome = probe(p.sIp);
            QMutexLocker lock(&shared->Mx);
            TReachProbe *owner = shared->Owner;
            if (!owner)
                return; // the prober is gone: the outcome goes nowhere
            // Delivered on the prober's thread; dropped with the prober if it goes first.
            QMetaObject::invokeMethod(
                    owner, [owner, p, outcome] { Q_EMIT owner->probed(p.iGeneration, p.iRow, p.sIp, int(outcome)); },
                    Qt::QueuedConnection);
        });
    }
}

void TReachProbe::DropQueued()
{
    FQuiet.stop();
    FPending.clear();
    FPool->clear();
}

bool TReachProbe::WaitForDone(int AiMs)
{
    StartPending();
    return FPool->waitForDone(AiMs);
}
