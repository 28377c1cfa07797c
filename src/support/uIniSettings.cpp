#include "uIniSettings.h"

#include "uIniFwUp.h"
#include "uIniOpt.h"
#include "uIniSearch.h"
#include "uPublic.h"

void IniCreateAndLoad(const QString &AsFileName)
{
    IniOpt = std::make_unique<TIniOpt>();
    IniOpt->LoadFromFile(AsFileName);
    IniFwUp = std::make_unique<TIniFwUp>();
    IniFwUp->LoadFromFile(AsFileName);
    IniSearch = std::make_unique<TIniSearch>();
    IniSearch->LoadFromFile(AsFileName);
}

void IniCreateAndLoad()
{
    IniCreateAndLoad(GetCfgFileName());
}

QStringList IniSaveAndFree(const QString &AsFileName)
{
    QStringList errors;
    QString err;
    if (IniSearch && !IniSearch->SaveToFile(AsFileName, &err)) errors << err;
    IniSearch.reset();
    if (IniFwUp && !IniFwUp->SaveToFile(AsFileName, &err)) errors << err;
    IniFwUp.reset();
    if (IniOpt && !IniOpt->SaveToFile(AsFileName, &err)) errors << err;
    IniOpt.reset();
    return errors;
}

QStringList IniSaveAndFree()
{
    return IniSaveAndFree(GetCfgFileName());
}
