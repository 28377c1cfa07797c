// Small helpers shared by the network benchmarks: medians, timing, a log pane that drops
// everything, a search transceiver logging into it, and waiting with the event loop running.
#pragma once

#include "support/uLogPane.h"
#include "support/uPublic.h"
#include "trx/uUdpTrx.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

inline double Median(std::vector<double> AValues)
{
    if (AValues.empty())
        return 0;
    std::sort(AValues.begin(), AValues.end());
    const size_t n = AValues.size();
    return n % 2 ? AValues[n / 2] : (AValues[n / 2 - 1] + AValues[n / 2]) / 2;
}

// Runs the event loop until APred holds or AiMs pass; returns APred().
// Sleeps in the event dispatcher between events (no busy waiting: the simulator shares
// the machine's two cores).
inline bool PumpUntil(const std::function<bool()> &APred, int AiMs)
{
    QDeadlineTimer deadline(AiMs, Qt::PreciseTimer);
    QTimer wake; // only wakes the dispatcher; re-armed because a timer may fire early
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!APred() && !deadline.hasExpired()) {
        if (!wake.isActive())
            wake.start(int(std::max<qint64>(1, deadline.remainingTime())));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return APred();
}

// A pane whose view forgets every line: the writer still formats and posts each entry, as
// the companion's pane does, but nothing is printed.
class TDiscardView : public ILogView
{
public:
    qint64 LineCount() const override { return 0; }
    void Clear() override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void AppendLine(const TrLogLine &) override {}
    void ScrollToEnd() override {}
};

// A search transceiver set to the default search word on APort, logging into a pane that
// drops every line (members built in this order, torn down in reverse).
struct TBenchSearchTrx
{
    TDiscardView view;
    TLogPane pane{&view};
    TUdpTrx trx;

    explicit TBenchSearchTrx(quint16 APort)
    {
        trx.CreatLogCtrl(&pane);
        TrUdpTrxParam param;
        param._sSearchWord = gsDefSearchWord;
        param._iSearchPort = APort;
        trx.SetTrxParam(param);
    }
};
