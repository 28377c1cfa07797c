#include "uIniOpt.h"

#include "uIniFile.h"
#include "uPublic.h"

const QString TIniOpt::csSection = QStringLiteral("AT");

std::unique_ptr<TIniOpt> IniOpt;

namespace {
const QString csMaxSendOrdersCount = QStringLiteral("MaxSendOrdersCount");
const QString csMaxSendBufLen = QStringLiteral("MaxSendBufLen");
const QString csSendOrdersDelayMs = QStringLiteral("SendOrdersDelayMs");
}  // namespace

TIniOpt::TIniOpt() : FATSendOrdersDelayMs(giDefSendOrdersDelayMs) {}

void TIniOpt::LoadSettings(const TIniFile *Ini)
{
    if (!Ini) return;
    const TIniOpt def;
    FATMaxSendOrdersCount = Ini->ReadInteger(csSection, csMaxSendOrdersCount, def.FATMaxSendOrdersCount);
    FATMaxSendBufLen = Ini->ReadInteger(csSection, csMaxSendBufLen, def.FATMaxSendBufLen);
    FATSendOrdersDelayMs = Ini->ReadInteger(csSection, csSendOrdersDelayMs, def.FATSendOrdersDelayMs);
}

bool TIniOpt::SaveSettings(TIniFile *Ini, QString *AsError) const
{
    if (!Ini) return true;
    const bool ok = Ini->WriteInteger(csSection, csMaxSendOrdersCount, FATMaxSendOrdersCount)
                    && Ini->WriteInteger(csSection, csMaxSendBufLen, FATMaxSendBufLen)
                    && Ini->WriteInteger(csSection, csSendOrdersDelayMs, FATSendOrdersDelayMs);
    if (!ok && AsError) *AsError = Ini->LastError();
    return ok;
}

void TIniOpt::LoadFromFile(const QString &FileName)
{
    const TIniFile ini(FileName);
    LoadSettings(&ini);
}

bool TIniOpt::SaveToFile(const QString &FileName, QString *AsError) const
{
    TIniFile ini(FileName);
    return SaveSettings(&ini, AsError);
}
