#include "session/uParamFile.h"
#include "support/uCoreText.h"

#include "model/uOrder.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

bool HasPrefix(const QByteArray &ABytes, const char *APrefix, int ALen)
{
    return ABytes.size() >= ALen && memcmp(ABytes.constData(), APrefix, size_t(ALen)) == 0;
}

// Decodes strictly: false when the bytes are not valid in AEncoding (an odd byte at the end
// of UTF-16, a broken or cut UTF-8 sequence).
bool DecodeStrict(const QByteArray &ABytes, QStringConverter::Encoding AEncoding, QString *AsText)
{
    if (AEncoding != QStringConverter::Utf8 && (ABytes.size() % 2) != 0)
        return false;
    QStringDecoder decoder(AEncoding, QStringConverter::Flag::Stateless);
    *AsText = decoder.decode(ABytes);
    return !decoder.hasError();
}

} // namespace

QString TParamFile::ExportLine(const QString &AsCmdWord, const QString &AsParams)
{
    return TSaveOrder::EncodeToSend(AsCmdWord, AsParams);
}

QByteArray TParamFile::EncodeExport(const QString &AsText)
{
    QString text = AsText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (const QChar c : qAsConst(text)) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

bool TParamFile::WriteExportFile(const QString &AsFileName, const QString &AsText, QString *AsError)
{
    if (AsFileName.trimmed().isEmpty()) {
        *AsError = CoreTr("uParamFile", "no file name given");
        return false;
    }
    if (QFileInfo(AsFileName).isDir()) {
        *AsError = CoreTr("uParamFile", "cannot write %1: it is a folder").arg(AsFileName);
        return false;
    }
    // Never written in place: a full disk or a killed program leaves the old file whole.
    QSaveFile file(AsFileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *AsError = CoreTr("uParamFile", "cannot write %1: %2").arg(AsFileName, file.errorString());
        return false;
    }
    const QByteArray bytes = EncodeExport(AsText);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *AsError = CoreTr("uParamFile", "cannot write %1: %2").arg(AsFileName, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

bool TParamFile::DecodeImport(const QByteArray &ABytes, QString *AsText, QString *AsError,
                              TeParamFileEncoding *AEncoding)
{
    TeParamFileEncoding enc;
    QByteArray body = ABytes;
    if (HasPrefix(ABytes, "\xFF\xFE", 2)) {
        enc = peUtf16Le;
        body = ABytes.mid(2);
    } else if (HasPrefix(ABytes, "\xFE\xFF", 2)) {
        enc = peUtf16Be;
        body = ABytes.mid(2);
    } else if (HasPrefix(ABytes, "\xEF\xBB\xBF", 3)) {
        enc = peUtf8;
        body = ABytes.mid(3);
    } else {
        enc = ABytes.contains('\0') ? peUtf16Le : peUtf8;
    }
    QString text;
    const QStringConverter::Encoding qenc = enc == peUtf16Le   ? QStringConverter::Utf16LE
                                            : enc == peUtf16Be ? QStringConverter::Utf16BE
                                                               : QStringConverter::Utf8;
    if (!DecodeStrict(body, qenc, &text)) {
        *AsError = enc == peUtf8 ? CoreTr("uParamFile", "the file is neither UTF-16 nor UTF-8 text")
                                 : CoreTr("uParamFile", "the file is not valid UTF-16 text");
        return false;
    }
    *AsText = text;
    if (AEncoding)
        *AEncoding = enc;
    return true;
}

bool TParamFile::ReadImportFile(const QString &AsFileName, QString *AsText, QString *AsError,
                                TeParamFileEncoding *AEncoding)
{
    QFile file(AsFileName);
    if (QFileInfo(AsFileName).isDir()) {
        *AsError = CoreTr("uParamFile", "cannot read %1: it is a folder").arg(AsFileName);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *AsError = CoreTr("uParamFile", "cannot read %1: %2").arg(AsFileName, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *AsError = CoreTr("uParamFile", "cannot read %1: %2").arg(AsFileName, file.errorString());
        return false;
    }
    QString reason;
    if (!DecodeImport(bytes, AsText, &reason, AEncoding)) {
        *AsError = CoreTr("uParamFile", "cannot read %1: %2").arg(AsFileName, reason);
        return false;
    }
    return true;
}

QStringList TParamFile::SplitLines(const QString &AsText)
{
    QStringList lines;
    int start = 0;
    const int n = AsText.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = AsText.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(AsText.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && AsText.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(AsText.mid(start));
    return lines;
}

QStringList TParamFile::PackLines(const QStringList &ALines, int AiMaxSendBufLen)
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

void TParamFile::SendPackets(const QStringList &APackets, const std::function<void(const QString &)> &ASend,
                             const std::function<void()> &APause)
{
    for (int i = 0; i < APackets.size(); ++i) {
        if (i > 0 && APause)
            APause();
        ASend(APackets.at(i));
    }
}
