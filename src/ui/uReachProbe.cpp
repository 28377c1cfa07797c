#include "uReachProbe.h"

#include <QMetaObject>
#include <QPointer>

TReachProbe::TReachProbe(QObject *AParent) : QObject(AParent)
{
    FPool.setMaxThreadCount(ciMaxThreads);
    // Pooled threads keep the network namespace of the thread that started them: let idle ones
    // go soon, so that a later probe starts a thread where the window lives now.
    FPool.setExpiryTimeout(2000);
    FProbe = [](const QString &AsIp) { return PingHostOutcome(AsIp); };
    FQuiet.setSingleShot(true);
    FQuiet.setInterval(ciQuietMs);
    connect(&FQuiet, &QTimer::timeout, this, &TReachProbe::StartPending);
}

TReachProbe::~TReachProbe()
{
    FPool.clear();
    FPool.waitForDone();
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
    QPointer<TReachProbe> self(this);
    for (TPending &p : pending) {
        FPool.start([self, probe, p] {
            const TePingOutcome outcome = probe(p.sIp);
            // The prober waits for running probes before it goes, so self is still there; an
            // outcome posted to it is dropped with it if it goes before the outcome is handled.
            if (self)
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, p, outcome] {
                        if (self)
                            Q_EMIT self->probed(p.iGeneration, p.iRow, p.sIp, int(outcome));
                    },
                    Qt::QueuedConnection);
        });
    }
}

void TReachProbe::DropQueued()
{
    FQuiet.stop();
    FPending.clear();
    FPool.clear();
}

bool TReachProbe::WaitForDone(int AiMs)
{
    StartPending();
    return FPool.waitForDone(AiMs);
}
