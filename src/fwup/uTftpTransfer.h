#pragma once
// One TFTP read transfer, run on its own thread: sends the granted stream to
// one peer from its own port (the transfer's TID), lock-step or windowed.

#include "uTftpProto.h"
#include "uUdpSock.h"

#include <QIODevice>
#include <atomic>
#include <deque>
#include <memory>
#include <vector>

struct TrTftpTiming {
    int iRetransmitMs = 1000;    // used when the peer asks for no timeout
    int iMaxRetries = 5;         // retransmissions of one window before giving up
    int iMaxBackoffMs = 3000;    // each retransmission of one window doubles the wait, up to this
};

class TTftpTransfer {
public:
    TTftpTransfer(const TrUdpAddr &ALocal, const TrUdpAddr &APeer, const TrTftpNegotiated &ANeg,
                  bool AbNetAscii, std::unique_ptr<QIODevice> AStream, const TrTftpTiming &ATiming);

    // Blocks until the transfer ends; true when the peer acknowledged the last block.
    bool Run();
    // Ends a running transfer from another thread; the peer gets an ERROR packet.
    void Abort();

    QString sStatus() const { return FsStatus; }
    quint64 uiBytesSent() const { return FuiBytes; }

private:
    bool Start();
    bool Negotiate();
    bool SendData();
    bool FillWindow();
    bool SendWindow();
    int ReadBlock(char *APBuf, int AiCap);
    bool Fail(const QString &AsWhy);

    TrUdpAddr FLocal, FPeer;
    TrTftpNegotiated FNeg;
    bool FbNetAscii;
    std::unique_ptr<QIODevice> FStream;
    TrTftpTiming FTiming;
    TUdpSock FSock;
    std::atomic<bool> FbAbort{false};
    QString FsStatus;
    quint64 FuiBytes = 0;
    int FiRtoMs = 1000;          // wait for an answer after a fresh send
    int FiWaitMs = 1000;         // current wait, grown by back-off

    // Window: packets sent and not yet acknowledged; front is block FuiBase.
    std::deque<QByteArray> FWin;
    std::vector<QByteArray> FSpare;   // acknowledged packets, reused for the next blocks
    quint32 FuiBase = 1;         // 32-bit block count; the wire carries its low 16 bits
    bool FbLastQueued = false;
    QByteArray FPending;         // converted netascii bytes not yet put into a block
    bool FbPendingCr = false;
};
