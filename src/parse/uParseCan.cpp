#include "parse/uParseCan.h"

#include "support/uPublic.h"

namespace {

constexpr int ciPacketSize = 8;

// Cheap pre-check: a text with more than 17 non-space characters cannot decode to eight
// bytes, so long datagrams are not converted at all.
bool MayBePacket(const QString &AsText)
{
    int iCount = 0;
    for (const QChar c : AsText)
        if (c != QLatin1Char(' ') && ++iCount > 2 * ciPacketSize + 1)
            return false;
    return iCount >= 2 * ciPacketSize;
}

bool DecodePacket(const QString &AsText, QByteArray &ABytes)
{
    if (!MayBePacket(AsText))
        return false;
    ABytes = HexStrToBytes(AsText);
    return ABytes.size() == ciPacketSize && quint8(ABytes[0]) == 0xAA && quint8(ABytes[1]) == 0x00
           && quint8(ABytes[7]) == 0x55;
}

}  // namespace

bool TCanStatusParse::IsCanPacket(const QString &AsText)
{
    QByteArray ABytes;
    return DecodePacket(AsText, ABytes);
}

TrCanStatus TCanStatusParse::DecodeCanStatus(const QString &AsText)
{
    TrCanStatus AStatus;
    QByteArray ABytes;
    if (!DecodePacket(AsText, ABytes))
        return AStatus;
    const auto *p = reinterpret_cast<const quint8 *>(ABytes.constData());
    AStatus.bValid = true;
    AStatus.CanCmd = p[2];
    AStatus.CanValue = (quint32(p[3]) << 24) | (quint32(p[4]) << 16) | (quint32(p[5]) << 8)
                       | quint32(p[6]);
    return AStatus;
}

TrCanStatus TCanStatusParse::GetCanStatus(const QString &AsText) const
{
    return DecodeCanStatus(AsText);
}
