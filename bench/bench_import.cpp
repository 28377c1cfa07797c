// Import of a long parameter file into many modules: the window's import group sending a
// 10,000-line text in packets of at most 1,024 characters (no pause) to every ticked module,
// against a bare UDP socket sending the same packets to the same addresses; and the longest
// stall of the window's event loop meanwhile (a timer that records its own lateness).
// Run by scripts/bench_files.sh inside a test network.
#include "bench_common.h"
#include "bench_window.h"

#include "session/uParamFile.h"
#include "support/uIniOpt.h"
#include "ui/files/uImportGroup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPlainTextEdit>
#include <QUdpSocket>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCommandLineParser p;
    p.addOptions({{"modules", "Modules ticked.", "N", "10"},
                  {"lines", "Lines of the file.", "L", "10000"},
                  {"max-len", "MaxSendBufLen.", "C", "1024"},
                  {"rounds", "Rounds of each kind (alternating).", "R", "5"},
                  {"port", "Search port.", "P", "48899"},
                  {"local", "The workbench's address for the bare socket.", "IP", "198.18.1.1"}});
    p.process(app);
    const int n = p.value("modules").toInt();
    const int rounds = p.value("rounds").toInt();
    const quint16 port = quint16(p.value("port").toUInt());

    IniOpt = std::make_unique<TIniOpt>();
    IniOpt->SetATMaxSendBufLen(p.value("max-len").toInt());
    IniOpt->SetATSendOrdersDelayMs(0);

    QString text;
    for (int i = 0; i < p.value("lines").toInt(); ++i)
        text += QStringLiteral("AT+UART=%1,8,NONE,1,NFC\r\n").arg(9600 + i % 7);
    const QStringList packets =
        TParamFile::PackLines(TParamFile::SplitLines(text), IniOpt->ATMaxSendBufLen());

    TBenchSearchTrx search(port);
    TUdpTrx &trx = search.trx;
    trx.Search();
    PumpUntil([&] { return trx.GetDevices()->Count() >= n; }, 5000);
    const int found = trx.GetDevices()->Count();
    for (int i = 0; i < found; ++i)
        trx.GetDevices()->GetItem(i)->SetDbChecked(true);
    std::printf("%d modules ticked, %lld packets of at most %d characters per module\n", found,
                static_cast<long long>(packets.size()), IniOpt->ATMaxSendBufLen());

    TImportGroup group;
    group.SetTrx(&trx);
    group.Pane()->setPlainText(text);
    group.show();

    QUdpSocket bare;
    bare.bind(QHostAddress(p.value("local")), 0);
    QList<QHostAddress> targets;
    for (int i = 0; i < found; ++i)
        targets << QHostAddress(trx.GetDevices()->GetItem(i)->BindPeerIP());

    TStallMeter meter;
    std::vector<double> bareMs, importMs;
    double worstStall = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        for (const QString &packet : packets) {
            const QByteArray bytes = packet.toLatin1();
            for (const QHostAddress &a : targets)
                bare.writeDatagram(bytes, a, port);
        }
        bareMs.push_back(t.nsecsElapsed() / 1e6);
        PumpUntil([] { return false; }, 300);   // let the replies pass

        meter.Start();
        QTimer::singleShot(0, [&] {
            QElapsedTimer ti;
            ti.start();
            group.ActionLoadFileExecute();
            importMs.push_back(ti.nsecsElapsed() / 1e6);
        });
        PumpUntil([&] { return importMs.size() == size_t(r + 1); }, 60000);
        PumpUntil([] { return false; }, 300);   // the replies arrive and are logged
        meter.Stop();
        const double stall = meter.WorstMs();
        worstStall = std::max(worstStall, stall);
        std::printf("  round %d: bare socket %.1f ms, import %.1f ms, longest stall %.1f ms\n", r + 1, bareMs.back(),
                    importMs.back(), stall);
    }
    const double mb = Median(bareMs), mi = Median(importMs);
    std::printf("import of %d lines to %d modules: bare socket median %.1f ms, import median %.1f ms, ratio %.2f; "
                "longest event-loop stall %.1f ms (goal: none above 100 ms)\n",
                p.value("lines").toInt(), found, mb, mi, mb > 0 ? mi / mb : 0.0, worstStall);
    return 0;
}
