// Helpers of the window benchmarks: the longest stall of the event loop (a timer that records
// its own lateness) and the process's memory.
#pragma once

#include <QElapsedTimer>
#include <QtGlobal>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <sys/resource.h>

// Window benchmarks run offscreen unless a platform is chosen (call before QApplication).
inline void DefaultToOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Ticks every AiPeriodMs; the longest gap between two ticks, less the period, is the stall.
// A phase mark splits the measurement: WorstAfterMarkMs() counts only the ticks after the first
// one that follows MarkPhase() (so that work done at the mark itself is left out).
class TStallMeter
{
public:
    explicit TStallMeter(int AiPeriodMs = 5) : FiPeriod(AiPeriodMs)
    {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(AiPeriodMs);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const qint64 now = FClock.nsecsElapsed();
            const qint64 late = now - FiLastNs - qint64(FiPeriod) * 1000000;
            FiWorstNs = std::max(FiWorstNs, late);
            if (FiPhase == 2)
                FiWorstAfterMarkNs = std::max(FiWorstAfterMarkNs, late);
            else if (FiPhase == 1)
                FiPhase = 2;
            FiLastNs = now;
        });
    }
    void Start()
    {
        FiWorstNs = FiWorstAfterMarkNs = 0;
        FiPhase = 0;
        FClock.start();
        FiLastNs = 0;
        FTimer.start();
    }
    // Stops ticking; a stall still going on at the stop counts too.
    void Stop()
    {
        if (!FTimer.isActive())
            return;
        FTimer.stop();
        FiWorstNs = std::max(FiWorstNs, FClock.nsecsElapsed() - FiLastNs - qint64(FiPeriod) * 1000000);
    }
    void MarkPhase() { FiPhase = std::max(FiPhase, 1); }
    double WorstMs() const { return FiWorstNs / 1e6; }
    double WorstAfterMarkMs() const { return FiWorstAfterMarkNs / 1e6; }

private:
    int FiPeriod;
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FiLastNs = 0;
    qint64 FiWorstNs = 0;
    qint64 FiWorstAfterMarkNs = 0;
    int FiPhase = 0; // 0 before the mark, 1 marked, 2 counting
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
