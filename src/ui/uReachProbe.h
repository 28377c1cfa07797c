// Reachability probes of newly found devices on a small pool of worker threads. A search that
// finds a thousand modules queues a thousand probes, never a thousand threads. Outcomes come back
// on the thread that owns the prober, through its event loop; the prober forgets queued probes
// when the list is emptied, and its user drops outcomes of rows that are gone.
#pragma once

#include "support/uPingHost.h"

#include <QObject>
#include <QThreadPool>

#include <functional>

class TReachProbe : public QObject
{
    Q_OBJECT
public:
    using TProbeFunc = std::function<TePingOutcome(const QString &AsIp)>;
    static constexpr int ciMaxThreads = 16;

    explicit TReachProbe(QObject *AParent = nullptr);
    // Waits for the probes that are running (at most about a second); queued ones are dropped.
    ~TReachProbe() override;

    // The probe itself; PingHostOutcome unless a test replaces it.
    void SetProbeFunc(TProbeFunc AFunc) { FProbe = std::move(AFunc); }

    // Queues a probe of AsIp; the outcome arrives as probed(AiGeneration, AiRow, AsIp, outcome).
    void Start(quint64 AiGeneration, int AiRow, const QString &AsIp);
    // Drops every probe not yet started.
    void DropQueued();
    // Waits until every started probe has reported (tests, shutdown).
    bool WaitForDone(int AiMs = -1);
    int MaxThreads() const { return FPool.maxThreadCount(); }

Q_SIGNALS:
    void probed(quint64 AiGeneration, int AiRow, const QString &AsIp, int AOutcome);

private:
    QThreadPool FPool;
    TProbeFunc FProbe;
};
