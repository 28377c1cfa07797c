#include "support/uIpv4.h"

#include "support/uPublic.h"

bool ParseIpv4(const QString &AsText, quint32 &AuiIp)
{
    if (!IsDottedIpv4(AsText))
        return false;
    quint32 value = 0;
    for (const QStringView piece : QStringView(AsText).split(QLatin1Char('.')))
        value = (value << 8) | piece.toUInt();
    AuiIp = value;
    return true;
}

QString Ipv4Text(quint32 AuiIp)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(AuiIp >> 24)
        .arg((AuiIp >> 16) & 0xFF)
        .arg((AuiIp >> 8) & 0xFF)
        .arg(AuiIp & 0xFF);
}

int MaskPrefix(quint32 AuiMask)
{
    int prefix = 0;
    while (prefix < 32 && (AuiMask & (0x80000000u >> prefix)))
        ++prefix;
    return PrefixMask(prefix) == AuiMask ? prefix : -1;
}

quint32 PrefixMask(int AiPrefix)
{
    if (AiPrefix <= 0 || AiPrefix > 32)
        return 0;
    return AiPrefix == 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> AiPrefix);
}
