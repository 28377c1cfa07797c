// Search beyond the segment: a range search of a /20 (4,096 addresses) holding 1,000 simulated
// modules behind a router, against its floor, the packet count divided by the rate (a sender
// paced at the rate cannot be faster). The time until the search ends (its answer wait
// included) is compared with floor + answer wait (goal <= 1.2 x floor + wait), and the time
// until the last module is listed with the floor alone. Each round first makes a broadcast
// search, which must find none of them (the router stops it). Run by scripts/bench_fleet.sh
// inside the workbench namespace of a test network with a router; vireo-sim plays the modules
// in the namespace behind it.
//
//   bench_range_search --range 198.19.16.0/20 --modules 1000 [--rate 2000] [--rounds 3]
#include "bench_common.h"

#include "trx/uIpRange.h"
#include "trx/uRangeSearch.h"

#include <QCommandLineParser>
#include <QFile>

#include <cstdio>

namespace {

struct TRound
{
    double finishMs = 0;   // Start until finished (the answer wait included)
    double allMs = 0;      // Start until the last module is listed (-1: not all)
    int found = 0;
    int byBroadcast = 0;
    quint64 sent = 0;
};

int FarDevices(TDevices *ADevs, const TrIpRange &ARange)
{
    int n = 0;
    for (int i = 0; i < ADevs->Count(); ++i) {
        quint32 ip = 0;
        ip = QHostAddress(ADevs->GetItem(i)->DsIp()).toIPv4Address();
        n += ARange.Contains(ip);
    }
    return n;
}

TRound Round(TUdpTrx &ATrx, const TrIpRange &ARange, int AiRate, int AiWaitMs, int AiModules)
{
    TRound r;
    ATrx.Search();
    PumpUntil([] { return false; }, 500);
    r.byBroadcast = FarDevices(ATrx.GetDevices(), ARange);

    TRangeSearch rs(ATrx.UdpSvr());
    rs.SetRate(AiRate);
    rs.SetAnswerWaitMs(AiWaitMs);
    bool finished = false;
    QElapsedTimer t;
    QObject::connect(&rs, &TRangeSearch::finished, [&] {
        finished = true;
        r.finishMs = t.nsecsElapsed() / 1e6;
    });
    r.allMs = -1;
    ATrx.RegisterOnNewDev([&](TDevice *) {
        if (r.allMs < 0 && FarDevices(ATrx.GetDevices(), ARange) >= AiModules)
            r.allMs = t.nsecsElapsed() / 1e6;
    });
    t.start();
    if (!rs.Start({ARange}, {}, ATrx.sSearchWord(), ATrx.iSearchPort())) {
        std::printf("range search refused: %s\n", qPrintable(rs.LastError()));
        return r;
    }
    PumpUntil([&] { return finished; }, 120000);
    ATrx.RegisterOnNewDev(nullptr);
    r.found = FarDevices(ATrx.GetDevices(), ARange);
    r.sent = rs.Sent();
    return r;
}

double LoadAverage()
{
    QFile f("/proc/loadavg");
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCommandLineParser p;
    p.addOptions({{"range", "The range searched.", "CIDR", "198.19.16.0/20"},
                  {"modules", "Modules answering in the range.", "N", "1000"},
                  {"rate", "Datagrams a second.", "N", "2000"},
                  {"wait", "Answer wait after the last datagram, ms.", "MS", "500"},
                  {"rounds", "Rounds.", "R", "3"},
                  {"port", "Search port.", "P", "48899"}});
    p.process(app);
    TrIpRange range;
    if (ParseIpRange(p.value("range"), range) != reNone) {
        std::printf("bad --range\n");
        return 2;
    }
    const int modules = p.value("modules").toInt();
    const int rate = p.value("rate").toInt();
    const int wait = p.value("wait").toInt();
    TBenchSearchTrx search(quint16(p.value("port").toUInt()));

    std::printf("load average at start: %.2f (2 cores, shared)\n", LoadAverage());
    const double floorMs = double(range.Count()) * 1000.0 / rate;
    std::vector<double> finish, all;
    bool everyone = true, noneByBroadcast = true;
    for (int i = 0; i < p.value("rounds").toInt(); ++i) {
        const TRound r = Round(search.trx, range, rate, wait, modules);
        finish.push_back(r.finishMs);
        all.push_back(r.allMs);
        everyone = everyone && r.found == modules;
        noneByBroadcast = noneByBroadcast && r.byBroadcast == 0;
        std::printf("  round %d: %llu datagrams, all %d listed at %.0f ms, finished at %.0f ms; found %d; "
                    "by the broadcast search before: %d\n",
                    i + 1, static_cast<unsigned long long>(r.sent), modules, r.allMs, r.finishMs, r.found,
                    r.byBroadcast);
    }
    const double mf = Median(finish), ma = Median(all);
    std::printf("range search of %s (%llu addresses, %d modules) at %d/s: floor %.0f ms + answer wait %d ms; "
                "finished median %.0f ms, ratio %.3f of floor + wait (goal <= %.3f, i.e. 1.2 x floor + wait); "
                "last module listed median %.0f ms, %.3f x floor; every module found: %s; "
                "none found by broadcast: %s; load average now %.2f\n",
                qPrintable(range.Text()), static_cast<unsigned long long>(range.Count()), modules, rate, floorMs, wait,
                mf, mf / (floorMs + wait), (1.2 * floorMs + wait) / (floorMs + wait), ma, ma / floorMs,
                everyone ? "yes" : "no", noneByBroadcast ? "yes" : "no", LoadAverage());
    return everyone && noneByBroadcast ? 0 : 1;
}
