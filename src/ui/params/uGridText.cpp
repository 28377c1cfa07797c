#include "params/uGridText.h"

#include "model/uParam.h"
#include "support/uPublic.h"

namespace {

bool IsBlank(QChar AC)
{
    return AC.unicode() >= 1 && AC.unicode() <= 32;
}

} // namespace

QStringList SplitComboItems(const QString &AsText)
{
    QStringList items;
    const int n = AsText.size();
    int p = 0;
    while (p < n && IsBlank(AsText.at(p)))
        ++p;
    while (p < n) {
        QString item;
        if (AsText.at(p) == QLatin1Char('"')) {
            ++p;
            while (p < n) {
                if (AsText.at(p) == QLatin1Char('"')) {
                    if (p + 1 < n && AsText.at(p + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p; // closing quote
                    break;
                }
                item += AsText.at(p++);
            }
        } else {
            const int start = p;
            while (p < n && !IsBlank(AsText.at(p)) && AsText.at(p) != QLatin1Char(','))
                ++p;
            item = AsText.mid(start, p - start);
        }
        items << item;
        while (p < n && IsBlank(AsText.at(p)))
            ++p;
        if (p < n && AsText.at(p) == QLatin1Char(',')) {
            if (p + 1 == n)
                items << QString(); // a comma at the very end
            do
                ++p;
            while (p < n && IsBlank(AsText.at(p)));
        }
    }
    return items;
}

QStringList SplitRadioCaptions(const QString &AsText)
{
    return SplitComma(AsText);
}

QString JoinRowValues(const QStringList &AValues)
{
    if (AValues.isEmpty())
        return QString();
    return TOdrParams::JoinCommaText(std::vector<QString>(AValues.begin(), AValues.end()));
}
