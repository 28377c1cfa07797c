// CAN status packets: recognition and decoding agree with the plain byte rule.
#include "check.h"
#include "parse/uParseCan.h"
#include "support/uPublic.h"

static void CheckText(const QString &sText)
{
    TCanStatusParse AParse;
    const TrCanStatus AStatus = AParse.GetCanStatus(sText);
    const QByteArray ABytes = HexStrToBytes(sText);
    const bool bPacket = ABytes.size() == 8 && quint8(ABytes[0]) == 0xAA && ABytes[1] == 0
                         && quint8(ABytes[7]) == 0x55;
    FUZZ_CHECK(TCanStatusParse::IsCanPacket(sText) == bPacket);
    FUZZ_CHECK(AStatus.bValid == bPacket);
    if (!bPacket)
        return;
    FUZZ_CHECK(AStatus.CanCmd == quint8(ABytes[2]));
    const quint32 iValue = quint32(quint8(ABytes[3])) << 24 | quint32(quint8(ABytes[4])) << 16
                           | quint32(quint8(ABytes[5])) << 8 | quint32(quint8(ABytes[6]));
    FUZZ_CHECK(AStatus.CanValue == iValue);
    // The canonical spaced form of the same bytes decodes the same way.
    const TrCanStatus AAgain = AParse.GetCanStatus(BytesToHexStr(ABytes, QStringLiteral(" ")));
    FUZZ_CHECK(AAgain.bValid && AAgain.CanCmd == AStatus.CanCmd && AAgain.CanValue == AStatus.CanValue);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    CheckText(FuzzText(AData, ASize));
    CheckText(FuzzWideText(AData, ASize));
    return 0;
}
