// Reachability probes of newly found devices on a small pool of worker threads. A search that
// finds a thousand modules queues a thousand probes, never a thousand threads. Outcomes come back
// on the thread that owns the prober, through its event loop; the prober forgets queued probes
// when the list is emptied, and its user drops outcomes of rows that are gone.
#pragma once

#include "support/uPingHost.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class TReachProbe : public QObject
{
    Q_OBJECT
public:
    using TProbeFunc = std::function<TePingOutcome(const QString &AsIp)>;
    static constexpr int ciMaxThreads = 16;
    // Probes wait until the answers of a search stop arriving for this long (the rows come
    // first: on a small machine sixteen waking threads slow the window while it lists), but
    // never longer than ciMaxDeferMs after the first of them.
    static constexpr int ciQuietMs = 20;
    static constexpr int ciMaxDeferMs = 200;

    explicit TReachProbe(QObject *AParent = nullptr);
    // Queued probes are dropped; running ones (up to about a second each) finish on their
    // own, off this thread, and their outcomes go nowhere. The window does not wait for them;
    // the application waits for them as it ends.
    ~TReachProbe() override;

    // The probe itself; PingHostOutcome unless a test replaces it.
    void SetProbeFunc(TProbeFunc AFunc) { FProbe = std::move(AFunc); }

    // Queues a probe of AsIp; the outcome arrives as probed(AiGeneration, AiRow, AsIp, outcome).
    void Start(quint64 AiGeneration, int AiRow, const QString &AsIp);
    // Drops every probe not yet started.
    void DropQueued();
    // Starts the probes that wait for the answers to stop, then waits until every started
    // probe has reported (tests, shutdown).
    bool WaitForDone(int AiMs = -1);
    int MaxThreads() const { return FPool->maxThreadCount(); }

Q_SIGNALS:
    void probed(quint64 AiGeneration, int AiRow, const QString &AsIp, int AOutcome);

private:
    struct TPending
    {
        quint64 iGeneration;
        int iRow;
        QString sIp;
    };
    // What the probes share with the prober: it tells them whether it is still there.
    struct TShared
    {
        QMutex Mx;
        TReachProbe *Owner = nullptr; // nullptr once the prober is gone
    };
    void StartPending();

    std::shared_ptr<TShared> FShared;
    std::unique_ptr<QThreadPool> FPool;
    TProbeFunc FProbe;
    std::vector<TPending> FPending;
    QTimer FQuiet;
    QElapsedTimer FFirstPending;
};
