// TFTP throughput on loopback: the same real clients (curl, atftp) fetch the same file
// from our TFTP service and from tftpd-hpa with the same options. Runs alternate between
// the servers and medians are compared; pin the whole run to one CPU (taskset -c 0),
// as scripts/bench_tftp.sh does, or cross-CPU wake-ups dominate lock-step TFTP.
//
//   bench_tftp [--hpa /path/to/in.tftpd] [--size MIB] [--runs N]
#include "bench_tftp_common.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

struct TrCase {
    QString sName;
    QString sTool;
    QStringList Args;     // client options
    bool bHpa;            // tftpd-hpa serves it too (it has no windowsize)
    int iBlk;             // block size the case compares at
};

// Fetches FILE from 127.0.0.1:APort with the case's client; seconds, or -1 on failure.
double Fetch(const TrCase &ACase, quint16 APort, const QString &AsOut, qint64 AiExpect)
{
    return TimedFetch(ACase.sTool, TftpClientArgs(ACase.sTool, ACase.Args, "127.0.0.1", APort, AsOut, 120), AsOut,
                      AiExpect, 120);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QMap<QString, QString> args = BenchArgs(argc, argv);
    const QString hpa = args.value("hpa"), only = args.value("only");
    const int sizeMiB = args.value("size", "16").toInt(), runs = args.value("runs", "5").toInt();
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString file = dir.filePath("f.bin");
    const qint64 size = qint64(sizeMiB) * 1024 * 1024;
    WriteBenchFile(dir.path(), size);
    const QString outFile = QDir::temp().filePath(QStringLiteral("bench_tftp_%1.out").arg(QCoreApplication::applicationPid()));

    TTftpServer ours;
    QString err;
    if (!StartOurTftp(ours, "127.0.0.1", file, &err)) {
        out << "cannot start our service: " << err << "\n";
        return 1;
    }
    const quint16 ourPort = ours.Binding(0).iPort;

    std::unique_ptr<QProcess> hpaProc;
    const quint16 hpaPort = HpaPort();
    if (!hpa.isEmpty() && !(hpaProc = StartHpa(hpa, "127.0.0.1", dir.path()))) {
        out << "cannot start " << hpa << "\n";
        return 1;
    }

    std::vector<TrCase> cases;
    const bool haveCurl = !QStandardPaths::findExecutable("curl").isEmpty();
    const bool haveAtftp = !QStandardPaths::findExecutable("atftp").isEmpty();
    if (haveCurl) {
        cases.push_back({"curl 512 (no options)", "curl", {"--tftp-no-options"}, true, 512});
        cases.push_back({"curl blksize 1428", "curl", {"--tftp-blksize", "1428"}, true, 1428});
        cases.push_back({"curl blksize 8192", "curl", {"--tftp-blksize", "8192"}, true, 8192});
    }
    if (haveAtftp) {
        cases.push_back({"atftp 512 (no options)", "atftp", {}, true, 512});
        cases.push_back({"atftp blksize 1428", "atftp", {"--option", "blksize 1428"}, true, 1428});
        cases.push_back({"atftp blksize 8192", "atftp", {"--option", "blksize 8192"}, true, 8192});
        cases.push_back({"atftp 512 windowsize 16", "atftp", {"--option", "windowsize 16"}, false, 512});
        cases.push_back({"atftp blksize 1428 windowsize 16", "atftp",
                         {"--option", "blksize 1428", "--option", "windowsize 16"}, false, 1428});
        cases.push_back({"atftp blksize 8192 windowsize 16", "atftp",
                         {"--option", "blksize 8192", "--option", "windowsize 16"}, false, 8192});
    }

    out << QStringLiteral("TFTP throughput, %1 MiB on loopback, medians of %2 alternated runs\n").arg(sizeMiB).arg(runs);
    out << QStringLiteral("%1 %2 %3 %4\n").arg("case", -36).arg("ours s", 9).arg("tftpd-hpa s", 12).arg("hpa/ours", 9);
    out.flush();
    // Per client and block size: the fastest lock-step median of either server, and ours with a window.
    std::map<std::pair<QString, int>, double> bestLockStep;
    std::map<std::pair<QString, int>, double> oursWindow;
    for (const TrCase &c : cases) {
        if (!only.isEmpty() && !c.sName.contains(only))
            continue;
        std::vector<double> o, h;
        bool failed = false;
        for (int r = 0; r < runs && !failed; ++r) {
            const double a = Fetch(c, ourPort, outFile, size);
            failed = a < 0;
            o.push_back(a);
            if (c.bHpa && hpaProc) {
                const double b = Fetch(c, hpaPort, outFile, size);
                failed = failed || b < 0;
                h.push_back(b);
            }
        }
        if (failed) {
            out << QStringLiteral("%1 failed\n").arg(c.sName, -36);
            continue;
        }
        const double mo = Median(o), mh = Median(h);
        if (c.bHpa) {
            double &best = bestLockStep[{c.sTool, c.iBlk}];
            best = best == 0 ? mo : std::min(best, mo);
            if (mh > 0)
                best = std::min(best, mh);
        } else {
            oursWindow[{c.sTool, c.iBlk}] = mo;
        }
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(c.sName, -36)
                   .arg(mo, 9, 'f', 3)
                   .arg(mh > 0 ? QString::number(mh, 'f', 3) : QStringLiteral("-"), 12)
                   .arg(mh > 0 ? QString::number(mh / mo, 'f', 2) : QStringLiteral("-"), 9);
        out.flush();
    }
    out << "ours with windowsize 16 against the fastest lock-step server, same client and block size:\n";
    for (const auto &w : oursWindow)
        if (bestLockStep.count(w.first))
            out << QStringLiteral("  %1 blksize %2: %3x as fast\n")
                       .arg(w.first.first).arg(w.first.second, 5).arg(bestLockStep[w.first] / w.second, 0, 'f', 2);
    QFile::remove(outFile);
    StopHpa(hpaProc);
    ours.SetActive(false);
    return 0;
}
