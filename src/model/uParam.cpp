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

void TOdrParams::SetByIndex(int AIndex, const QString &AValue)
{
    const QStringList AItems = SplitComma(AValue);
    for (int k = 0; k < AItems.size() && k < Count(); ++k)
        FItems[size_t(k)]->SetByIndex(AIndex, AItems[k]);
}

bool TOdrParams::bIsParamsChanged() const
{
    for (const auto &AItem : FItems)
        if (AItem->bIsChanged())
            return true;
    return false;
}
