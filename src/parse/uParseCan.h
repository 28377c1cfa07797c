// Recognises a CAN status packet among received texts and decodes it.
//
// A packet is the hexadecimal text of eight bytes (spaces ignored, an odd last character
// ignored): AA 00 <command> <value, 4 bytes, most significant first> 55.
#pragma once

#include <QString>
#include <QtGlobal>

struct TrCanStatus
{
    bool bValid = false;   // the text was a status packet; otherwise the rest means nothing
    quint8 CanCmd = 0;     // byte 2
    quint32 CanValue = 0;  // bytes 3..6, big-endian
};

class IParseCan
{
public:
    virtual ~IParseCan() = default;
    virtual TrCanStatus GetCanStatus(const QString &AsText) const = 0;
};

class TCanStatusParse : public IParseCan
{
public:
    static bool IsCanPacket(const QString &AsText);
    TrCanStatus GetCanStatus(const QString &AsText) const override;
    // The same decoding without an instance.
    static TrCanStatus DecodeCanStatus(const QString &AsText);
};
