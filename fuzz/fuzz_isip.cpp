// IPv4 and MAC text checks against independent readings of the same rules.
#include "check.h"
#include "support/uPublic.h"

#include <QHostAddress>
#include <QRegularExpression>

// The integer rule read another way: strip spaces, sign and prefix, then let Qt read the
// digits in the chosen base.
static bool RefInt32(const QString &sText, qint64 &iValue)
{
    QString s = sText;
    qsizetype i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    s = s.mid(i);
    bool bNeg = false;
    if (s.startsWith(QLatin1Char('+')) || s.startsWith(QLatin1Char('-'))) {
        bNeg = s[0] == QLatin1Char('-');
        s = s.mid(1);
    }
    int iBase = 10;
    if (s.startsWith(QLatin1Char('$')) || s.startsWith(QLatin1Char('x'), Qt::CaseInsensitive)) {
        iBase = 16;
        s = s.mid(1);
    } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        iBase = 16;
        s = s.mid(2);
    }
    static const QRegularExpression reDec(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    static const QRegularExpression reHex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]+")));
    if (!(iBase == 10 ? reDec : reHex).match(s).hasMatch())
        return false;
    s.remove(QRegularExpression(QStringLiteral("\\A0+(?=.)")));
    if (s.size() > 10)
        return false;
    bool bOk = false;
    const qint64 iAbs = s.toLongLong(&bOk, iBase);
    if (!bOk)
        return false;
    iValue = bNeg ? -iAbs : iAbs;
    return iValue >= -2147483648LL && iValue <= 2147483647LL;
}

static void CheckText(const QString &sText)
{
    qint32 iValue = 0;
    qint64 iRef = 0;
    const bool bOk = TryStrToInt32(sText, iValue);
    FUZZ_CHECK(bOk == RefInt32(sText, iRef));
    if (bOk)
        FUZZ_CHECK(iValue == iRef);

    static const QRegularExpression reMac(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]{12}")));
    const bool bMac = IsMac(sText);
    FUZZ_CHECK(bMac == reMac.match(sText).hasMatch());
    if (bMac)
        FUZZ_CHECK(IsMac(sText, sText.left(sText.size() / 2)));

    if (IsIp(sText)) {
        const QStringList APieces = SplitStr(sText, QLatin1Char('.'));
        FUZZ_CHECK(APieces.size() == 4);
        QStringList ACanonical;
        for (const QString &sPiece : APieces) {
            qint32 iPiece = -1;
            FUZZ_CHECK(TryStrToInt32(sPiece, iPiece) && iPiece >= 0 && iPiece <= 255);
            ACanonical.append(QString::number(iPiece));
        }
        const QString sCanonical = ACanonical.join(QLatin1Char('.'));
        FUZZ_CHECK(IsIp(sCanonical));
        FUZZ_CHECK(QHostAddress(sCanonical).protocol() == QAbstractSocket::IPv4Protocol);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    CheckText(FuzzText(AData, ASize));
    CheckText(FuzzWideText(AData, ASize));
    return 0;
}
