#include "model/uParam.h"

#include "support/uPublic.h"

QString TOdrParam::GetByIndex(int AIndex) const
{
    switch (AIndex) {
    case piQueried:
        return FsParamQueried;
    case piChanged:
        return FsParamChanged;
    default:
        return FsParamDef;
    }
}

void TOdrParam::SetByIndex(int AIndex, const QString &AValue)
{
    switch (AIndex) {
    case piDef:
        FsParamDef = AValue;
        break;
    case piQueried:
        FsParamQueried = AValue;
        FbQueried = true;
        break;
    case piChanged:
        FsParamChanged = AValue;
        break;
    default:
        break;
    }
}

TOdrParam *TOdrParams::Add()
{
    FItems.push_back(std::make_unique<TOdrParam>());
    return FItems.back().get();
}

TOdrParam *TOdrParams::GetItem(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    return FItems[size_t(AIndex)].get();
}

static bool NeedsQuotes(const QString &AsValue)
{
    for (const QChar c : AsValue)
        if (c.unicode() <= ' ' || c == QLatin1Char(',') || c == QLatin1Char('"'))
            return true;
    return false;
}

QString TOdrParams::JoinCommaText(const std::vector<QString> &AValues)
{
    if (AValues.size() == 1 && AValues.front().isEmpty())
        return QStringLiteral("\"\"");
    QString sResult;
    for (size_t i = 0; i < AValues.size(); ++i) {
        if (i > 0)
            sResult += QLatin1Char(',');
        const QString &sValue = AValues[i];
        if (NeedsQuotes(sValue)) {
            QString sInner = sValue;
            sInner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            sResult += QLatin1Char('"') + sInner + QLatin1Char('"');
        } else {
            sResult += sValue;
        }
    }
    return sResult;
}

QString TOdrParams::GetByIndex(int AIndex) const
{
    std::vector<QString> AValues;
    AValues.reserve(FItems.size());
    for (const auto &AItem : FItems)
        AValues.push_back(AItem->GetByIndex(AIndex));
    return JoinCommaText(AValues);
}

QStringList TOdrParams::SplitCommaText(const QString &AsText)
{
    QStringList AItems;
    const qsizetype n = AsText.size();
    qsizetype i = 0;
    while (true) {
        const qsizetype iStart = i;
        QString sItem;
        bool bQuoted = false;
        if (i < n && AsText[i] == QLatin1Char('"')) {
            // A quoted item: up to the quote that is not doubled; it counts as quoted only
            // when that quote ends the item.
            qsizetype j = i + 1;
            while (j < n) {
                if (AsText[j] == QLatin1Char('"')) {
                    if (j + 1 < n && AsText[j + 1] == QLatin1Char('"')) {
                        sItem += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    break;
                }
                sItem += AsText[j];
                ++j;
            }
            if (j < n && (j + 1 == n || AsText[j + 1] == QLatin1Char(','))) {
                bQuoted = true;
                i = j + 1;
            }
        }
        if (!bQuoted) {
            i = iStart;
            while (i < n && AsText[i] != QLatin1Char(','))
                ++i;
            sItem = AsText.mid(iStart, i - iStart);
        }
        AItems.append(sItem);
        if (i >= n)
            break;
        ++i;  // past the comma; a comma at the very end gives a last empty item
    }
    return AItems;
}

int TOdrParams::SetByIndex(int AIndex, const QString &AValue)
{
    const QStringList AItems = SplitCommaText(AValue);
    int k = 0;
    for (; k < AItems.size() && k < Count(); ++k)
        FItems[size_t(k)]->SetByIndex(AIndex, AItems[k]);
    return k;
}

bool TOdrParams::bIsParamsChanged() const
{
    for (const auto &AItem : FItems)
        if (AItem->bIsChanged())
            return true;
    return false;
}
