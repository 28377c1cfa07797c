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
}

TReachProbe::~TReachProbe()
{
    FPool.clear();
    FPool.waitForDone();
}

void TReachProbe::Start(quint64 AiGeneration, int AiRow, const QString &AsIp)
{
    TProbeFunc probe = FProbe;
    QPointer<TReachProbe> self(this);
    FPool.start([self, probe, AiGeneration, AiRow, AsIp] {
        const TePingOutcome outcome = probe(AsIp);
        // The prober waits for running probes before it goes, so self is still there; an
        // outcome posted to it is dropped with it if it goes before the outcome is handled.
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self, AiGeneration, AiRow, AsIp, outcome] {
                    if (self)
                        Q_EMIT self->probed(AiGeneration, AiRow, AsIp, int(outcome));
                },
                Qt::QueuedConnection);
    });
}

void TReachProbe::DropQueued()
{
    FPool.clear();
}

bool TReachProbe::WaitForDone(int AiMs)
{
    return FPool.waitForDone(AiMs);
}
