// Reading one device: a full read of the shipped catalogue (orders rebuilt, echo on, batch
// send, every reply judged) against the same number of bare request/response round trips
// on a plain UDP socket, in the same test network. Run by scripts/bench.sh inside the
// workbench namespace with one simulated module.
//
//   bench_read --catalogue Cmdbase.db [--rounds 30] [--port 48899]
#include "bench_common.h"

#include "catalogue/uDmSql.h"
#include "support/uPublic.h"
#include "support/uRichEditCtrl.h"
#include "trx/uUdpTrx.h"

#include <QCommandLineParser>
#include <QUdpSocket>

#include <cstdio>

namespace {

int Waiting(TOrders *AOrders)
{
    int n = 0;
    for (int i = 0; i < AOrders->Count(); ++i)
        n += AOrders->GetItem(i)->OrderStatus() == osWaitResult;
    return n;
}

// Sends each text and waits for its answer before the next; -1 when an answer is missing.
double BareRoundTrips(QUdpSocket &ASocket, const QHostAddress &APeer, quint16 APort, const QStringList &ATexts)
{
    // The requests are encoded before the clock starts; each answer is read into one buffer.
    std::vector<QByteArray> requests;
    for (const QString &text : ATexts)
        requests.push_back(text.toLatin1());
    char buf[8192];
    QElapsedTimer t;
    t.start();
    for (const QByteArray &request : requests) {
        ASocket.writeDatagram(request, APeer, APort);
        if (!ASocket.hasPendingDatagrams() && !ASocket.waitForReadyRead(2000))
            return -1;
        ASocket.readDatagram(buf, sizeof buf);
    }
    return t.nsecsElapsed() / 1e6;
}

// Rebuilds the device's orders from the catalogue, as every read does; returns the time.
double Rebuild(TDevice *ADev, TDataModuleSql &ACat)
{
    QElapsedTimer t;
    t.start();
    TOrders *orders = ADev->Orders();
    ACat.DefQueryOrders(orders);
    for (int i = 0; i < orders->Count(); ++i)
        if (auto *q = OrderAs<TQueryOrder>(orders->GetItem(i)))
            q->SetExpand(true);
    return t.nsecsElapsed() / 1e6;
}

// Echo on, the batch, and every reply judged.
double FullRead(TUdpTrx &ATrx, TDevice *ADev, int AiCount, int *AiFailed)
{
    TOrders *orders = ADev->Orders();
    QElapsedTimer t;
    t.start();
    ATrx.SendStrToDev(ADev, QStringLiteral("AT+E=ON\r"));
    ATrx.SendOrdersToDev(ADev, orders, quint16(AiCount), 0);
    PumpUntil([&] { return Waiting(orders) == 0; }, 5000);
    const double ms = t.nsecsElapsed() / 1e6;
    for (int i = 0; i < orders->Count(); ++i)
        *AiFailed += orders->GetItem(i)->OrderStatus() != osSuccess;
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCommandLineParser p;
    p.addOptions({{"catalogue", "Parameter catalogue.", "FILE", "Cmdbase.db"},
                  {"rounds", "Reads of each kind (alternating).", "R", "30"},
                  {"port", "Search port.", "P", "48899"}});
    p.process(app);
    const int rounds = p.value("rounds").toInt();
    const quint16 port = quint16(p.value("port").toUInt());
    TDataModuleSql cat;
    QString error;
    if (!cat.SetDatabase(p.value("catalogue"), &error)) {
        std::fprintf(stderr, "bench_read: %s\n", qPrintable(error));
        return 1;
    }
    TBenchSearchTrx search(port);
    TUdpTrx &trx = search.trx;
    trx.Search();
    PumpUntil([&] { return trx.GetDevices()->Count() > 0; }, 3000);
    TDevice *dev = trx.GetDevices()->GetItem(0);
    if (!dev) {
        std::fprintf(stderr, "bench_read: no module answered\n");
        return 1;
    }
    TOrders probe;
    cat.DefQueryOrders(&probe);
    QStringList texts{QStringLiteral("AT+E=ON\r")};
    for (int i = 0; i < probe.Count(); ++i)
        texts << probe.GetItem(i)->sToSendText();

    QUdpSocket bare;
    bare.bind(QHostAddress(dev->BindIP()), 0);
    const QHostAddress peer(dev->BindPeerIP());

    std::vector<double> base, c1, c4, c0, rebuild;
    int failed = 0;
    BareRoundTrips(bare, peer, dev->BindPeerPort(), texts); // warm-up
    Rebuild(dev, cat);
    FullRead(trx, dev, 1, &failed);
    failed = 0;
    for (int r = 0; r < rounds; ++r) {
        base.push_back(BareRoundTrips(bare, peer, dev->BindPeerPort(), texts));
        rebuild.push_back(Rebuild(dev, cat));
        c1.push_back(FullRead(trx, dev, 1, &failed));
        Rebuild(dev, cat);
        c4.push_back(FullRead(trx, dev, 4, &failed));
        Rebuild(dev, cat);
        c0.push_back(FullRead(trx, dev, 0, &failed));
    }
    const double b = Median(base);
    std::printf("full read of %d catalogue commands (+ echo on), pause 0, medians of %d rounds:\n",
                int(texts.size()) - 1, rounds);
    std::printf("  bare request/response round trips: %.3f ms\n", b);
    std::printf("  batch size 1: %.3f ms, ratio %.2f (target < 1.3)\n", Median(c1), Median(c1) / b);
    std::printf("  batch size 4: %.3f ms, ratio %.2f\n", Median(c4), Median(c4) / b);
    std::printf("  batch size 0 (one packet): %.3f ms, ratio %.2f\n", Median(c0), Median(c0) / b);
    std::printf("  rebuilding the orders from the catalogue before each read (not in the figures above): "
                "%.3f ms\n", Median(rebuild));
    std::printf("  orders not judged a success over all reads: %d\n", failed);
    return 0;
}
