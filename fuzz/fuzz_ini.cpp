// INI reader: any bytes parse without a crash, go back out byte for byte, and any value
// written through the document reads back exactly as written while every other key keeps
// its value.
#include "support/uIniDocument.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool AbOk)
{
    if (!AbOk) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    const QByteArray data(reinterpret_cast<const char *>(AData), int(ASize));
    TIniDocument doc = TIniDocument::Parse(data);
    Check(doc.ToBytes() == data);

    const QStringList sections = doc.SectionNames();
    // Snapshot of what each name pair reads before the edit.
    struct TrSeen { QString sSection, sKey, sValue; bool bFound; };
    std::vector<TrSeen> seen;
    for (const QString &s : sections) {
        for (const QString &k : doc.KeyNames(s)) {
            TrSeen r{s, k, QString(), false};
            r.bFound = doc.FindValue(s, k, r.sValue);
            Check(r.bFound);
            seen.push_back(r);
            if (seen.size() > 64) break;
        }
        if (seen.size() > 64) break;
    }

    // Edit a key named after the data (an existing one when there is any).
    const QString section = sections.isEmpty() ? QStringLiteral("Sec") : sections.last();
    const QString key = seen.empty() ? QStringLiteral("Key") : seen.back().sKey;
    // Any value without line breaks or NUL, taken from the input's last bytes.
    QString value = QString::fromLatin1(data.right(24));
    value.remove(u'\r').remove(u'\n').remove(QChar(0));
    if (!doc.SetValue(section, key, value)) return 0;  // names that could not be written back

    const TIniDocument again = TIniDocument::Parse(doc.ToBytes());
    QString got;
    Check(again.FindValue(section, key, got) && got == value);
    for (const TrSeen &r : seen) {
        if (r.sSection.compare(section, Qt::CaseInsensitive) == 0
            && r.sKey.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        Check(again.FindValue(r.sSection, r.sKey, got) && got == r.sValue);
    }
    return 0;
}
