#include "uIniFwUp.h"

#include <algorithm>

#include "uIniFile.h"

const QString TIniFwUp::csSection = QStringLiteral("FwUp");

std::unique_ptr<TIniFwUp> IniFwUp;

namespace {
const QString csDevMac = QStringLiteral("DevMac");
const QString csDevIp = QStringLiteral("DevIp");
const QString csLoIp = QStringLiteral("LoIp");
const QString csPath = QStringLiteral("Path");
const QString csChkMac = QStringLiteral("ChkMac");
}  // namespace

void TIniFwUp::LoadSettings(const TIniFile *Ini)
{
    if (!Ini) return;
    FFwUpDevMac = Ini->ReadString(csSection, csDevMac, QString());
    FFwUpDevIp = Ini->ReadString(csSection, csDevIp, QString());
    FFwUpLoIp = Ini->ReadString(csSection, csLoIp, QString());
    FFwUpPath = Ini->ReadString(csSection, csPath, QString());
    FFwUpNoChkMac = Ini->ReadBool(csSection, csChkMac, true);
    FiFwUpTftpTimeoutMs = std::max(0, Ini->ReadInteger(csSection, QStringLiteral("TftpTimeoutMs"), 0));
}

bool TIniFwUp::SaveSettings(TIniFile *Ini, QString *AsError) const
{
    if (!Ini) return true;
    const bool ok = Ini->WriteString(csSection, csDevMac, FFwUpDevMac)
                    && Ini->WriteString(csSection, csDevIp, FFwUpDevIp)
                    && Ini->WriteString(csSection, csLoIp, FFwUpLoIp)
                    && Ini->WriteString(csSection, csPath, FFwUpPath)
                    && Ini->WriteBool(csSection, csChkMac, FFwUpNoChkMac);
    if (!ok && AsError) *AsError = Ini->LastError();
    return ok;
}

void TIniFwUp::LoadFromFile(const QString &FileName)
{
    const TIniFile ini(FileName);
    LoadSettings(&ini);
}

bool TIniFwUp::SaveToFile(const QString &FileName, QString *AsError) const
{
    TIniFile ini(FileName);
    return SaveSettings(&ini, AsError);
}
