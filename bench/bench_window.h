// Helpers of the window benchmarks: the longest stall of the event loop (a timer that records
// its own lateness) and the process's memory.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <sys/resource.h>

// Ticks every AiPeriodMs; the longest gap between two ticks, less the period, is the stall.
class TStallMeter
{
public:
    explicit TStallMeter(int AiPeriodMs = 5) : FiPeriod(AiPeriodMs)
    {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(AiPeriodMs);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const qint64 now = FClock.nsecsElapsed();
            FiWorstNs = std::max(FiWorstNs, now - FiLastNs - qint64(FiPeriod) * 1000000);
            FiLastNs = now;
        });
    }
    void Start()
    {
        FiWorstNs = 0;
        FClock.start();
        FiLastNs = 0;
        FTimer.start();
    }
    void Stop() { FTimer.stop(); }
    double WorstMs() const { return FiWorstNs / 1e6; }

private:
    int FiPeriod;
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FiLastNs = 0;
    qint64 FiWorstNs = 0;
};

// Resident memory now, in KiB (Linux).
inline long RssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

inline long PeakRssKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}
