#include "uIniSearch.h"

#include "uIniFile.h"
#include "uPublic.h"

const QString TIniSearch::csSection = QStringLiteral("Search");

std::unique_ptr<TIniSearch> IniSearch;

namespace {
const QString csWord = QStringLiteral("Word");
const QString csPort = QStringLiteral("Port");
const QString csMaxDevices = QStringLiteral("MaxDevices");
}  // namespace

TIniSearch::TIniSearch()
    : FSearchWord(gsDefSearchWord), FSearchPort(giDefSearchPort), FSearchMaxDevices(giDefMaxDevices)
{
}

void TIniSearch::LoadSettings(const TIniFile *Ini)
{
    if (!Ini) return;
    FSearchWord = Ini->ReadString(csSection, csWord, gsDefSearchWord);
    FSearchPort = Ini->ReadInteger(csSection, csPort, giDefSearchPort);
    FSearchMaxDevices = Ini->ReadInteger(csSection, csMaxDevices, giDefMaxDevices);
    if (FSearchMaxDevices < 1)
        FSearchMaxDevices = giDefMaxDevices;
}

bool TIniSearch::SaveSettings(TIniFile *Ini, QString *AsError) const
{
    if (!Ini) return true;
    const bool ok = Ini->WriteString(csSection, csWord, FSearchWord)
                    && Ini->WriteInteger(csSection, csPort, FSearchPort);
    if (!ok && AsError) *AsError = Ini->LastError();
    return ok;
}

void TIniSearch::LoadFromFile(const QString &FileName)
{
    const TIniFile ini(FileName);
    LoadSettings(&ini);
}

bool TIniSearch::SaveToFile(const QString &FileName, QString *AsError) const
{
    TIniFile ini(FileName);
    return SaveSettings(&ini, AsError);
}
