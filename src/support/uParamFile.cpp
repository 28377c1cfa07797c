#include "uParamFile.h"

#include <QSaveFile>
#include <QFile>

namespace {

QString CrLfText(const QString &AsText)
{
    QString text = AsText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

} // namespace

bool WriteParamFile(const QString &AsFileName, const QString &AsText, QString *AsError)
{
    const QString text = CrLfText(AsText);
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bytes.append(static_cast<char>(u & 0xFF));
        bytes.append(static_cast<char>(u >> 8));
    }
    // Written aside and renamed at the end, so a failed write loses nothing.
    QSaveFile file(AsFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (AsError)
            *AsError = QStringLiteral("%1: %2").arg(AsFileName, file.errorString());
        return false;
    }
    return true;
}

QString DecodeParamFile(const QByteArray &ABytes)
{
    const bool bom = ABytes.startsWith("\xFF\xFE");
    if (!bom && !ABytes.contains('\0')) {
        QByteArray utf8 = ABytes;
        if (utf8.startsWith("\xEF\xBB\xBF"))
            utf8.remove(0, 3);
        return QString::fromUtf8(utf8);
    }
    const int from = bom ? 2 : 0;
    const int units = (ABytes.size() - from) / 2;   // an odd last byte is no character
    QString text(units, Qt::Uninitialized);
    QChar *out = text.data();
    const auto *in = reinterpret_cast<const uchar *>(ABytes.constData()) + from;
    for (int i = 0; i < units; ++i)
        out[i] = QChar(char16_t(in[2 * i] | (in[2 * i + 1] << 8)));
    return text;
}

bool ReadParamFile(const QString &AsFileName, QString &AsText, QString *AsError)
{
    QFile file(AsFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (AsError)
            *AsError = QStringLiteral("%1: %2").arg(AsFileName, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (AsError)
            *AsError = QStringLiteral("%1: %2").arg(AsFileName, file.errorString());
        return false;
    }
    AsText = DecodeParamFile(bytes);
    return true;
}

QStringList ParamTextLines(const QString &AsText)
{
    if (AsText.isEmpty())
        return {};
    QString text = AsText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

QStringList ParamPackets(const QStringList &ALines, int AiMaxSendBufLen)
{
    QStringList packets;
    QString packet;
    for (const QString &line : ALines) {
        const QString piece = line + QLatin1String("\r\n");
        if (!packet.isEmpty() && packet.size() + piece.size() > AiMaxSendBufLen) {
            packets.append(packet);
            packet.clear();
        }
        packet += piece;
    }
    if (!packet.isEmpty())
        packets.append(packet);
    return packets;
}
