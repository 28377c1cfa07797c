// A search answered by many simulated modules into the main window's device list: the time
// until every row is shown, against the core registry filling with the same answers (what
// bench_discovery measures), and the longest stall of the window's event loop while the rows
// arrive and the reachability probes run; then the find box over the full list (a text that no
// row holds, so every row is looked at in one turn of the event loop) against a bare look-up
// of the same texts in the registry. Run by scripts/bench.sh in the workbench namespace.
//
//   bench_devlist --modules 1000 [--rounds 5] [--port 48899]
#include "MainParts.h"
#include "bench_common.h"
#include "bench_window.h"

#include "model/uDevice.h"
#include "support/uIniSettings.h"
#include "trx/uUdpTrx.h"
#include "ui/devices/uDevListModel.h"
#include "ui/devices/uDevListPanel.h"
#include "ui/devices/uReachProbe.h"
#include "ui/frame/uMain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

namespace {

double RegistryRound(TUdpTrx &ATrx, int AiExpected)
{
    int received = 0;
    double ms = 0;
    QElapsedTimer t;
    ATrx.RegisterOnNewDev([&](TDevice *) {
        if (++received == AiExpected)
            ms = t.nsecsElapsed() / 1e6;
    });
    t.start();
    ATrx.Search();
    PumpUntil([&] { return received >= AiExpected; }, 10000);
    if (received < AiExpected)
        ms = -1;
    ATrx.SetIsActive(false);
    return ms;
}

struct TWindowRound
{
    double ms = -1;
    double stallRowsMs = 0;
    double stallProbesMs = 0;
    double probesMs = 0;
};

TWindowRound WindowRound(TfrmMain &AWin, int AiExpected)
{
    TWindowRound r;
    TDevListModel *model = Parts(AWin).DevList()->Model();
    TStallMeter stall;
    QElapsedTimer t;
    // The search action itself waits 500 ms pumping: time the rows from the press.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &AWin, [&] {
        if (model->rowCount() == AiExpected && r.ms < 0)
            r.ms = t.nsecsElapsed() / 1e6;
    });
    stall.Start();
    t.start();
    Parts(AWin).SearchButton()->click();
    PumpUntil([&] { return r.ms >= 0; }, 10000);
    r.stallRowsMs = stall.WorstMs();
    stall.Start();
    QElapsedTimer probes;
    probes.start();
    PumpUntil([&] { return Parts(AWin).DevList()->Prober()->WaitForDone(0); }, 60000);
    PumpUntil([] { return false; }, 50);
    r.probesMs = probes.nsecsElapsed() / 1e6;
    r.stallProbesMs = stall.WorstMs();
    stall.Stop();
    QObject::disconnect(model, &QAbstractItemModel::rowsInserted, &AWin, nullptr);
    Parts(AWin).Trx()->SetIsActive(false);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    DefaultToOffscreen();
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCommandLineParser p;
    p.addOptions({{"modules", "Modules answering.", "N", "1000"},
                  {"rounds", "Rounds of each kind (alternating).", "R", "5"},
                  {"port", "Search port.", "P", "48899"}});
    p.process(app);
    const int n = p.value("modules").toInt();
    const int rounds = p.value("rounds").toInt();
    const quint16 port = quint16(p.value("port").toUInt());

    QTemporaryDir dir;
    IniCreateAndLoad(dir.filePath(QStringLiteral("Cfg.ini")));
    TfrmMain win;
    win.resize(1400, 900);
    win.show();
    QCoreApplication::processEvents();
    TBenchSearchTrx search(port);

    // One warm-up round of each.
    RegistryRound(search.trx, n);
    WindowRound(win, n);

    std::vector<double> reg, rows, stallRows, stallProbes, probeTimes;
    for (int i = 0; i < rounds; ++i) {
        const double g = RegistryRound(search.trx, n);
        const TWindowRound w = WindowRound(win, n);
        if (g < 0 || w.ms < 0) {
            std::printf("  round %d: not every answer arrived (registry %d, rows %d)\n", i + 1,
                        search.trx.GetDevices()->Count(), Parts(win).DevList()->Model()->rowCount());
            continue;
        }
        reg.push_back(g);
        rows.push_back(w.ms);
        stallRows.push_back(w.stallRowsMs);
        stallProbes.push_back(w.stallProbesMs);
        probeTimes.push_back(w.probesMs);
        std::printf("  round %d: registry %.1f ms, list %.1f ms (stall %.1f ms), probes %.0f ms more (stall %.1f ms)\n",
                    i + 1, g, w.ms, w.stallRowsMs, w.probesMs, w.stallProbesMs);
    }
    if (reg.empty())
        return 1;
    const double mr = Median(reg), ml = Median(rows);
    std::printf("%d modules into the device list: list median %.1f ms, registry median %.1f ms, ratio %.2f (goal <= 1.5)\n",
                n, ml, mr, ml / mr);
    std::printf("longest event-loop stall: %.1f ms while rows arrive, %.1f ms while %d probes run on %d threads "
                "(median %.0f ms for all probes; goal <= 100 ms)\n",
                *std::max_element(stallRows.begin(), stallRows.end()),
                *std::max_element(stallProbes.begin(), stallProbes.end()), n, TReachProbe::ciMaxThreads,
                Median(probeTimes));

    // The find box: one turn of the event loop over every row.
    TDevices *devs = Parts(win).Trx()->GetDevices();
    std::vector<double> finds, bare;
    int hits = 0;
    for (int i = 0; i < std::max(rounds, 5); ++i) {
        const QString text = QStringLiteral("no such text %1").arg(i);
        QElapsedTimer t;
        t.start();
        Parts(win).DevList()->FindEdit()->setText(text);
        finds.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        for (int r = 0; r < devs->Count(); ++r) {
            const TDevice *d = devs->GetItem(r);
            for (const QString *s : {&d->DsIp(), &d->DsName(), &d->DsMac(), &d->DsVer()})
                hits += s->contains(text, Qt::CaseInsensitive);
        }
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("find box over %d rows: median %.2f ms in one turn of the event loop, bare look-up %.2f ms, "
                "ratio %.2f (%d hits; goal: well under the 100 ms stall)\n",
                Parts(win).DevList()->Model()->rowCount(), Median(finds), Median(bare), Median(finds) / Median(bare),
                hits);
    IniSaveAndFree(dir.filePath(QStringLiteral("Cfg.ini")));
    return 0;
}
