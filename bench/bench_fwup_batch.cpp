// Batch upgrade: 16 simulated modules, 4 at a time, against one upgrade four times over (the
// four waves a batch of 16 needs, were each as fast as one module alone; goal <= 1.3). Every
// image is checked byte for byte by the simulator's digest, and the memory of this process is
// sampled during each kind of run (it must stay flat: images are streamed from the file, never
// held). Run by scripts/bench_fleet.sh inside the workbench namespace of a test network; the
// simulator is started in the module namespace, its modules at 198.18.1.2 onwards.
//
//   bench_fwup_batch --sim PATH --mod-ns NS [--modules 16] [--parallel 4] [--mib 4] [--rounds 3]
#include "bench_common.h"

#include "fwup/uFwUpBatch.h"
#include "fwup/uFwUpSvr.h"

#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QString Mac(int AiModule) { return QStringLiteral("02560000AA%1").arg(AiModule, 2, 16, QLatin1Char('0')).toUpper(); }
QString Ip(int AiModule) { return QStringLiteral("198.18.1.%1").arg(AiModule + 1); }

struct TSim
{
    QProcess proc;
    QByteArray out;
    bool Start(const QString &AsSim, const QString &AsNs, int AiModules)
    {
        proc.start("ip", {"netns", "exec", AsNs, AsSim, "--upgrade", "--no-udp", "--ip", Ip(1), "--modules",
                          QString::number(AiModules), "--mac", Mac(1), "--tftp-option", "blksize=1428",
                          "--bootp-retry", "300"});
        return PumpUntil([&] { Read(); return out.contains("vireo-sim ready"); }, 15000);
    }
    void Read() { out += proc.readAllStandardOutput(); }
    ~TSim()
    {
        proc.terminate();
        proc.waitForFinished(3000);
    }
};

double RssMiB()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double LoadAverage()
{
    QFile f("/proc/loadavg");
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

struct TRun
{
    double ms = -1;         // until the batch finished; -1 when a module failed or was not byte-exact
    double rssGrowMiB = 0;  // peak RSS during the run above RSS before it
};

// Upgrades modules AFirst..ALast (1-based) with AiParallel at a time.
TRun Batch(const std::shared_ptr<TFwUpSvr> &ASvr, TSim &ASim, const QString &AsFile, const QByteArray &ASha,
           qint64 AiImage, int AFirst, int ALast, int AiParallel)
{
    std::vector<TrFwUpTarget> targets;
    for (int i = AFirst; i <= ALast; ++i)
        targets.push_back(TrFwUpTarget{Mac(i), Ip(i), "198.18.1.1", 0, QString()});
    TFwUpBatch batch(ASvr);
    batch.SetParallel(AiParallel);
    bool done = false;
    QObject::connect(&batch, &TFwUpBatch::finished, [&] { done = true; });
    ASim.Read();
    ASim.out.clear();
    const double rssBefore = RssMiB();
    double rssPeak = rssBefore;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] { rssPeak = std::max(rssPeak, RssMiB()); });
    sample.start(50);
    QElapsedTimer t;
    t.start();
    TRun run;
    if (!batch.Start(AsFile, targets)) {
        std::printf("    batch refused: %s\n", qPrintable(batch.LastError()));
        return run;
    }
    PumpUntil([&] { return done; }, 300000);
    const double ms = t.nsecsElapsed() / 1e6;
    sample.stop();
    run.rssGrowMiB = rssPeak - rssBefore;
    bool exact = done && batch.CountIn(rsSucceeded) == int(targets.size());
    PumpUntil([&] { ASim.Read(); return ASim.out.count("upgrade-ok") >= int(targets.size()); }, 5000);
    for (int i = AFirst; i <= ALast; ++i)
        exact = exact && ASim.out.contains(QStringLiteral("upgrade-ok %1 %2 %3").arg(Mac(i)).arg(AiImage).arg(ASha).toLatin1());
    if (!exact) {
        for (int i = 0; i < batch.RowCount(); ++i)
            std::printf("    %s: %s\n", qPrintable(batch.Row(i).Target.sMac), qPrintable(batch.Row(i).sResult));
        std::printf("    simulator: %s\n", ASim.out.constData());
    }
    run.ms = exact ? ms : -1;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCommandLineParser p;
    p.addOptions({{"sim", "Path of vireo-sim.", "PATH"},
                  {"mod-ns", "Namespace of the modules.", "NS"},
                  {"modules", "Modules of the batch.", "N", "16"},
                  {"parallel", "Modules upgraded at once.", "N", "4"},
                  {"mib", "Image size, MiB.", "N", "4"},
                  {"rounds", "Rounds of each kind (alternating).", "R", "3"}});
    p.process(app);
    const int modules = p.value("modules").toInt();
    const int parallel = p.value("parallel").toInt();
    const qint64 image = qint64(p.value("mib").toInt()) << 20;

    QTemporaryDir dir;
    QByteArray body(int(image), Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(body.data()), body.size() / 4);
    QFile f(dir.filePath("fw.bin"));
    f.open(QIODevice::WriteOnly);
    f.write("VR01" + body);
    f.close();
    const QByteArray sha = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    body = QByteArray();   // the image is the file's only

    TSim sim;
    if (!sim.Start(p.value("sim"), p.value("mod-ns"), modules)) {
        std::printf("the simulator did not start: %s\n", sim.out.constData());
        return 1;
    }
    auto svr = std::make_shared<TFwUpSvr>();
    std::printf("load average at start: %.2f (2 cores, shared); RSS %.1f MiB\n", LoadAverage(), RssMiB());
    const int waves = (modules + parallel - 1) / parallel;
    std::vector<double> singles, batches, singleRss, batchRss;
    for (int r = 0; r < p.value("rounds").toInt(); ++r) {
        double one = 0, rssOne = 0;
        for (int w = 0; w < waves && one >= 0; ++w) {
            const TRun s = Batch(svr, sim, f.fileName(), sha, image, 1 + w % modules, 1 + w % modules, 1);
            one = s.ms < 0 ? -1 : one + s.ms;
            rssOne = std::max(rssOne, s.rssGrowMiB);
        }
        const TRun b = Batch(svr, sim, f.fileName(), sha, image, 1, modules, parallel);
        singles.push_back(one);
        batches.push_back(b.ms);
        singleRss.push_back(rssOne);
        batchRss.push_back(b.rssGrowMiB);
        std::printf("  round %d: one upgrade x %d %.0f ms (RSS +%.1f MiB), %d modules %d at a time %.0f ms "
                    "(RSS +%.1f MiB) (-1: failed or not byte-exact)\n",
                    r + 1, waves, one, rssOne, modules, parallel, b.ms, b.rssGrowMiB);
    }
    const double ms1 = Median(singles), msb = Median(batches);
    const bool exact = std::all_of(singles.begin(), singles.end(), [](double v) { return v > 0; })
                       && std::all_of(batches.begin(), batches.end(), [](double v) { return v > 0; });
    std::printf("batch upgrade of %d modules (%lld MiB each) %d at a time: median %.0f ms against one upgrade x %d "
                "median %.0f ms, ratio %.2f (goal <= 1.3); RSS growth during a run: one upgrade %.1f MiB, batch %.1f "
                "MiB (medians); all byte-exact: %s; load average now %.2f\n",
                modules, static_cast<long long>(image >> 20), parallel, msb, waves, ms1, ms1 > 0 ? msb / ms1 : 0.0,
                Median(singleRss), Median(batchRss), exact ? "yes" : "no", LoadAverage());
    return exact ? 0 : 1;
}
