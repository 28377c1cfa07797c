// The comma text of parameter values: what a reply's values split into joins back to the
// same values, and values joined for a save split back to themselves.
#include "check.h"
#include "model/uParam.h"

#include <vector>

static void CheckText(const QString &sText)
{
    const QStringList AValues = TOdrParams::SplitCommaText(sText);
    FUZZ_CHECK(!AValues.isEmpty());
    FUZZ_CHECK(AValues.size() <= sText.count(QLatin1Char(',')) + 1);
    const std::vector<QString> AList(AValues.begin(), AValues.end());
    const QString sJoined = TOdrParams::JoinCommaText(AList);
    // Saving what was read keeps every value, and a text in the join's own form comes back
    // character for character.
    FUZZ_CHECK(TOdrParams::SplitCommaText(sJoined) == AValues);
    FUZZ_CHECK(TOdrParams::JoinCommaText(std::vector<QString>(AValues.begin(), AValues.end())) == sJoined);

    // The same through parameters, as a reply and a save use them.
    TOdrParams AParams;
    for (qsizetype i = 0; i < AValues.size(); ++i)
        AParams.Add();
    FUZZ_CHECK(AParams.SetByIndex(piQueried, sText) == AValues.size());
    FUZZ_CHECK(AParams.GetByIndex(piQueried) == sJoined);
    for (int i = 0; i < AParams.Count(); ++i)
        FUZZ_CHECK(AParams.GetItem(i)->bQueried());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    const QString sText = FuzzText(AData, ASize);
    CheckText(sText);
    CheckText(FuzzWideText(AData, ASize));

    // The input cut at NUL bytes as a list of values: joined, then split, they come back.
    const QStringList AValues = sText.split(QChar(0));
    const QString sJoined = TOdrParams::JoinCommaText(std::vector<QString>(AValues.begin(), AValues.end()));
    FUZZ_CHECK(TOdrParams::SplitCommaText(sJoined) == AValues);
    return 0;
}
