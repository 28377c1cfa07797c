#pragma once
// A small TFTP read client: what a module in boot mode does to fetch its
// firmware. Used by the simulator; its hooks let tests lose, repeat or stop.

#include "uTftpProto.h"
#include "uUdpSock.h"

#include <functional>

struct TrTftpFetch {
    TrUdpAddr Server;                 // where the request goes (port 69 normally)
    quint32 uiLocalIp = 0;            // local address to send from (0: any)
    QByteArray sFile = "firmware.bin";
    QByteArray sMode = "octet";
    TTftpOptionList Options;          // e.g. {"blksize","1428"},{"windowsize","8"}
    int iTimeoutMs = 1000;
    int iRetries = 5;
    qint64 iMaxBytes = 64 * 1024 * 1024;
    // Test hooks. Return true to lose that packet: DropIn for the n-th datagram
    // received, DropOut for the n-th one sent (both counted from 0).
    std::function<bool(int)> DropIn;
    std::function<bool(int)> DropOut;
    bool bDoubleAcks = false;         // send every ACK twice
    qint64 iStopAfterBytes = -1;      // go silent after this many bytes (-1: never)
};

struct TrTftpFetchResult {
    bool bOk = false;
    QByteArray Data;
    QString sError;
    int iErrorCode = -1;              // code of a received ERROR packet
    TTftpOptionList Oack;             // options the server accepted
    quint32 uiBlocks = 0;             // 32-bit count of data blocks taken
    int iDuplicates = 0;              // data blocks received more than once
};

TrTftpFetchResult TftpFetch(const TrTftpFetch &AReq);
