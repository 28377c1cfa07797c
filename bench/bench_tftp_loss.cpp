// TFTP under packet loss, in a test network (scripts/bench_tftp_loss.sh builds it and starts
// this program in the workbench namespace, with 5 % of the packets to the module namespace
// dropped by a packet filter rule there). Our service and tftpd-hpa serve the same 1 MiB file
// to the same clients, which run in the module namespace:
//   - curl at blksize 1428 with loss both ways (this program adds a drop rule for the packets
//     coming in to its own namespace for these runs), asking for its default "timeout 6";
//   - atftp at blksize 1428 with loss of the server's packets only (it cannot take lost ACKs).
// Then, on loopback without loss, a simulated slow boot loader (20 ms before each ACK) fetches
// from our service and the retransmissions are counted (a good timer makes none).
//
//   bench_tftp_loss --client-ns NS [--server-ip IP] [--hpa /path/to/in.tftpd] [--runs N]
//                   [--loss P]
#include "bench_tftp_common.h"

#include "fwup/uTftpClient.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

bool Iptables(const QStringList &AArgs)
{
    return QProcess::execute("iptables", AArgs) == 0;
}

// One fetch by a client in the client namespace; seconds, or -1 on failure or a wrong size.
double Fetch(const QString &ANs, const QString &ATool, const QString &AIp, quint16 APort, const QString &AsOut,
             qint64 AiExpect)
{
    const QStringList options = ATool == "curl" ? QStringList{"--tftp-blksize", "1428"}
                                                : QStringList{"--option", "blksize 1428"};
    return TimedFetch("ip", QStringList{"netns", "exec", ANs, ATool} + TftpClientArgs(ATool, options, AIp, APort, AsOut, 300),
                      AsOut, AiExpect, 300);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QMap<QString, QString> args = BenchArgs(argc, argv);
    const QString hpa = args.value("hpa"), clientNs = args.value("client-ns");
    const QString serverIp = args.value("server-ip", "198.18.1.1");
    const int runs = args.value("runs", "3").toInt();
    const double loss = args.value("loss", "0.05").toDouble();
    QTextStream out(stdout);
    if (clientNs.isEmpty()) {
        out << "run me through scripts/bench_tftp_loss.sh (needs --client-ns)\n";
        return 2;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("f.bin");
    const qint64 size = 1024 * 1024;
    const QByteArray data = WriteBenchFile(dir.path(), size);
    const QString outFile = QDir::temp().filePath(QStringLiteral("bench_tftp_loss_%1.out").arg(QCoreApplication::applicationPid()));

    std::mutex mx;
    QStringList statuses;
    TTftpServer ours;   // default timing: adaptive
    ours.OnStatus = [&](const QString &s) {
        std::lock_guard<std::mutex> g(mx);
        statuses << s;
    };
    QString err;
    if (!StartOurTftp(ours, serverIp, file, &err)) {
        out << "cannot start our service: " << err << "\n";
        return 1;
    }
    const quint16 ourPort = ours.Binding(0).iPort;
    std::unique_ptr<QProcess> hpaProc;
    const quint16 hpaPort = HpaPort();
    if (!hpa.isEmpty() && !(hpaProc = StartHpa(hpa, serverIp, dir.path()))) {
        out << "cannot start " << hpa << "\n";
        return 1;
    }

    const QStringList inRule{"INPUT", "-p", "udp", "-m", "statistic", "--mode", "random", "--probability",
                             QString::number(loss), "-j", "DROP"};
    out << QStringLiteral("TFTP, 1 MiB at blksize 1428, %1 % loss, medians of %2 alternated runs (indicative on a busy machine)\n")
               .arg(loss * 100).arg(runs);
    out << QStringLiteral("%1 %2 %3 %4\n").arg("case", -44).arg("ours s", 9).arg("tftpd-hpa s", 12).arg("hpa/ours", 9);
    out.flush();
    struct TrCase {
        QString sName, sTool;
        bool bLossBothWays;
    };
    for (const TrCase &c : {TrCase{"curl, loss both ways (asks timeout 6)", "curl", true},
                            TrCase{"atftp, loss of the server's packets", "atftp", false}}) {
        if (c.bLossBothWays && !Iptables(QStringList{"-A"} + inRule)) {
            out << "cannot add the drop rule here\n";
            continue;
        }
        std::vector<double> o, h;
        int failedOurs = 0, failedHpa = 0;
        for (int r = 0; r < runs; ++r) {
            const double a = Fetch(clientNs, c.sTool, serverIp, ourPort, outFile, size);
            if (a < 0)
                ++failedOurs;
            else
                o.push_back(a);
            if (hpaProc) {
                const double b = Fetch(clientNs, c.sTool, serverIp, hpaPort, outFile, size);
                if (b < 0)
                    ++failedHpa;
                else
                    h.push_back(b);
            }
        }
        if (c.bLossBothWays)
            Iptables(QStringList{"-D"} + inRule);
        const double mo = o.empty() ? -1 : Median(o), mh = h.empty() ? -1 : Median(h);
        out << QStringLiteral("%1 %2 %3 %4%5\n")
                   .arg(c.sName, -44)
                   .arg(mo >= 0 ? QString::number(mo, 'f', 2) : QStringLiteral("failed"), 9)
                   .arg(mh >= 0 ? QString::number(mh, 'f', 2) : QString::fromLatin1(hpaProc ? "failed" : "-"), 12)
                   .arg(mo > 0 && mh > 0 ? QString::number(mh / mo, 'f', 1) : QStringLiteral("-"), 9)
                   .arg(failedOurs || failedHpa ? QStringLiteral("  (failed runs: ours %1, hpa %2)").arg(failedOurs).arg(failedHpa)
                                                : QString());
        out.flush();
    }
    StopHpa(hpaProc);
    ours.SetActive(false);

    // A slow boot loader on loopback, no loss: 20 ms before each ACK.
    TTftpServer slow;
    slow.OnStatus = ours.OnStatus;
    {
        std::lock_guard<std::mutex> g(mx);
        statuses.clear();
    }
    if (!StartOurTftp(slow, "127.0.0.1", file, &err)) {
        out << "cannot start the loopback service: " << err << "\n";
        return 1;
    }
    TrTftpFetch f;
    f.Server = {0x7F000001, slow.Binding(0).iPort};
    f.Options = {{"blksize", "1428"}};
    f.iTimeoutMs = 5000;
    f.DropOut = [](int n) {
        if (n > 0)
            QThread::msleep(20);
        return false;
    };
    QElapsedTimer t;
    t.start();
    const TrTftpFetchResult r = TftpFetch(f);
    const double secs = t.nsecsElapsed() / 1e9;
    QThread::msleep(200);
    int retransmits = -1;
    {
        std::lock_guard<std::mutex> g(mx);
        for (const QString &s : statuses) {
            const QRegularExpressionMatch m = QRegularExpression("(\\d+) retransmissions").match(s);
            if (m.hasMatch())
                retransmits = m.captured(1).toInt();
        }
    }
    out << QStringLiteral("slow boot loader (20 ms before each ACK, %1 blocks, no loss): %2, %3 s, "
                          "%4 retransmissions by the service, %5 duplicate blocks at the loader\n")
               .arg(r.uiBlocks)
               .arg(r.bOk && r.Data == data ? QStringLiteral("byte-exact") : QStringLiteral("FAILED ") + r.sError)
               .arg(secs, 0, 'f', 2)
               .arg(retransmits)
               .arg(r.iDuplicates);
    slow.SetActive(false);
    QFile::remove(outFile);
    return 0;
}
