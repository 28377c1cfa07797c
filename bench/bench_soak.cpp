// Soak: the real main window, offscreen, for a long run on a busy and hostile LAN. Run by
// scripts/soak.sh inside the workbench namespace of a test network in which vireo-sim plays the
// modules (each reporting CAN status 10 times a second, reachable over both of the workbench's
// interfaces) and a second vireo-sim floods the workbench with invented search answers,
// datagrams of line feeds and markup names. The window searches every 30 s and reads a module
// (then saves its name) every 10 s.
//
// It prints the longest event-loop stall, resident memory at a tenth, half and the end of the run
// (1, 5 and 10 minutes of the full run), the devices listed after each search, the log's bytes
// against its bound, the reads that returned every value and the saves that reached the modules
// (counted at the simulator, whose output is --sim-out). The exit code is 1 when a read or a save
// was lost, a real module was missing or listed twice, or a bound was passed; the timing and
// memory figures are printed against their goals, never judged.
//
//   bench_soak --seconds 600 --catalogue Cmdbase.db --sim-out FILE [--modules 1000] [--interfaces 2]
#include "MainParts.h"
#include "bench_common.h"
#include "bench_window.h"

#include "catalogue/uDmSql.h"
#include "model/uDevice.h"
#include "support/uIniSettings.h"
#include "trx/uUdpTrx.h"
#include "ui/devices/uDevListModel.h"
#include "ui/devices/uDevListPanel.h"
#include "ui/frame/uLogView.h"
#include "ui/frame/uMain.h"
#include "ui/params/uCmdExec.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>

namespace {

constexpr int ciSearchEveryS = 30;
constexpr int ciReadEveryS = 10;
const QString csRealMacPrefix = QStringLiteral("0256"); // vireo-sim's modules; the flood uses 0E and 0D

QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QStringLiteral("?");
}

struct TListCheck
{
    int rows = 0;
    int real = 0;          // rows of simulated modules
    int realDistinct = 0;  // distinct (MAC, interface) among them
    int invented = 0;
    int registry = 0;
};

