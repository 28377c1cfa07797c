// search --range / --rate: a unicast search of address ranges (CIDR or first-last, at most
// 65,536 addresses in all), paced at a rate, after the broadcast search. Routers forward these
// datagrams where they never forward a broadcast, so modules of other subnets answer; their
// answers join the device list like broadcast answers.
#include "cli_fleet.h"
#include "cli_session.h"

#include "trx/uRangeSearch.h"
#include "trx/uUdpTrx.h"

#include <QCommandLineParser>

#include <climits>

void AddRangeSearchOptions(QCommandLineParser &AParser)
{
    AParser.addOptions({
        {"range", "Also search this address range by unicast: CIDR (198.18.16.0/20), FIRST-LAST or one "
                  "address (repeatable; at most 65536 addresses, a /16, in all).", "RANGE"},
        {"rate", "Datagrams a second of the range search (default 2000).", "N", "2000"},
    });
}

bool ReadRangeSearchOptions(QCommandLineParser &AParser, TrCliRanges &ARanges, QString *AsError)
{
    bool ok = false;
    ARanges.iRate = AParser.value("rate").toInt(&ok);
    if (!ok || ARanges.iRate < TRangeSearch::ciMinRate || ARanges.iRate > TRangeSearch::ciMaxRate) {
        *AsError = QStringLiteral("--rate needs a number of datagrams a second from %1 to %2")
                       .arg(TRangeSearch::ciMinRate)
                       .arg(TRangeSearch::ciMaxRate);
        return false;
    }
    const QStringList texts = AParser.values("range");
    if (texts.isEmpty())
        return true;
    int bad = -1;
    const TeIpRangeError error = ParseIpRanges(texts, ARanges.Ranges, &bad);
    if (error != reNone) {
        const QString text = bad >= 0 ? texts.at(bad) : texts.join(QLatin1Char(' '));
        *AsError = QStringLiteral("--range: %1").arg(IpRangeErrorText(error, text));
        return false;
    }
    return true;
}

bool RunRangeSearch(TCliSession &ASession, const TrCliRanges &ARanges, int AiWaitMs, QString *AsError)
{
    if (ARanges.Ranges.empty())
        return true;
    TUdpTrx &trx = ASession.Trx();
    TRangeSearch search(trx.UdpSvr());
    search.SetRate(ARanges.iRate);
    search.SetAnswerWaitMs(AiWaitMs);
    bool done = false;
    QObject::connect(&search, &TRangeSearch::finished, [&done] { done = true; });
    if (!search.Start(ARanges.Ranges, {}, trx.sSearchWord(), trx.iSearchPort())) {
        *AsError = QStringLiteral("range search: %1").arg(search.LastError());
        return false;
    }
    // The sending takes count / rate; the wait after it is bounded by the search itself.
    TCliSession::WaitUntil([&done] { return done; }, INT_MAX);
    if (search.Sent() == 0) {
        *AsError = QStringLiteral("range search: no address of the ranges could be sent to (%1 without a route)")
                       .arg(search.NoRoute());
        return false;
    }
    return true;
}
