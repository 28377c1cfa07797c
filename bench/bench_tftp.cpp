// TFTP throughput on loopback: the same real clients (curl, atftp) fetch the same file
// from our TFTP service and from tftpd-hpa with the same options. Runs alternate between
// the servers and medians are compared; pin the whole run to one CPU (taskset -c 0),
// as scripts/bench_tftp.sh does, or cross-CPU wake-ups dominate lock-step TFTP.
//
//   bench_tftp [--hpa /path/to/in.tftpd] [--size MIB] [--runs N]
#include "fwup/uTftpSvr.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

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

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Fetches FILE from 127.0.0.1:APort with the case's client; seconds, or -1 on failure.
double Fetch(const TrCase &ACase, quint16 APort, const QString &AsOut, qint64 AiExpect)
{
    QFile::remove(AsOut);
    QStringList args;
    if (ACase.sTool == "curl")
        args << "-s" << "-S" << "--max-time" << "120" << ACase.Args << "-o" << AsOut
             << QStringLiteral("tftp://127.0.0.1:%1/f.bin").arg(APort);
    else
        args << ACase.Args << "-g" << "-r" << "f.bin" << "-l" << AsOut << "127.0.0.1" << QString::number(APort);
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(ACase.sTool, args);
    if (!p.waitForFinished(130000) || p.exitCode() != 0)
        return -1;
    const double s = t.nsecsElapsed() / 1e9;
    return QFileInfo(AsOut).size() == AiExpect ? s : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString hpa, only;
    int sizeMiB = 16, runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString k = QString::fromLocal8Bit(argv[i]), v = QString::fromLocal8Bit(argv[i + 1]);
        if (k == "--hpa")
            hpa = v;
        else if (k == "--size")
            sizeMiB = v.toInt();
        else if (k == "--runs")
            runs = v.toInt();
        else if (k == "--only")
            only = v;
    }
    QTextStream out(stdout);
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    const QString file = dir.filePath("f.bin");
    const qint64 size = qint64(sizeMiB) * 1024 * 1024;
    {
        QByteArray data(int(size), Qt::Uninitialized);
        QRandomGenerator g(1);
        g.fillRange(reinterpret_cast<quint32 *>(data.data()), int(size / 4));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(data);
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                    QFileDevice::ReadGroup);
    const QString outFile = QDir::temp().filePath(QStringLiteral("bench_tftp_%1.out").arg(QCoreApplication::applicationPid()));

    TTftpServer ours;
    ours.AddBinding("127.0.0.1", 0);
    ours.OnReadFile = [&](const QString &, const TPeerInfo &, bool &AbGrant, std::unique_ptr<QIODevice> &AStream) {
        auto f = std::make_unique<QFile>(file);
        if (f->open(QIODevice::ReadOnly)) {
            AStream = std::move(f);
            AbGrant = true;
        }
    };
    QString err;
    if (!ours.SetActive(true, &err)) {
        out << "cannot start our service: " << err << "\n";
        return 1;
    }
    const quint16 ourPort = ours.Binding(0).iPort;

    std::unique_ptr<QProcess> hpaProc;
    const quint16 hpaPort = quint16(20000 + QCoreApplication::applicationPid() % 20000);
    if (!hpa.isEmpty()) {
        hpaProc = std::make_unique<QProcess>();
        // Foreground, loopback only, an unprivileged port, files from the bench folder.
        hpaProc->start(hpa, {"-L", "-a", QStringLiteral("127.0.0.1:%1").arg(hpaPort), "-s", dir.path()});
        if (!hpaProc->waitForStarted(5000)) {
            out << "cannot start " << hpa << "\n";
            return 1;
        }
        QThread::msleep(300);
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
    if (hpaProc) {
        hpaProc->terminate();
        hpaProc->waitForFinished(2000);
    }
    ours.SetActive(false);
    return 0;
}
