// Process-wide values and the small text, hexadecimal and address helpers that every
// part of the workbench uses. Apart from the settings file's name (set once at start), none
// of the functions keeps state; all are thread-safe.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

// ---- process-wide values -------------------------------------------------------------

// Inline, so that they are ready before any global of a file that includes this header.
inline const QString gsBrand = QStringLiteral("Olma");          // first word of the caption
inline const QString gsProduct = QStringLiteral("Vireo");       // second word of the caption
inline const QString gsDefSearchWord = QStringLiteral("VIREO-SCAN");  // always 10 characters
inline const QString gsBroadcastIp = QStringLiteral("255.255.255.255");  // search broadcasts
inline std::atomic<bool> gbDebug{false};  // debug mode

constexpr quint16 giDefSearchPort = 48899;
constexpr qint32 giDefSendOrdersDelayMs = 80;
// Most devices one search lists ([Search] MaxDevices of Cfg.ini).
constexpr qint32 giDefMaxDevices = 4096;

// ---- settings file -------------------------------------------------------------------

// "Cfg.ini" in the settings folder (SettingsDir: beside the program in portable use), unless
// another file was chosen with SetCfgFileName.
QString GetCfgFileName();
// Chooses the settings file (a --config option of the programs); relative names are taken
// against the working folder at the time of the call. An empty name restores the default.
void SetCfgFileName(const QString &AsFileName);

// ---- text functions (exact, case-sensitive) ------------------------------------------

bool StrContains(const QString &AsStr, const QString &AsSub);  // empty AsSub: false
QString StrRemove(const QString &AsStr, const QString &AsSub);
QString StrRemoveAll(const QString &AsStr, const QStringList &AList);
bool StrStartsWith(const QString &AsStr, const QString &AsHead);  // empty AsHead: true
bool StrEndsWith(const QString &AsStr, const QString &AsTail);    // empty AsTail: true

// Cuts AsText at ASep, CR, LF and the end; CR/LF are skipped at the start of a piece;
// text between single or double quotes is kept together (quotes stay); empty pieces
// are dropped.
QStringList SplitStr(const QString &AsText, QChar ASep);
QStringList SplitComma(const QString &AsText);

// Reads a signed 32-bit integer: leading spaces, an optional sign, then decimal digits or
// hexadecimal digits after $, x or 0x (either case); nothing else may follow. Overflow and
// any other character fail (AiValue is then left unchanged).
bool TryStrToInt32(const QString &AsText, qint32 &AiValue);

// ---- bytes and hexadecimal text --------------------------------------------------------
// Bytes and text map one to one: each byte is one character (Latin-1 both ways).

// Every transport and every file of one byte per character uses these two, so that what
// was read goes back byte for byte.
QString BufToStr(const void *ABuf, int ACount);
QString BytesToStr(const QByteArray &ABytes);
// Characters above U+00FF have no byte: senders refuse such texts first (FirstNonByteChar);
// here they would become '?'.
QByteArray StrToBytes(const QString &AsText);
// Position of the first character above U+00FF (one no byte can carry), -1 when none.
qsizetype FirstNonByteChar(const QString &AsText);

// Two upper-case hex digits per byte, each followed by AsSep (also after the last one).
QString BufToHexStr(const void *ABuf, int ACount, const QString &AsSep);
QString BytesToHexStr(const QByteArray &ABytes, const QString &AsSep);
// Spaces are ignored, an odd last character is ignored; any pair that is not two hex
// digits gives an empty result.
QByteArray HexStrToBytes(const QString &AsText);

// ---- address checks --------------------------------------------------------------------

// Exactly 12 hexadecimal digits (either case) beginning with AsPrefix.
bool IsMac(const QString &AsMac, const QString &AsPrefix = QString());
// Four dot-separated pieces (empty pieces dropped), each an integer 0..255 read by
// TryStrToInt32.
bool IsIp(const QString &AsIp);
// The plain dotted-decimal form only, for an address that leaves the program as text (a web
// address): exactly four pieces of decimal digits, each 0..255 without a leading zero; no
// sign, blank, hexadecimal, empty piece or anything else that other readers may take in
// another way.
bool IsDottedIpv4(const QString &AsIp);