TListCheck CheckList(TfrmMain &AWin)
{
    TListCheck c;
    TDevListModel *model = Parts(AWin).DevList()->Model();
    model->Flush();
    c.rows = model->rowCount();
    c.registry = Parts(AWin).TrxObject()->Devices()->Count();
    QSet<QString> seen;
    for (int r = 0; r < c.rows; ++r) {
        const TDevice *d = model->DevOfRow(r);
        if (d->DsMac().startsWith(csRealMacPrefix)) {
            ++c.real;
            seen.insert(d->DsMac() + u'/' + QString::number(d->BindIndex()));
        } else {
            ++c.invented;
        }
    }
    c.realDistinct = int(seen.size());
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    DefaultToOffscreen();
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCommandLineParser p;
    p.addOptions({{"seconds", "Length of the run.", "S", "600"},
                  {"catalogue", "Parameter catalogue (the simulator's).", "FILE"},
                  {"sim-out", "The simulator's standard output (its \"save\" lines).", "FILE"},
                  {"modules", "Simulated modules.", "N", "1000"},
                  {"interfaces", "Workbench interfaces every module is reachable over.", "N", "2"}});
    p.process(app);
    const int seconds = p.value("seconds").toInt();
    const int modules = p.value("modules").toInt();
    const int interfaces = p.value("interfaces").toInt();
    if (seconds < ciSearchEveryS || !p.isSet("catalogue") || !p.isSet("sim-out")) {
        std::fprintf(stderr, "bench_soak: needs --catalogue, --sim-out and --seconds of at least %d\n", ciSearchEveryS);
        return 2;
    }

    QTemporaryDir dir;
    IniCreateAndLoad(dir.filePath(QStringLiteral("Cfg.ini")));
    TDataModuleSql dm;
    if (!dm.SetDatabase(p.value("catalogue"))) {
        std::fprintf(stderr, "bench_soak: cannot open %s\n", qPrintable(p.value("catalogue")));
        return 2;
    }
    int failures = 0;
    auto fail = [&](const QString &AsWhy) {
        ++failures;
        std::printf("FAIL: %s\n", qPrintable(AsWhy));
    };
    std::printf("load average at start: %s\n", qPrintable(LoadAverage()));
    {
        TfrmMain win;
        win.SetCatalogue(&dm);
        win.resize(1400, 900);
        win.show();
        PumpUntil([&] { return Parts(win).TrxObject() != nullptr; }, 5000);
        TLogPane *logPane = Parts(win).LogView()->Pane();
        qint64 logMaxSeen = 0;

        int saveJudged = 0, saveOk = 0;
        QObject::connect(Parts(win).TrxObject(), &TTrx::saveJudged, &win, [&](TDevice *, TSaveOrder *AOrder) {
            ++saveJudged;
            saveOk += AOrder->OrderStatus() == osSuccess;
        });

        TStallMeter stall(5);
        QElapsedTimer clock;
        std::vector<long> rss; // KiB at a tenth, half, the end
        const qint64 rssAt[3] = {qint64(seconds) * 100, qint64(seconds) * 500, qint64(seconds) * 1000};
        int reads = 0, readsOk = 0, searches = 0, nextModule = 0;
        QSet<QString> savesSent; // "IP MID=VALUE"
        std::vector<TListCheck> lists;
        double worstStall = 0;
        int stallsOver100 = 0;
        const char *phase = "start"; // what the window was doing, for the stalls
        QTimer stallWatch; // counts the stalls above 100 ms as they happen
        qint64 lastTick = 0;
        QElapsedTimer tickClock;
        tickClock.start();
        QObject::connect(&stallWatch, &QTimer::timeout, [&] {
            const qint64 now = tickClock.elapsed();
            if (now - lastTick - 5 > 100) {
                ++stallsOver100;
                std::printf("stall of %lld ms at %.1f s (%s)\n", now - lastTick - 5, now / 1000.0, phase);
            }
            lastTick = now;
        });
        stallWatch.setTimerType(Qt::PreciseTimer);
        stallWatch.start(5);
        stall.Start();
        clock.start();

        for (int tick = 0; tick * ciReadEveryS < seconds; ++tick) {
            const qint64 tickStart = qint64(tick) * ciReadEveryS * 1000;
            PumpUntil([&] { return clock.elapsed() >= tickStart; }, ciReadEveryS * 1000 + 5000);
            if (tick % (ciSearchEveryS / ciReadEveryS) == 0) {
                if (tick > 0)
                    lists.push_back(CheckList(win)); // the list as the last search left it
                phase = "search";
                Parts(win).SearchButton()->click(); // returns after the search's wait
                ++searches;
                // The answers of the real modules come at once; give the list a moment.
                PumpUntil([] { return false; }, 2000);
                phase = "idle";
            }
            // Read the next real module, as a click on its row does, then save its name.
            TDevListModel *model = Parts(win).DevList()->Model();
            model->Flush();
            TDevice *dev = nullptr;
            for (int n = 0; n < model->rowCount() && !dev; ++n) {
                TDevice *d = model->DevOfRow((nextModule + n) % model->rowCount());
                if (d->DsMac().startsWith(csRealMacPrefix))
                    dev = d;
            }
            nextModule += 7; // spread over modules and interfaces
            if (!dev) {
                fail(QStringLiteral("no real module listed at %1 s").arg(clock.elapsed() / 1000));
                continue;
            }
            ++reads;
            const QString ip = dev->DsIp();
            const quint64 generation = Parts(win).TrxObject()->Devices()->Generation();
            phase = "read";
            Parts(win).CmdExec()->QueryDevParams(dev);
            auto waiting = [&] {
                if (Parts(win).TrxObject()->Devices()->Generation() != generation)
                    return false;
                for (int i = 0; i < dev->Orders()->Count(); ++i)
                    if (dev->Orders()->GetItem(i)->OrderStatus() == osWaitResult)
                        return true;
                return false;
            };
            PumpUntil([&] { return !waiting(); }, 5000);
            bool ok = Parts(win).TrxObject()->Devices()->Generation() == generation;
            int queries = 0;
            for (int i = 0; ok && i < dev->Orders()->Count(); ++i) {
                const TQueryOrder *q = OrderAs<TQueryOrder>(dev->Orders()->GetItem(i));
                if (q && q->bExpand()) {
                    ++queries;
                    ok = q->OrderStatus() == osSuccess;
                }
            }
            if (ok && queries > 0) {
                ++readsOk;
                const QString value = QStringLiteral("SOAK-%1").arg(reads);
                TSaveOrder *save = dev->Orders()->AddSave(QStringLiteral("MID"), value);
                if (Parts(win).TrxObject()->SendOrderToDev(dev, save))
                    savesSent.insert(ip + QStringLiteral(" MID=") + value);
            } else {
                fail(QStringLiteral("read of %1 at %2 s did not return every value").arg(ip).arg(clock.elapsed() / 1000));
            }
            phase = "idle";
            logMaxSeen = qMax(logMaxSeen, logPane->HeldBytes());
            for (int k = 0; k < 3; ++k)
                if (int(rss.size()) == k && clock.elapsed() + ciReadEveryS * 1000 > rssAt[k])
                    rss.push_back(RssKiB());
        }
        PumpUntil([&] { return clock.elapsed() >= qint64(seconds) * 1000; }, ciReadEveryS * 1000);
        lists.push_back(CheckList(win));
        stall.Stop();
        stallWatch.stop();
        worstStall = stall.WorstMs();
        while (rss.size() < 3)
            rss.push_back(RssKiB());
        logPane->Flush();
        logMaxSeen = qMax(logMaxSeen, logPane->HeldBytes());
        PumpUntil([] { return false; }, 2000); // the last save replies

        // Saves counted at the simulator.
        QSet<QString> arrived;
        QFile out(p.value("sim-out"));
        if (out.open(QIODevice::ReadOnly))
            for (const QByteArray &line : out.readAll().split('\n'))
                if (line.startsWith("save ") && line.endsWith(" taken"))
                    arrived.insert(QString::fromLatin1(line.mid(5, line.size() - 5 - 6)));
        int savesArrived = 0;
        for (const QString &s : savesSent)
            savesArrived += arrived.contains(s);

        std::printf("run: %d s, %d searches, %d reads\n", seconds, searches, reads);
        std::printf("longest event-loop stall: %.1f ms (goal: none above 100 ms; %d above 100 ms)\n", worstStall,
                    stallsOver100);
        std::printf("resident memory: %.1f MiB at %d s, %.1f MiB at %d s, %.1f MiB at %d s; growth after the middle "
                    "%.1f %% (goal: under 5 %%)\n",
                    rss[0] / 1024.0, seconds / 10, rss[1] / 1024.0, seconds / 2, rss[2] / 1024.0, seconds,
                    rss[1] > 0 ? 100.0 * double(rss[2] - rss[1]) / double(rss[1]) : 0.0);
        const int expectedReal = modules * interfaces;
        for (size_t i = 0; i < lists.size(); ++i) {
            const TListCheck &c = lists[i];
            std::printf("search %zu: %d rows: %d of %d real (%d distinct), %d invented; registry %d of at most %d\n",
                        i + 1, c.rows, c.real, expectedReal, c.realDistinct, c.invented, c.registry,
                        Parts(win).TrxObject()->MaxDevices());
            if (c.real != expectedReal || c.realDistinct != expectedReal)
                fail(QStringLiteral("search %1 listed %2 real rows (%3 distinct), not %4")
                             .arg(i + 1).arg(c.real).arg(c.realDistinct).arg(expectedReal));
            if (c.registry > Parts(win).TrxObject()->MaxDevices())
                fail(QStringLiteral("search %1: the registry passed its bound").arg(i + 1));
        }
        std::printf("log: %.1f MiB held at the end, at most %.1f MiB seen, bound %.1f MiB; %lld entries trimmed\n",
                    logPane->HeldBytes() / 1048576.0, logMaxSeen / 1048576.0, logPane->MaxBytes() / 1048576.0,
                    logPane->TrimmedEntries());
        if (logMaxSeen > logPane->MaxBytes())
            fail(QStringLiteral("the log passed its bound"));
        std::printf("reads that returned every value: %d of %d\n", readsOk, reads);
        std::printf("saves: %d sent, %d arrived at the simulator, %d judged (%d successful)\n", int(savesSent.size()),
                    savesArrived, saveJudged, saveOk);
        if (savesArrived != int(savesSent.size()))
            fail(QStringLiteral("%1 saves did not arrive").arg(int(savesSent.size()) - savesArrived));
        if (readsOk != reads)
            fail(QStringLiteral("%1 reads lost values").arg(reads - readsOk));
    }
    std::printf("load average at the end: %s\n", qPrintable(LoadAverage()));
    IniSaveAndFree(dir.filePath(QStringLiteral("Cfg.ini")));
    return failures ? 1 : 0;
}
