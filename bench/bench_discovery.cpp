// Discovery of many modules: the time until every answer is in the registry, against the
// time the same answers take to reach a bare UDP socket, in the same test network. Run by
// scripts/bench.sh inside the workbench namespace, with vireo-sim playing the modules.
//
//   bench_discovery --modules 1000 [--rounds 7] [--port 48899] [--local 198.18.1.1]
#include "bench_common.h"

#include "support/uPublic.h"
#include "support/uRichEditCtrl.h"
#include "trx/uUdpTrx.h"

#include <QCommandLineParser>
#include <QProcess>
#include <QUdpSocket>

#include <cstdio>
#include <sys/resource.h>

namespace {

struct TRound
{
    double ms = 0;
    int received = 0;
};

TRound BareRound(const QHostAddress &ALocal, quint16 APort, int AiExpected)
{
    QUdpSocket s;
    TRound r;
    if (!s.bind(ALocal, APort, QAbstractSocket::DontShareAddress)) {
        std::fprintf(stderr, "bare socket: %s\n", qPrintable(s.errorString()));
        return r;
    }
    s.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 * 1024 * 1024);
    QElapsedTimer t;
    // The least work that takes every answer: bytes into one buffer, nothing else.
    char buf[8192];
    QObject::connect(&s, &QUdpSocket::readyRead, [&] {
        while (s.hasPendingDatagrams()) {
            if (s.readDatagram(buf, sizeof buf) >= 0 && ++r.received == AiExpected)
                r.ms = t.nsecsElapsed() / 1e6;
        }
    });
    t.start();
    s.writeDatagram(gsDefSearchWord.toLatin1(), QHostAddress(gsBroadcastIp), APort);
    PumpUntil([&] { return r.received >= AiExpected; }, 5000);
    PumpUntil([] { return false; }, 100); // late or duplicate answers
    if (r.received < AiExpected)
        r.ms = t.nsecsElapsed() / 1e6;
    return r;
}

TRound TrxRound(TUdpTrx &ATrx, int AiExpected)
{
    TRound r;
    QElapsedTimer t;
    ATrx.RegisterOnNewDev([&](TDevice *) {
        if (++r.received == AiExpected)
            r.ms = t.nsecsElapsed() / 1e6;
    });
    t.start();
    ATrx.Search();
    PumpUntil([&] { return r.received >= AiExpected; }, 5000);
    PumpUntil([] { return false; }, 100);
    if (r.received < AiExpected)
        r.ms = t.nsecsElapsed() / 1e6;
    r.received = ATrx.GetDevices()->Count();
    ATrx.SetIsActive(false); // free the port for the next bare round
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCommandLineParser p;
    p.addOptions({{"modules", "Modules answering.", "N", "1000"},
                  {"rounds", "Rounds of each kind (alternating).", "R", "7"},
                  {"port", "Search port.", "P", "48899"},
                  {"local", "The workbench's address for the bare socket.", "IP", "198.18.1.1"},
                  {"cli", "Path of vireo-cli, to measure its peak memory for one search.", "PATH"}});
    p.process(app);
    const int n = p.value("modules").toInt();
    const int rounds = p.value("rounds").toInt();
    const quint16 port = quint16(p.value("port").toUInt());
    const QHostAddress local(p.value("local"));

    TBenchSearchTrx search(port);
    TUdpTrx &trx = search.trx;
    // one warm-up round of each
    BareRound(local, port, n);
    TrxRound(trx, n);

    std::vector<double> bare, reg;
    int bareLost = 0, regLost = 0;
    for (int i = 0; i < rounds; ++i) {
        const TRound b = BareRound(local, port, n);
        const TRound t = TrxRound(trx, n);
        bare.push_back(b.ms);
        reg.push_back(t.ms);
        bareLost = std::max(bareLost, n - b.received);
        regLost = std::max(regLost, n - t.received);
        std::printf("  round %d: bare socket %.2f ms (%d answers), registry %.2f ms (%d devices)\n", i + 1, b.ms,
                    b.received, t.ms, t.received);
    }
    const double mb = Median(bare), mt = Median(reg);
    std::printf("discovery of %d modules: bare socket median %.2f ms, registry median %.2f ms, "
                "ratio %.2f (target < 1.5); most answers lost in a round: bare %d, registry %d\n",
                n, mb, mt, mb > 0 ? mt / mb : 0.0, bareLost, regLost);

    if (p.isSet("cli")) {
        QProcess cli;
        cli.start(p.value("cli"), {"search", "--port", QString::number(port), "--wait", "1500"});
        cli.waitForFinished(30000);
        const int lines = cli.readAllStandardOutput().count('\n');
        rusage ru{};
        getrusage(RUSAGE_CHILDREN, &ru);
        std::printf("vireo-cli search: %d devices listed, peak memory (max RSS) %.1f MiB\n", lines,
                    ru.ru_maxrss / 1024.0);
    }
    return 0;
}
