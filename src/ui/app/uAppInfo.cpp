#include "app/uAppInfo.h"

#include "support/uPublic.h"

QString AppVersion()
{
    return QStringLiteral(VIREO_VERSION);
}

QString AppCaption()
{
    return QStringLiteral("%1-%2 V%3 (Beta)").arg(gsBrand, gsProduct, AppVersion());
}
