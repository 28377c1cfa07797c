#include "support/uPublic.h"

#include "support/uAppFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace {
QMutex gCfgNameLock;
QString gsCfgFileName;  // chosen by SetCfgFileName; empty: in the settings folder
} // namespace

void SetCfgFileName(const QString &AsFileName)
{
    QMutexLocker lock(&gCfgNameLock);
    gsCfgFileName = AsFileName.isEmpty() ? QString() : QFileInfo(AsFileName).absoluteFilePath();
}

QString GetCfgFileName()
{
    {
        QMutexLocker lock(&gCfgNameLock);
        if (!gsCfgFileName.isEmpty())
            return gsCfgFileName;
    }
    return SettingsDir() + QStringLiteral("Cfg.ini");
}

bool StrContains(const QString &AsStr, const QString &AsSub)
{
    return !AsSub.isEmpty() && AsStr.contains(AsSub, Qt::CaseSensitive);
}

QString StrRemove(const QString &AsStr, const QString &AsSub)
{
    if (AsSub.isEmpty())
        return AsStr;
    QString sResult = AsStr;
    sResult.remove(AsSub, Qt::CaseSensitive);
    return sResult;
}

QString StrRemoveAll(const QString &AsStr, const QStringList &AList)
{
    QString sResult = AsStr;
    for (const QString &sSub : AList)
        sResult = StrRemove(sResult, sSub);
    return sResult;
}

bool StrStartsWith(const QString &AsStr, const QString &AsHead)
{
    return AsStr.startsWith(AsHead, Qt::CaseSensitive);
}

bool StrEndsWith(const QString &AsStr, const QString &AsTail)
{
    return AsStr.endsWith(AsTail, Qt::CaseSensitive);
}

QStringList SplitStr(const QString &AsText, QChar ASep)
{
    QStringList AResult;
    const QChar *p = AsText.constData();
    const qsizetype n = AsText.size();
    auto isLineEnd = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    qsizetype i = 0;
    while (i < n) {
        while (i < n && isLineEnd(p[i]))
            ++i;
        const qsizetype iStart = i;
        while (i < n && p[i] != ASep && !isLineEnd(p[i])) {
            const QChar c = p[i];
            ++i;
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                while (i < n && p[i] != c)
                    ++i;
                if (i < n)
                    ++i;  // past the closing quote
            }
        }
        if (i > iStart)
            AResult.append(AsText.mid(iStart, i - iStart));
        ++i;  // past the separator (or the end)
    }
    return AResult;
}

QStringList SplitComma(const QString &AsText)
{
    return SplitStr(AsText, QLatin1Char(','));
}

static int HexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

bool TryStrToInt32(const QString &AsText, qint32 &AiValue)
{
    const qsizetype n = AsText.size();
    qsizetype i = 0;
    while (i < n && AsText[i] == QLatin1Char(' '))
        ++i;
    bool bNegative = false;
    if (i < n && (AsText[i] == QLatin1Char('+') || AsText[i] == QLatin1Char('-'))) {
        bNegative = AsText[i] == QLatin1Char('-');
        ++i;
    }
    int iBase = 10;
    if (i < n && AsText[i] == QLatin1Char('$')) {
        iBase = 16;
        ++i;
    } else if (i < n && (AsText[i] == QLatin1Char('x') || AsText[i] == QLatin1Char('X'))) {
        iBase = 16;
        ++i;
    } else if (i + 1 < n && AsText[i] == QLatin1Char('0')
               && (AsText[i + 1] == QLatin1Char('x') || AsText[i + 1] == QLatin1Char('X'))) {
        iBase = 16;
        i += 2;
    }
    if (i >= n)
        return false;  // no digits
    // Magnitude limit: 2^31 for a negative number, 2^31 - 1 otherwise.
    const quint64 uLimit = bNegative ? 0x80000000ULL : 0x7FFFFFFFULL;
    quint64 uValue = 0;
    for (; i < n; ++i) {
        const int d = HexDigit(AsText[i]);
        if (d < 0 || d >= iBase)
            return false;
        uValue = uValue * quint64(iBase) + quint64(d);
        if (uValue > uLimit)
            return false;
    }
    AiValue = bNegative ? qint32(-qint64(uValue)) : qint32(uValue);
    return true;
}

QString BufToStr(const void *ABuf, int ACount)
{
    if (!ABuf || ACount <= 0)
        return QString();
    return QString::fromLatin1(static_cast<const char *>(ABuf), ACount);
}

QString BytesToStr(const QByteArray &ABytes)
{
    return QString::fromLatin1(ABytes);
}

QByteArray StrToBytes(const QString &AsText)
{
    return AsText.toLatin1();
}

qsizetype FirstNonByteChar(const QString &AsText)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(AsText.utf16());
    for (qsizetype i = 0; i < AsText.size(); ++i)
        if (p[i] > 0xFF)
            return i;
    return -1;
}

QString BufToHexStr(const void *ABuf, int ACount, const QString &AsSep)
{
    if (!ABuf || ACount <= 0)
        return QString();
    static const char cDigits[] = "0123456789ABCDEF";
    const auto *p = static_cast<const unsigned char *>(ABuf);
    QString sResult;
    sResult.reserve(qsizetype(ACount) * (2 + AsSep.size()));
    for (int i = 0; i < ACount; ++i) {
        sResult += QLatin1Char(cDigits[p[i] >> 4]);
        sResult += QLatin1Char(cDigits[p[i] & 0x0F]);
        sResult += AsSep;
    }
    return sResult;
}

QString BytesToHexStr(const QByteArray &ABytes, const QString &AsSep)
{
    return BufToHexStr(ABytes.constData(), int(ABytes.size()), AsSep);
}

QByteArray HexStrToBytes(const QString &AsText)
{
    QByteArray AResult;
    AResult.reserve(AsText.size() / 2);
    int iHigh = -1;  // first digit of the pair being read
    for (const QChar c : AsText) {
        if (c == QLatin1Char(' '))
            continue;
        const int d = HexDigit(c);
        if (iHigh < 0) {
            iHigh = d < 0 ? 16 : d;  // 16 marks a bad first digit, judged with its pair
            continue;
        }
        if (iHigh > 15 || d < 0)
            return QByteArray();
        AResult.append(char((iHigh << 4) | d));
        iHigh = -1;
    }
    // A last odd character is ignored, whatever it is.
    return AResult;
}

bool IsMac(const QString &AsMac, const QString &AsPrefix)
{
    if (AsMac.size() != 12 || !AsMac.startsWith(AsPrefix, Qt::CaseSensitive))
        return false;
    for (const QChar c : AsMac)
        if (HexDigit(c) < 0)
            return false;
    return true;
}

bool IsDottedIpv4(const QString &AsIp)
{
    const QStringList pieces = AsIp.split(QLatin1Char('.'));
    if (pieces.size() != 4)
        return false;
    for (const QString &piece : pieces) {
        if (piece.isEmpty() || piece.size() > 3 || (piece.size() > 1 && piece.front() == QLatin1Char('0')))
            return false;
        int value = 0;
        for (const QChar c : piece) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            value = value * 10 + (c.unicode() - '0');
        }
        if (value > 255)
            return false;
    }
    return true;
}

bool IsIp(const QString &AsIp)
{
    const QStringList AItems = SplitStr(AsIp, QLatin1Char('.'));
    if (AItems.size() != 4)
        return false;
    for (const QString &sItem : AItems) {
        qint32 iValue = 0;
        if (!TryStrToInt32(sItem, iValue) || iValue < 0 || iValue > 255)
            return false;
    }
    return true;
}
