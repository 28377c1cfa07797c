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
    // A fixed retransmission timer set by the operator (FwUp/TftpTimeoutMs of Cfg.ini); with
    // one, a client's "timeout" option is accepted and used. 0: adaptive timer, the option
    // is declined.
    int iRetransmitMs = 0;
    int iMaxRetries = 5;         // retransmissions of one window before giving up
    int iMaxBackoffMs = 3000;    // each retransmission of one window doubles the wait, up to this
    // Adaptive timer: the wait before the first answer time is known, the least wait (a boot
    // loader that writes flash between blocks answers within milliseconds), and the least
    // silence before a transfer is given up (after the last retransmission the transfer
    // keeps listening this long, as with the old fixed timers).
    int iInitialRtoMs = 250;
    int iMinRtoMs = 20;
    int iMinGiveUpMs = 15000;
};

// The answer time of one transfer, learnt as TCP does (RFC 6298): a smoothed round trip and
// its variation. The wait is the smoothed time plus the larger of four variations and the
// smoothed time itself (a peer that always answers after 20 ms gets 40 ms), within the floor
// and the back-off ceiling.
class TTftpRtoEstimator {
public:
    explicit TTftpRtoEstimator(const TrTftpTiming &ATiming);
    // One round trip of a packet that was sent once (never a retransmitted one).
    void Sample(qint64 AiMicros);
    int RtoMs() const { return FiRtoMs; }
    bool HasSample() const { return FbHasSample; }
    double SrttMs() const { return FdSrttUs / 1000.0; }

private:
    int FiMinMs, FiMaxMs;
    bool FbHasSample = false;
    double FdSrttUs = 0, FdVarUs = 0;
    int FiRtoMs;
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
    // Packets sent again after a time-out (OACK and DATA).
    quint32 uiRetransmits() const { return FuiRetransmits; }
    quint64 uiBytesSent() const { return FuiBytes; }

private:
    bool Start();
    bool Negotiate();
    bool SendData();
    bool FillWindow();
    bool SendWindow();
    // Up to AiCap bytes of the next block; -1 when the stream reports a read error.
    int ReadBlock(char *APBuf, int AiCap);
    // The stream failed: the peer gets an ERROR packet and the transfer fails.
    bool ReadFailed();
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
    bool FbAdaptive;             // no fixed timer: FRto learns the answer time
    TTftpRtoEstimator FRto;
    int FiRtoMs = 1000;          // wait for an answer after a fresh send
    int FiWaitMs = 1000;         // current wait, grown by back-off
    quint32 FuiRetransmits = 0;

    // Window: packets sent and not yet acknowledged; front is block FuiBase.
    std::deque<QByteArray> FWin;
    std::vector<QByteArray> FSpare;   // acknowledged packets, reused for the next blocks
    quint32 FuiBase = 1;         // 32-bit block count; the wire carries its low 16 bits
    bool FbLastQueued = false;
    QByteArray FPending;         // converted netascii bytes not yet put into a block
    bool FbPendingCr = false;
};
