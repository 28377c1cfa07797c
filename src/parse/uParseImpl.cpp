#include "parse/uParseImpl.h"

#include "support/uPublic.h"

namespace {

const QString csCrLf = QStringLiteral("\r\n");
const QString csOkValues = QStringLiteral("+OK=");
const QString csOk = QStringLiteral("+OK");

bool IsBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= ' ';
}

// Reads a double-quoted field starting at the opening quote at i; a doubled quote stands
// for one; an unterminated field runs to the end. Leaves i after the closing quote.
QString ReadQuoted(const QString &AsText, qsizetype &i)
{
    const qsizetype n = AsText.size();
    QString sField;
    ++i;  // opening quote
    while (i < n) {
        const QChar c = AsText[i];
        if (c == QLatin1Char('"')) {
            if (i + 1 < n && AsText[i + 1] == QLatin1Char('"')) {
                sField += c;
                i += 2;
                continue;
            }
            ++i;  // closing quote
            return sField;
        }
        sField += c;
        ++i;
    }
    return sField;
}

}  // namespace

TMultiOrderParse::TMultiOrderParse(const QString &AsSearchWord) : FsSearchWord(AsSearchWord) {}

QStringList TMultiOrderParse::SplitSearchFields(const QString &AsText)
{
    // A NUL ends the answer (modules may pad their datagrams with zero bytes).
    const qsizetype iNul = AsText.indexOf(QChar(0));
    const QString sText = iNul >= 0 ? AsText.left(iNul) : AsText;
    const qsizetype n = sText.size();
    QStringList AFields;
    qsizetype i = 0;
    while (i < n && IsBlank(sText[i]))
        ++i;
    while (i < n) {
        if (sText[i] == QLatin1Char('"')) {
            AFields.append(ReadQuoted(sText, i));
        } else {
            const qsizetype iStart = i;
            while (i < n && sText[i].unicode() > ' ' && sText[i] != QLatin1Char(','))
                ++i;
            AFields.append(sText.mid(iStart, i - iStart));
        }
        while (i < n && IsBlank(sText[i]))
            ++i;
        if (i < n && sText[i] == QLatin1Char(',')) {
            if (i + 1 == n)
                AFields.append(QString());  // a comma at the very end: final empty field
            do
                ++i;
            while (i < n && IsBlank(sText[i]));
        }
    }
    return AFields;
}

QStringList TMultiOrderParse::CutLines(const QString &AsText)
{
    if (AsText.isEmpty())
        return QStringList();
    return AsText.split(csCrLf, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString TMultiOrderParse::StripCrLf(const QString &AsText)
{
    if (!AsText.contains(u'\r') && !AsText.contains(u'\n'))
        return AsText; // shared, no copy
    return StrRemoveAll(AsText, {QStringLiteral("\r"), QStringLiteral("\n")});
}


TDevice *TMultiOrderParse::AddNewDev(TDevices *ADevs, const QString &AsText,
                                     const TrSocketBinding &ABinding)
{
    if (!ADevs)
        return nullptr;
    const QStringList AFields = SplitSearchFields(AsText);
    if (AFields.size() != 4)
        return nullptr;
    return ADevs->AddEx(AFields[0], AFields[2], AFields[1], AFields[3], ABinding);
}

TOrderArray TMultiOrderParse::GetArrOrder(TOrders *AOrders, const QString &AsText)
{
    TOrderArray AResult;
    if (!AOrders)
        return AResult;
    const QStringList ALines = CutLines(AsText);
    if (ALines.isEmpty())
        return AResult;
    const int iCount = AOrders->Count();
    for (const QString &sLine : ALines) {
        if (sLine.isEmpty())
            continue;
        const QString sPrior = StripCrLf(AOrders->sPriorRcv());
        for (int i = 0; i < iCount; ++i) {
            TOrder *AOrder = AOrders->GetItem(i);
            if (AOrder->sMatchText() == sPrior) {
                AOrder->SetNewRcv(sLine);
                AResult.push_back(AOrder);
                break;
            }
        }
        AOrders->SetPriorRcv(sLine);
    }
    return AResult;
}

TOrderStatus TMultiOrderParse::GetQueryOrder(TOrder *AOrder, TOdrParams *AParams,
                                             const QString &AsText)
{
    TOrderStatus AStatus = osFailure;
    if (StrStartsWith(AsText, csOkValues)) {
        // Only the head is the reply's mark: a value may hold the same characters.
        if (AParams)
            AParams->SetByIndex(piQueried, StrRemoveAll(AsText.mid(csOkValues.size()),
                                                        {QStringLiteral("\r"), QStringLiteral("\n")}));
        AStatus = osSuccess;
    }
    if (AOrder)
        AOrder->SetOrderStatus(AStatus);
    return AStatus;
}

TOrderStatus TMultiOrderParse::GetSaveOrder(TOrder *AOrder, const QString &AsText)
{
    const TOrderStatus AStatus = StrStartsWith(AsText, csOk) ? osSuccess : osFailure;
    if (AOrder)
        AOrder->SetOrderStatus(AStatus);
    return AStatus;
}
