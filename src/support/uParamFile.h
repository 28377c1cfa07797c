#pragma once
// Parameter files: a parameter set written as AT save commands, one per line, and sent back to
// modules in packets. Used by the window's export and import and by the companion.
//
// Files are UTF-16 little-endian text with a byte order mark, every line ended by CR LF. When
// read, a leading byte order mark is skipped and a file without one is read as UTF-16 LE too,
// unless it holds no NUL byte at all: no UTF-16 text of AT commands looks like that (every
// ASCII character has a zero high byte), so such a file was written by another editor in an
// 8-bit form and is read as UTF-8.

#include <QString>
#include <QStringList>

// Writes AsText to AsFileName (replacing it): the byte order mark, then the text in UTF-16 LE
// with every line break (CR LF, CR or LF) written as CR LF. False with the system's reason in
// AsError when the file cannot be written; an existing file is then left as it was.
bool WriteParamFile(const QString &AsFileName, const QString &AsText, QString *AsError = nullptr);

// Reads a parameter file into AsText (line breaks as they are in the file). False with the
// system's reason in AsError when it cannot be read.
bool ReadParamFile(const QString &AsFileName, QString &AsText, QString *AsError = nullptr);

// Decodes the bytes of a parameter file as ReadParamFile does.
QString DecodeParamFile(const QByteArray &ABytes);

// The lines of a text as an edit box holds them: split at CR LF, CR or LF; a break at the very
// end starts no further line, and an empty text has no lines.
QStringList ParamTextLines(const QString &AsText);

// The packets that send ALines: each line with CR LF appended, as many whole lines per packet
// as fit into AiMaxSendBufLen characters. A line longer than the limit goes alone and whole.
QStringList ParamPackets(const QStringList &ALines, int AiMaxSendBufLen);
