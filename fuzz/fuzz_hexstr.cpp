// Hexadecimal text to bytes and back; bytes to text and back.
#include "check.h"
#include "support/uPublic.h"

static void CheckHexText(const QString &sText)
{
    const QByteArray ABytes = HexStrToBytes(sText);
    QString sDigits = sText;
    sDigits.remove(QLatin1Char(' '));
    // All or nothing: either no bytes, or one byte per full pair.
    FUZZ_CHECK(ABytes.isEmpty() || ABytes.size() == sDigits.size() / 2);
    if (!ABytes.isEmpty()) {
        FUZZ_CHECK(BytesToHexStr(ABytes, QString()) == sDigits.left(ABytes.size() * 2).toUpper());
        FUZZ_CHECK(HexStrToBytes(BytesToHexStr(ABytes, QStringLiteral(" "))) == ABytes);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    CheckHexText(FuzzText(AData, ASize));
    CheckHexText(FuzzWideText(AData, ASize));

    const QByteArray ARaw(reinterpret_cast<const char *>(AData), qsizetype(ASize));
    const QString sSpaced = BufToHexStr(AData, int(ASize), QStringLiteral(" "));
    FUZZ_CHECK(sSpaced.size() == qsizetype(ASize) * 3);
    FUZZ_CHECK(HexStrToBytes(sSpaced) == ARaw);
    FUZZ_CHECK(HexStrToBytes(BytesToHexStr(ARaw, QString())) == ARaw);

    const QString sText = BufToStr(AData, int(ASize));
    FUZZ_CHECK(sText.size() == qsizetype(ASize));
    FUZZ_CHECK(StrToBytes(sText) == ARaw);
    return 0;
}
