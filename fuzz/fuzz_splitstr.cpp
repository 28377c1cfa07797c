// SplitStr/SplitComma, and plain values through the comma text of parameters.
#include "check.h"
#include "model/uParam.h"
#include "support/uPublic.h"

#include <cstring>

static bool IsLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

static void CheckSplit(const QString &sText, QChar cSep)
{
    const QStringList APieces = SplitStr(sText, cSep);
    const bool bHasQuotes = sText.contains(QLatin1Char('\'')) || sText.contains(QLatin1Char('"'));
    qsizetype iPos = 0;
    for (const QString &sPiece : APieces) {
        FUZZ_CHECK(!sPiece.isEmpty());
        FUZZ_CHECK(!IsLineEnd(sPiece.front()));
        // Pieces are disjoint stretches of the text, in order.
        const qsizetype iAt = sText.indexOf(sPiece, iPos);
        FUZZ_CHECK(iAt >= 0);
        iPos = iAt + sPiece.size();
        if (!bHasQuotes)
            FUZZ_CHECK(!sPiece.contains(cSep) && !sPiece.contains(QLatin1Char('\r'))
                       && !sPiece.contains(QLatin1Char('\n')));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    if (ASize == 0)
        return 0;
    const QChar cSep = QChar(AData[0]);
    const QString sText = FuzzText(AData + 1, ASize - 1);
    CheckSplit(sText, cSep);
    CheckSplit(FuzzWideText(AData, ASize), cSep);

    const QStringList APieces = SplitComma(sText);
    FUZZ_CHECK(APieces == SplitStr(sText, QLatin1Char(',')));

    // Values that need no quoting survive joining and splitting unchanged.
    TOdrParams AParams;
    QStringList APlain;
    for (const QString &sPiece : APieces) {
        bool bPlain = true;
        for (const QChar c : sPiece)
            if (c.unicode() <= ' ' || c == QLatin1Char('"') || c == QLatin1Char('\''))
                bPlain = false;
        if (bPlain) {
            APlain.append(sPiece);
            AParams.Add()->SetParamDef(sPiece);
        }
    }
    const QString sJoined = AParams.GetByIndex(piDef);
    FUZZ_CHECK(sJoined == APlain.join(QLatin1Char(',')));
    for (int i = 0; i < AParams.Count(); ++i)
        AParams.GetItem(i)->SetParamDef(QString());
    AParams.SetByIndex(piDef, sJoined);
    for (int i = 0; i < AParams.Count(); ++i)
        FUZZ_CHECK(AParams.GetItem(i)->sParamDef() == APlain.at(i));

    return 0;
}
