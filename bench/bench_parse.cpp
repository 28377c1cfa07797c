// Cost of the per-datagram parsing work, as ratios against simple baselines measured in the
// same run:
//  - reply matching of a 60-order batch answer against merely cutting the text into lines;
//  - the CAN packet check on a long datagram of hexadecimal digits (the worst case for the
//    check) against converting that text to bytes.
#include "parse/uParseCan.h"
#include "parse/uParseImpl.h"
#include "support/uPublic.h"

#include <QElapsedTimer>

#include <cstdio>
#include <functional>

static double NsPerRun(int iRuns, const std::function<void()> &AWork)
{
    QElapsedTimer ATimer;
    ATimer.start();
    for (int i = 0; i < iRuns; ++i)
        AWork();
    return double(ATimer.nsecsElapsed()) / iRuns;
}

int main()
{
    TOrders AOrders;
    QString sAnswer;
    for (int i = 0; i < 60; ++i) {
        TQueryOrder *AQuery = AOrders.AddQuery(QStringLiteral("CMD%1").arg(i));
        for (int k = 0; k < 4; ++k)
            AQuery->Params()->Add();
        sAnswer += QStringLiteral("AT+CMD%1\r\n+OK=%1,ON,115200,\"a b\"\r\n").arg(i);
    }
    TMultiOrderParse AParse;
    volatile qsizetype iSink = 0;
    const int iRuns = 2000;

    const double fSplit = NsPerRun(iRuns, [&] { iSink = iSink + sAnswer.split(QStringLiteral("\r\n")).size(); });
    const double fMatch = NsPerRun(iRuns, [&] {
        const TOrderArray AResult = AParse.GetArrOrder(&AOrders, sAnswer);
        for (TOrder *AOrder : AResult)
            AParse.GetQueryOrder(AOrder, static_cast<TQueryOrder *>(AOrder)->Params(), AOrder->sNewRcv());
        iSink = iSink + qsizetype(AResult.size());
    });
    std::printf("reply matching + judging, 60 orders (%lld chars): %.0f ns, %.1fx cutting into lines\n",
                static_cast<long long>(sAnswer.size()), fMatch, fMatch / fSplit);

    const QString sLong(1400, QLatin1Char('0'));
    const double fHexLong = NsPerRun(iRuns * 10, [&] { iSink = iSink + HexStrToBytes(sLong).size(); });
    const double fCanLong = NsPerRun(iRuns * 10, [&] { iSink = iSink + TCanStatusParse::IsCanPacket(sLong); });
    std::printf("CAN check on 1400 hex digits: %.0f ns, %.3fx their hex conversion\n", fCanLong,
                fCanLong / fHexLong);

    return 0;
}
