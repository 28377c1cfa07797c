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
#include "fwup/uTftpClient.h"
#include "fwup/uTftpSvr.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool Iptables(const QStringList &AArgs)
{
    return QProcess::execute("iptables", AArgs) == 0;
}

// One fetch by a client in the client namespace; seconds, or -1 on failure or a wrong size.
double Fetch(const QString &ANs, const QString &ATool, const QString &AIp, quint16 APort, const QString &AsOut,
             qint64 AiExpect)
{
    QFile::remove(AsOut);
    QStringList args{"netns", "exec", ANs, ATool};
    if (ATool == "curl")
        args << "-s" << "-S" << "--max-time" << "300" << "--tftp-blksize" << "1428" << "-o" << AsOut
             << QStringLiteral("tftp://%1:%2/f.bin").arg(AIp).arg(APort);
    else
        args << "--option" << "blksize 1428" << "-g" << "-r" << "f.bin" << "-l" << AsOut << AIp
             << QString::number(APort);
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start("ip", args);
    if (!p.waitForFinished(310000) || p.exitCode() != 0)
        return -1;
    const double s = t.nsecsElapsed() / 1e9;
    return QFileInfo(AsOut).size() == AiExpect ? s : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString hpa, clientNs, serverIp = "198.18.1.1";
    int runs = 3;
    double loss = 0.05;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString k = QString::fromLocal8Bit(argv[i]), v = QString::fromLocal8Bit(argv[i + 1]);
        if (k == "--hpa")
            hpa = v;
        else if (k == "--client-ns")
            clientNs = v;
        else if (k == "--server-ip")
            serverIp = v;
        else if (k == "--runs")
            runs = v.toInt();
        else if (k == "--loss")
            loss = v.toDouble();
    }
    QTextStream out(stdout);
    if (clientNs.isEmpty()) {
        out << "run me through scripts/bench_tftp_loss.sh (needs --client-ns)\n";
        return 2;
    }
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString file = dir.filePath("f.bin");
    const qint64 size = 1024 * 1024;
    QByteArray data(int(size), Qt::Uninitialized);
    QRandomGenerator(1).fillRange(reinterpret_cast<quint32 *>(data.data()), int(size / 4));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(data);
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    const QString outFile = QDir::temp().filePath(QStringLiteral("bench_tftp_loss_%1.out").arg(QCoreApplication::applicationPid()));

    std::mutex mx;
    QStringList statuses;
    TTftpServer ours;   // default timing: adaptive
    ours.AddBinding(serverIp, 0);
    ours.OnReadFile = [&](const QString &, const TPeerInfo &, bool &AbGrant, std::unique_ptr<QIODevice> &AStream) {
        auto f = std::make_unique<QFile>(file);
        if (f->open(QIODevice::ReadOnly)) {
            AStream = std::move(f);
            AbGrant = true;
        }
    };
    ours.OnStatus = [&](const QString &s) {
        std::lock_guard<std::mutex> g(mx);
        statuses << s;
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
        hpaProc->start(hpa, {"-L", "-a", QStringLiteral("%1:%2").arg(serverIp).arg(hpaPort), "-s", dir.path()});
        if (!hpaProc->waitForStarted(5000)) {
            out << "cannot start " << hpa << "\n";
            return 1;
        }
        QThread::msleep(300);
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
        const double mo = Median(o), mh = Median(h);
        out << QStringLiteral("%1 %2 %3 %4%5\n")
                   .arg(c.sName, -44)
                   .arg(mo >= 0 ? QString::number(mo, 'f', 2) : QStringLiteral("failed"), 9)
                   .arg(mh >= 0 ? QString::number(mh, 'f', 2) : QString::fromLatin1(hpaProc ? "failed" : "-"), 12)
                   .arg(mo > 0 && mh > 0 ? QString::number(mh / mo, 'f', 1) : QStringLiteral("-"), 9)
                   .arg(failedOurs || failedHpa ? QStringLiteral("  (failed runs: ours %1, hpa %2)").arg(failedOurs).arg(failedHpa)
                                                : QString());
        out.flush();
    }
    if (hpaProc) {
        hpaProc->terminate();
        hpaProc->waitForFinished(2000);
    }
    ours.SetActive(false);

    // A slow boot loader on loopback, no loss: 20 ms before each ACK.
    TTftpServer slow;
    slow.AddBinding("127.0.0.1", 0);
    slow.OnReadFile = ours.OnReadFile;
    slow.OnStatus = ours.OnStatus;
    {
        std::lock_guard<std::mutex> g(mx);
        statuses.clear();
    }
    if (!slow.SetActive(true, &err)) {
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
