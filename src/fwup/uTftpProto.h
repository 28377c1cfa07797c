#pragma once
// TFTP packets (RFC 1350) and option negotiation (RFC 2347, 2348, 2349, 7440)
// for a read-only service: parsing of requests, building of answers.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

enum TeTftpOpcode : quint16 {
    toRrq = 1, toWrq = 2, toData = 3, toAck = 4, toError = 5, toOack = 6
};

enum TeTftpErrCode : quint16 {
    teNotDefined = 0, teFileNotFound = 1, teAccessViolation = 2, teDiskFull = 3,
    teIllegalOp = 4, teUnknownTid = 5, teFileExists = 6, teNoSuchUser = 7, teOptionRefused = 8
};

using TTftpOptionList = QList<QPair<QByteArray, QByteArray>>;

struct TrTftpRequest {
    quint16 usOpcode = 0;
    QByteArray sFileName;
    QByteArray sMode;            // lower case
    TTftpOptionList Options;     // names lower case, in the order received
};

// What the service accepts at most.
struct TrTftpLimits {
    int iMaxBlkSize = 65464;     // further capped by the path's MTU by the caller
    // The client's "timeout" option is acknowledged only where the service runs fixed
    // timers; an adaptive timer declines it (left out of the OACK).
    bool bAcceptTimeout = true;
    int iMaxWindowSize = 64;
    // Bytes of one window at most: a burst larger than a client's receive
    // buffer is lost whole and costs a time-out.
    int iMaxWindowBytes = 64 * 1024;
};

// What a transfer uses after negotiation; Oack holds the accepted options
// (empty: no OACK, the transfer starts with DATA 1 as in plain RFC 1350).
struct TrTftpNegotiated {
    int iBlkSize = 512;
    int iWindowSize = 1;
    int iTimeoutSec = 0;         // 0: the service's own retransmission time
    TTftpOptionList Oack;
};

// Parses an RRQ or WRQ. False (with a reason) for anything malformed.
bool ParseTftpRequest(const QByteArray &AData, TrTftpRequest &AReq, QString *AsErr = nullptr);

// Negotiates the options of a read request. AiSize is the number of bytes to
// send, or -1 when it is not known in advance (tsize is then not answered).
TrTftpNegotiated NegotiateTftpOptions(const TrTftpRequest &AReq, const TrTftpLimits &ALimits, qint64 AiSize);

QByteArray BuildTftpError(quint16 AusCode, const QByteArray &AsMsg);
QByteArray BuildTftpOack(const TTftpOptionList &AOptions);
QByteArray BuildTftpAck(quint16 AusBlock);
QByteArray BuildTftpRrq(const QByteArray &AsFile, const QByteArray &AsMode, const TTftpOptionList &AOptions);

inline quint16 TftpU16(const char *p)
{
    return static_cast<quint16>((static_cast<quint8>(p[0]) << 8) | static_cast<quint8>(p[1]));
}
inline void TftpPutU16(char *p, quint16 v)
{
    p[0] = static_cast<char>(v >> 8);
    p[1] = static_cast<char>(v & 0xFF);
}
