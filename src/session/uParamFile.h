// Parameter files: a module's settings as a text of AT save commands, one per line, that an
// operator exports from one module and sends to others.
//
// On disk an export file is UTF-16 little-endian with a byte order mark, every line ended by
// CR LF. Reading accepts what operators bring back from other editors too:
//   - byte order mark FF FE (or none, with at least one NUL byte): UTF-16 little-endian;
//   - byte order mark FE FF: UTF-16 big-endian;
//   - no NUL byte at all (with or without the UTF-8 mark EF BB BF): UTF-8. A UTF-16 text of
//     AT commands always holds NUL bytes (every ASCII character has one), so such a file
//     cannot be UTF-16; reading it as UTF-16 would send garbage to the modules.
//   - anything that is neither valid UTF-16 nor valid UTF-8 is refused with a reason.
//
// Sending a file goes in packets: whole lines, each with its CR LF, as many as fit into
// MaxSendBufLen characters; a line longer than that goes alone and whole. The caller sends
// each packet and pauses between packets (not after the last), so that the window can keep
// pumping its messages during the pause.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

enum TeParamFileEncoding { peUtf16Le, peUtf16Be, peUtf8 };

class TParamFile
{
public:
    // One save command as it appears in an export text: "AT+" word "=" values, then CR.
    static QString ExportLine(const QString &AsCmdWord, const QString &AsParams);

    // The file bytes of AsText: byte order mark, then UTF-16 LE where every line break of
    // AsText (CR LF, CR or LF) becomes CR LF. An empty text gives the mark alone.
    static QByteArray EncodeExport(const QString &AsText);
    // Writes EncodeExport(AsText) to AsFileName (relative to the working folder), replacing
    // the file. The bytes go to a temporary file beside it that replaces the file only when
    // complete, so a failure never leaves a half-written or emptied file. False with the
    // system's reason in AsError.
    static bool WriteExportFile(const QString &AsFileName, const QString &AsText, QString *AsError);

    // The text of file bytes, by the rules at the top. False with a reason when the bytes are
    // neither UTF-16 nor UTF-8.
    static bool DecodeImport(const QByteArray &ABytes, QString *AsText, QString *AsError,
                             TeParamFileEncoding *AEncoding = nullptr);
    // Reads and decodes a file. False with the system's reason (or DecodeImport's) in AsError.
    static bool ReadImportFile(const QString &AsFileName, QString *AsText, QString *AsError,
                               TeParamFileEncoding *AEncoding = nullptr);

    // The lines of a text, cut at CR LF, CR or LF. A line end at the very end starts no
    // further line; empty lines inside are kept. An empty text has no lines.
    static QStringList SplitLines(const QString &AsText);

    // The packets of ALines: each line followed by CR LF, packed in order while a packet stays
    // within AiMaxSendBufLen characters. A line that does not fit alone is a packet of its
    // own. No packet is empty; no lines give no packets.
    static QStringList PackLines(const QStringList &ALines, int AiMaxSendBufLen);

    // Sends APackets in order with ASend, calling APause after each packet but the last.
    static void SendPackets(const QStringList &APackets, const std::function<void(const QString &)> &ASend,
                            const std::function<void()> &APause);
};
