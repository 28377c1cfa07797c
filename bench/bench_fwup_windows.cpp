// Several upgrade windows at once: four windows upgrade four simulated modules with a 4 MiB
// image each, against one window upgrading one module; every image is checked byte for byte
// by the simulator's digest. Run by scripts/bench_files.sh inside the workbench namespace of a
// test network; the simulator is started in the module namespace. Each round also shows where
// its time went: when the windows showed the BOOTP answer and the granted read request (the
// slowest window; shown through the event loop, so late when the processors are saturated) and
// the processor time of this process and of the simulator. The simulated modules run on the
// same two cores as the workbench, which real modules do not.
#include "bench_common.h"
#include "bench_window.h"

#include "support/uIniFwUp.h"
#include "ui/upgrade/uDevFwUp.h"
#include "ui/upgrade/uFwUpWindows.h"
#include "ui/upgrade/uStepBar.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QStringList cIps{"198.18.1.2", "198.18.1.3", "198.18.1.4", "198.18.1.5"};
const QStringList cMacs{"02560000AA01", "02560000AA02", "02560000AA03", "02560000AA04"};

struct TSim {
    QProcess proc;
    QByteArray out;
    bool Start(const QString &AsSim, const QString &AsNs)
    {
        proc.start("ip", {"netns", "exec", AsNs, AsSim, "--upgrade", "--no-udp", "--ips", cIps.join(','), "--mac",
                          cMacs.first(), "--tftp-option", "blksize=1428", "--bootp-retry", "300"});
        return PumpUntil([&] { Read(); return out.contains("vireo-sim ready"); }, 15000);
    }
    void Read() { out += proc.readAllStandardOutput(); }
    // Processor time the simulator has used so far, ms ("ip netns exec" runs it in its own process).
    double CpuMs() const
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(proc.processId()));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> v = f.readAll().split(')').value(1).trimmed().split(' ');
        return (v.value(11).toDouble() + v.value(12).toDouble()) * 1000.0 / sysconf(_SC_CLK_TCK);
    }
    ~TSim()
    {
        proc.terminate();
        proc.waitForFinished(3000);
    }
};

double SelfCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Where the time of one round went: the slowest window's phases and the processor time used.
struct TrPhases {
    double bootpMs = 0;     // start until the BOOTP request is answered (step 1 "成功")
    double readMs = 0;      // until the read request is granted (step 2 "成功")
    double cpuBenchMs = 0;  // processor time of this process (windows, server, transfers)
    double cpuSimMs = 0;    // and of the simulator (the modules)
};

// Upgrades the first AiCount modules at once; the time until every window shows success, or -1.
double Round(TFwUpWindows &AWindows, TSim &ASim, const QStringList &AFiles, const QStringList &ASha, int AiCount,
             int ALimitMs, TrPhases &APhases)
{
    QList<TFrmDevFwUp *> open;
    for (int i = 0; i < AiCount; ++i) {
        IniFwUp->SetFwUpPath(AFiles[i]);
        IniFwUp->SetFwUpDevMac(cMacs[i]);
        IniFwUp->SetFwUpDevIp(cIps[i]);
        IniFwUp->SetFwUpLoIp("198.18.1.1");
        open << AWindows.ActionFwUpExecute();
        // Several modules boot at once: each window answers only its own module's request.
        open.last()->CheckNoChkMac()->setChecked(false);
    }
    ASim.Read();
    ASim.out.clear();
    const double cpuBench = SelfCpuMs(), cpuSim = ASim.CpuMs();
    QElapsedTimer t;
    t.start();
    for (TFrmDevFwUp *w : open)
        w->cxButtonStartUpClick();
    const QString done = TFwUpRun::StepFormat(2).arg(QStringLiteral("(成功)"));
    const QString answered = TFwUpRun::StepFormat(0).arg(QStringLiteral("(成功)"));
    const QString granted = TFwUpRun::StepFormat(1).arg(QStringLiteral("(成功)"));
    APhases = TrPhases();
    const bool ok = PumpUntil([&] {
        bool all = true, allAnswered = true, allGranted = true;
        for (TFrmDevFwUp *w : open) {
            all = all && w->StepBar()->Caption(2) == done;
            allAnswered = allAnswered && (w->StepBar()->Caption(0) == answered);
            allGranted = allGranted && (w->StepBar()->Caption(1) == granted || w->StepBar()->Caption(2) == done);
        }
        if (allAnswered && APhases.bootpMs == 0)
            APhases.bootpMs = t.nsecsElapsed() / 1e6;
        if (allGranted && APhases.readMs == 0)
            APhases.readMs = t.nsecsElapsed() / 1e6;
        return all;
    }, ALimitMs);
    const double ms = t.nsecsElapsed() / 1e6;
    APhases.cpuBenchMs = SelfCpuMs() - cpuBench;
    APhases.cpuSimMs = ASim.CpuMs() - cpuSim;
    bool exact = ok;
    PumpUntil([&] { ASim.Read(); return ASim.out.count("upgrade-ok") >= AiCount; }, 5000);
    for (int i = 0; i < AiCount; ++i)
        exact = exact && ASim.out.contains(QStringLiteral("upgrade-ok %1 %2 %3").arg(cMacs[i]).arg(4 << 20).arg(ASha[i]).toLatin1());
    if (!exact) {
        for (TFrmDevFwUp *w : open)
            std::printf("    %s: %s | %s | %s\n", qPrintable(w->EditDevMac()->text()), qPrintable(w->StepBar()->Caption(0)),
                        qPrintable(w->StepBar()->Caption(1)), qPrintable(w->StepBar()->Caption(2)));
        std::printf("    simulator: %s\n", ASim.out.constData());
    }
    for (TFrmDevFwUp *w : open)
        w->close();
    QCoreApplication::processEvents();
    return exact ? ms : -1;
}

} // namespace

