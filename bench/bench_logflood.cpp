// Log flood into the window's log pane: 100,000 entries written by two threads through the log
// writers, against a bare QPlainTextEdit::appendPlainText of the same lines in the same run;
// the longest stall of the event loop during the flood, and the memory one line costs.
//
//   bench_logflood [--entries 100000] [--rounds 3]
#include "bench_window.h"

#include "support/uRichEditCtrl.h"
#include "ui/frame/uLogView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPlainTextEdit>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

QString Message(int AiIndex)
{
    return QStringLiteral("198.18.1.%1,0256C6120%2,VIREO-SIM-%3,V2.1.7").arg(AiIndex % 250).arg(AiIndex % 1000, 3, 10, QLatin1Char('0')).arg(AiIndex);
}

bool Pump(const std::function<bool()> &ADone, int AiMs)
{
    QElapsedTimer t;
    t.start();
    while (!ADone() && t.elapsed() < AiMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return ADone();
}

struct TResult
{
    double ms = 0;
    double stallMs = 0;
    long rssKiB = 0;
    int lines = 0;
};

// The baseline: the same lines (head and message of each entry) appended one by one.
TResult Bare(int AiEntries)
{
    TResult r;
    QPlainTextEdit edit;
    edit.resize(440, 800);
    edit.show();
    TStallMeter stall;
    const long before = RssKiB();
    QElapsedTimer t;
    stall.Start();
    t.start();
    for (int i = 0; i < AiEntries; ++i) {
        edit.appendPlainText(QStringLiteral(">[Rx <-][198.18.1.1:48899 <- 198.18.1.2:48899][12:00:00:000][Asc]"));
        edit.appendPlainText(Message(i));
        if (i % 1000 == 0)
            QCoreApplication::processEvents(); // a window must paint now and then
    }
    QCoreApplication::processEvents();
    r.ms = t.nsecsElapsed() / 1e6;
    stall.Stop();
    r.stallMs = stall.WorstMs();
    r.lines = edit.document()->blockCount();
    r.rssKiB = RssKiB() - before;
    return r;
}

// The window's pane: two writer threads, DefHeadFilter, message font 12.
TResult Pane(int AiEntries)
{
    TResult r;
    TLogView view;
    view.resize(440, 800);
    view.show();
    std::vector<TRichEditCtrl *> logs;
    for (int k = 0; k < 2; ++k) {
        auto *log = new TRichEditCtrl(view.Pane(), QString());
        log->SetHeadFilter(DefHeadFilter);
        log->SetMsgFontSize(12);
        logs.push_back(log);
    }
    TStallMeter stall;
    const long before = RssKiB();
    QElapsedTimer t;
    stall.Start();
    t.start();
    std::vector<QThread *> threads;
    for (int k = 0; k < 2; ++k) {
        TRichEditCtrl *log = logs[size_t(k)];
        threads.push_back(QThread::create([log, k, AiEntries] {
            for (int i = k; i < AiEntries; i += 2)
                log->AddLine(Message(i), ltRxOk, QStringLiteral("198.18.1.1:48899 <- 198.18.1.2:48899"), haAsc);
        }));
        threads.back()->start();
    }
    const int expected = 2 * AiEntries;
    Pump([&] { return view.document()->blockCount() >= expected; }, 600000);
    r.ms = t.nsecsElapsed() / 1e6;
    stall.Stop();
    for (QThread *th : threads) {
        th->wait();
        delete th;
    }
    r.stallMs = stall.WorstMs();
    r.lines = view.document()->blockCount();
    r.rssKiB = RssKiB() - before;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    DefaultToOffscreen();
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCommandLineParser p;
    p.addOptions({{"entries", "Entries per round.", "N", "100000"}, {"rounds", "Rounds of each kind.", "R", "3"}});
    p.process(app);
    const int n = p.value("entries").toInt();
    const int rounds = p.value("rounds").toInt();

    std::vector<double> bare, pane, bareStall, paneStall;
    long paneRss = 0, bareRss = 0;
    int paneLines = 0;
    for (int i = 0; i < rounds; ++i) {
        const TResult w = Pane(n); // first: its memory figure starts from a clean heap
        const TResult b = Bare(n);
        bare.push_back(b.ms);
        pane.push_back(w.ms);
        bareStall.push_back(b.stallMs);
        paneStall.push_back(w.stallMs);
        bareRss = std::max(bareRss, b.rssKiB);
        paneRss = std::max(paneRss, w.rssKiB);
        paneLines = w.lines;
        std::printf("  round %d: bare %.0f ms (stall %.1f ms), pane %.0f ms (stall %.1f ms, %d lines)\n", i + 1, b.ms,
                    b.stallMs, w.ms, w.stallMs, w.lines);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double mb = median(bare), mp = median(pane);
    std::printf("log flood of %d entries (%d lines) from two threads: pane median %.0f ms (%.0f entries/s), "
                "bare appendPlainText median %.0f ms (%.0f entries/s); ratio %.2f (goal <= 1.5)\n",
                n, paneLines, mp, n / (mp / 1000), mb, n / (mb / 1000), mp / mb);
    std::printf("longest event-loop stall: pane %.1f ms (goal <= 100), bare %.1f ms\n",
                *std::max_element(paneStall.begin(), paneStall.end()), *std::max_element(bareStall.begin(), bareStall.end()));
    const double perLine = paneLines > 0 ? paneRss * 1024.0 / paneLines : 0;
    std::printf("memory: pane +%.1f MiB per %d entries (%.0f bytes per line), bare +%.1f MiB; "
                "16,777,215 lines would take about %.1f GiB; peak RSS %.1f MiB\n",
                paneRss / 1024.0, n, perLine, bareRss / 1024.0, perLine * 16777215.0 / (1024.0 * 1024 * 1024),
                PeakRssKiB() / 1024.0);
    return 0;
}
