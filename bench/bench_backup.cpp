// Backing up many modules: vireo-cli backup of every module answering the search, N modules
// read at a time, against the same backup one module at a time (--parallel 1), in the same test
// network and the same run. Every file written is checked against what the simulator holds
// (the catalogue's defaults, the module's own MAC and firmware version). Run by
// scripts/bench_backup.sh inside the workbench namespace.
//
//   bench_backup --cli vireo-cli --catalogue Cmdbase.db --modules 100 --firmware V2.1.7
//                [--parallel 8] [--runs 1] [--config Cfg.ini]
#include "catalogue/uDmSql.h"
#include "model/uOrder.h"
#include "session/uBackupIndex.h"
#include "session/uBackupName.h"
#include "session/uParamSet.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    const size_t n = AValues.size();
    return n == 0 ? 0 : n % 2 ? AValues[n / 2] : (AValues[n / 2 - 1] + AValues[n / 2]) / 2;
}

// One backup into a new folder; seconds, or -1 when the companion failed.
double Backup(const QString &AsCli, const QStringList &AArgs, const QString &AsDir, int AiParallel)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(AsCli, QStringList{"backup", "--all", "-o", AsDir, "--parallel", QString::number(AiParallel)} + AArgs);
    if (!p.waitForFinished(3600 * 1000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "bench_backup: vireo-cli backup --parallel %d ended with %d\n", AiParallel, p.exitCode());
        return -1;
    }
    return t.elapsed() / 1000.0;
}

// What a simulated module holds: the catalogue's defaults, its own MAC and version.
TParamSet Expected(const TOrders &ACatalogue, const QString &AsMac, const QString &AsVer)
{
    TParamSet set;
    for (int i = 0; i < ACatalogue.Count(); ++i) {
        const auto *q = OrderAs<TQueryOrder>(ACatalogue.GetItem(i));
        if (!q)
            continue;
        QString values = q->Params()->GetByIndex(piDef);
        if (q->sCmdWord() == QLatin1String("MAC"))
            values = AsMac;
        else if (q->sCmdWord() == QLatin1String("VER"))
            values = AsVer;
        set.Set(q->sCmdWord(), values);
    }
    return set;
}

// Number of modules whose file is missing or differs from what the simulator holds.
int Check(const QString &AsDir, const TOrders &ACatalogue, int AiModules, const QString &AsVer)
{
    TBackupIndex index;
    QString error;
    if (!index.Load(AsDir, &error)) {
        std::fprintf(stderr, "bench_backup: %s\n", qPrintable(error));
        return AiModules;
    }
    int bad = AiModules - int(index.Entries().size());
    for (const TrBackupEntry &e : index.Entries()) {
        TParamSet got;
        const bool read = TParamSet::FromFile(QDir(AsDir).filePath(e.sFile), &got, &error);
        const TParamSet want = Expected(ACatalogue, e.sMac, AsVer);
        if (!e.bOk || !read || got.ToText() != want.ToText()) {
            ++bad;
            std::fprintf(stderr, "bench_backup: %s differs from the simulator\n", qPrintable(e.sMac));
        }
    }
    return bad;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOptions({{"cli", "vireo-cli to run.", "PATH"},
                  {"catalogue", "The shipped catalogue.", "FILE"},
                  {"modules", "Modules the simulator plays.", "N", "100"},
                  {"firmware", "Their firmware version.", "VER", "V2.1.7"},
                  {"parallel", "Modules at a time of the measured backup.", "N", "8"},
                  {"runs", "Runs of each (medians printed).", "N", "1"},
                  {"config", "Settings file for vireo-cli (default: none, the defaults).", "FILE"}});
    p.process(app);
    const QString cli = p.value("cli");
    const int modules = p.value("modules").toInt();
    const int parallel = p.value("parallel").toInt();
    const int runs = std::max(1, p.value("runs").toInt());
    TDataModuleSql dm;
    TOrders catalogue;
    QString error;
    if (!dm.SetDatabase(p.value("catalogue"), &error) || !dm.DefQueryOrders(&catalogue, &error)) {
        std::fprintf(stderr, "bench_backup: %s\n", qPrintable(error));
        return 2;
    }
    QStringList args{"--catalogue", p.value("catalogue"), "--wait", "1500"};
    QTemporaryDir tmp;
    QString cfg = p.value("config");
    if (cfg.isEmpty()) {
        // The shipped defaults, with room for every module in the list.
        cfg = tmp.filePath("Cfg.ini");
        QFile f(cfg);
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        f.write("[Search]\r\nMaxDevices=60000\r\n");
    }
    args << "--config" << cfg;

    std::vector<double> fast, slow;
    int lost = 0;
    for (int r = 0; r < runs; ++r) {
        const QString a = tmp.filePath(QStringLiteral("p%1-%2").arg(parallel).arg(r));
        const QString b = tmp.filePath(QStringLiteral("p1-%1").arg(r));
        const double tf = Backup(cli, args, a, parallel);
        const double ts = Backup(cli, args, b, 1);
        if (tf < 0 || ts < 0)
            return 1;
        fast.push_back(tf);
        slow.push_back(ts);
        lost += Check(a, catalogue, modules, p.value("firmware")) + Check(b, catalogue, modules, p.value("firmware"));
        std::printf("run %d: --parallel %d %.1f s, --parallel 1 %.1f s, ratio %.2f\n", r + 1, parallel, tf, ts, ts / tf);
        std::fflush(stdout);
    }
    const double mf = Median(fast), ms = Median(slow);
    std::printf("backup of %d modules, %d commands each: --parallel %d %.1f s (%.0f ms a module), --parallel 1 %.1f s; "
                "%.2fx faster (goal 5x); modules lost or differing: %d\n",
                modules, catalogue.Count(), parallel, mf, 1000 * mf / modules, ms, ms / mf, lost);
    return lost == 0 ? 0 : 1;
}