int main(int argc, char **argv)
{
    DefaultToOffscreen();
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCommandLineParser p;
    p.addOptions({{"sim", "Path of vireo-sim.", "PATH"},
                  {"mod-ns", "Namespace of the modules.", "NS"},
                  {"rounds", "Rounds of each kind (alternating).", "R", "3"},
                  {"limit", "Longest wait for one round, ms.", "MS", "120000"}});
    p.process(app);

    QTemporaryDir dir;
    QStringList files, sha;
    for (int i = 0; i < cMacs.size(); ++i) {
        QByteArray body(4 << 20, Qt::Uninitialized);
        QRandomGenerator g(i + 1);
        g.fillRange(reinterpret_cast<quint32 *>(body.data()), body.size() / 4);
        QFile f(dir.filePath(QStringLiteral("fw%1.bin").arg(i)));
        f.open(QIODevice::WriteOnly);
        f.write("VR01" + body);
        files << f.fileName();
        sha << QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    }

    TSim sim;
    if (!sim.Start(p.value("sim"), p.value("mod-ns"))) {
        std::printf("the simulator did not start: %s\n", sim.out.constData());
        return 1;
    }
    IniFwUp = std::make_unique<TIniFwUp>();
    QMainWindow main;
    TDiscardView view;
    TLogPane pane(&view);
    TFwUpWindows windows(&main, &pane);

    std::vector<double> one, four;
    auto show = [](const char *AsKind, double AMs, const TrPhases &APh) {
        std::printf("    %s %.0f ms: BOOTP answered at %.0f ms, read granted at %.0f ms, transfer %.0f ms; "
                    "processor time %.0f ms here + %.0f ms simulator\n",
                    AsKind, AMs, APh.bootpMs, APh.readMs, AMs - APh.readMs, APh.cpuBenchMs, APh.cpuSimMs);
    };
    for (int r = 0; r < p.value("rounds").toInt(); ++r) {
        TrPhases ph1, ph4;
        one.push_back(Round(windows, sim, files, sha, 1, p.value("limit").toInt(), ph1));
        four.push_back(Round(windows, sim, files, sha, 4, p.value("limit").toInt(), ph4));
        std::printf("  round %d: one upgrade %.0f ms, four at once %.0f ms (-1: failed or not byte-exact)\n", r + 1,
                    one.back(), four.back());
        show("one ", one.back(), ph1);
        show("four", four.back(), ph4);
    }
    const double m1 = Median(one), m4 = Median(four);
    std::printf("4 MiB upgrades: one alone median %.0f ms, four windows at once median %.0f ms, ratio %.2f "
                "(goal <= 2 on two cores); all byte-exact: %s\n",
                m1, m4, m1 > 0 ? m4 / m1 : 0.0,
                std::all_of(one.begin(), one.end(), [](double v) { return v > 0; }) &&
                        std::all_of(four.begin(), four.end(), [](double v) { return v > 0; })
                    ? "yes"
                    : "no");
    return 0;
}
