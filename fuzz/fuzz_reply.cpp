// Received texts cut into lines and matched to orders over several calls (the prior line
// carries over), then judged as query and save replies.
#include "check.h"
#include "parse/uParseImpl.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    TOrders AOrders;
    QSet<TOrder *> AKnown;
    const char *AWords[] = {"A", "B", "VER", "A"};
    for (const char *sWord : AWords) {
        TQueryOrder *AQuery = AOrders.AddQuery(QLatin1String(sWord));
        for (int i = 0; i < 3; ++i)
            AQuery->Params()->Add()->SetParamQueried(QStringLiteral("old"));
        AKnown.insert(AQuery);
    }
    AKnown.insert(AOrders.AddSave(QStringLiteral("E"), QStringLiteral("ON")));
    AKnown.insert(AOrders.AddSave(QStringLiteral("N"), QStringLiteral("x\r\ny")));

    // The comparison form of every order text: the model of what an echo must look like.
    QStringList ASent;
    for (int i = 0; i < AOrders.Count(); ++i)
        ASent.append(TMultiOrderParse::StripCrLf(AOrders.GetItem(i)->sToSendText()));

    TMultiOrderParse AParse;
    const QStringList APackets = FuzzText(AData, ASize).split(QChar(0xFF));
    for (const QString &sPacket : APackets) {
        const QString sPriorBefore = AOrders.sPriorRcv();
        // Expected matches, walked line by line from the prior line of the last call.
        QStringList AExpectedLines;
        QString sPrior = sPriorBefore;
        QString sLastLine;
        for (const QString &sLine : TMultiOrderParse::CutLines(sPacket)) {
            if (sLine.isEmpty())
                continue;
            if (ASent.contains(TMultiOrderParse::StripCrLf(sPrior)))
                AExpectedLines.append(sLine);
            sPrior = sLine;
            sLastLine = sLine;
        }

        const TOrderArray AResult = AParse.GetArrOrder(&AOrders, sPacket);
        FUZZ_CHECK(int(AResult.size()) == AExpectedLines.size());
        FUZZ_CHECK(AOrders.sPriorRcv() == (sLastLine.isEmpty() ? sPriorBefore : sLastLine));
        for (size_t i = 0; i < AResult.size(); ++i) {
            TOrder *AOrder = AResult[i];
            FUZZ_CHECK(AKnown.contains(AOrder));
            FUZZ_CHECK(!AOrder->sNewRcv().isEmpty() && !AOrder->sNewRcv().contains(QLatin1String("\r\n")));
            FUZZ_CHECK(AExpectedLines.contains(AOrder->sNewRcv()));
        }
        for (TOrder *AOrder : AResult) {
            const QString sLine = AOrder->sNewRcv();
            if (auto *AQuery = OrderAs<TQueryOrder>(AOrder)) {
                const TOrderStatus AStatus = AParse.GetQueryOrder(AQuery, AQuery->Params(), sLine);
                FUZZ_CHECK(AStatus == (sLine.startsWith(QLatin1String("+OK=")) ? osSuccess : osFailure));
                FUZZ_CHECK(AQuery->OrderStatus() == AStatus);
                FUZZ_CHECK(AQuery->Params()->Count() == 3);
                // The values after the leading +OK=, split item for item (empty ones too).
                QString sValues = sLine.mid(4);
                sValues.remove(QLatin1Char('\r'));
                sValues.remove(QLatin1Char('\n'));
                const QStringList AItems = TOdrParams::SplitCommaText(sValues);
                for (int k = 0; k < 3; ++k) {
                    const QString sValue = AQuery->Params()->GetItem(k)->sParamQueried();
                    if (AStatus == osSuccess && k < AItems.size())
                        FUZZ_CHECK(sValue == AItems.at(k));
                    if (AStatus == osSuccess)
                        FUZZ_CHECK(!sValue.contains(QLatin1Char('\r')) && !sValue.contains(QLatin1Char('\n')));
                }
                (void)AQuery->Params()->sParamsQueried();
            } else {
                const TOrderStatus AStatus = AParse.GetSaveOrder(AOrder, sLine);
                FUZZ_CHECK(AStatus == (sLine.startsWith(QLatin1String("+OK")) ? osSuccess : osFailure));
                FUZZ_CHECK(AOrder->OrderStatus() == AStatus);
            }
        }
    }
    return 0;
}
