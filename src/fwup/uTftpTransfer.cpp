#include "uTftpTransfer.h"
#include "support/uCoreText.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

static const QByteArray &CancelPacket()
{
    static const QByteArray p = BuildTftpError(teNotDefined, "Transfer cancelled");
    return p;
}

TTftpTransfer::TTftpTransfer(const TrUdpAddr &ALocal, const TrUdpAddr &APeer, const TrTftpNegotiated &ANeg,
                             bool AbNetAscii, std::unique_ptr<QIODevice> AStream, const TrTftpTiming &ATiming)
    : FLocal(ALocal), FPeer(APeer), FNeg(ANeg), FbNetAscii(AbNetAscii), FStream(std::move(AStream)),
      FTiming(ATiming), FbAdaptive(ANeg.iTimeoutSec <= 0 && ATiming.iRetransmitMs <= 0), FRto(ATiming)
{
    if (FNeg.iTimeoutSec > 0)
        FiRtoMs = FNeg.iTimeoutSec * 1000;
    else if (!FbAdaptive)
        FiRtoMs = FTiming.iRetransmitMs;
    else
        FiRtoMs = FRto.RtoMs();
    FiWaitMs = FiRtoMs;
}

TTftpRtoEstimator::TTftpRtoEstimator(const TrTftpTiming &ATiming)
    : FiMinMs(std::max(1, ATiming.iMinRtoMs)),
      FiMaxMs(std::max(std::max(1, ATiming.iMinRtoMs), ATiming.iMaxBackoffMs)),
      FiRtoMs(std::clamp(ATiming.iInitialRtoMs, std::max(1, ATiming.iMinRtoMs), FiMaxMs))
{
}

void TTftpRtoEstimator::Sample(qint64 AiMicros)
{
    const double r = static_cast<double>(std::max<qint64>(0, AiMicros));
    if (!FbHasSample) {
        FdSrttUs = r;
        FdVarUs = r / 2;
        FbHasSample = true;
    } else {
        FdVarUs = 0.75 * FdVarUs + 0.25 * std::abs(FdSrttUs - r);
        FdSrttUs = 0.875 * FdSrttUs + 0.125 * r;
    }
    const double rtoUs = FdSrttUs + std::max(4 * FdVarUs, FdSrttUs);
    FiRtoMs = std::clamp(static_cast<int>(std::ceil(rtoUs / 1000.0)), FiMinMs, FiMaxMs);
}

void TTftpTransfer::Abort()
{
    FbAbort = true;
    FSock.Shutdown();
}

bool TTftpTransfer::Fail(const QString &AsWhy)
{
    FsStatus = AsWhy;
    return false;
}

bool TTftpTransfer::Run()
{
    if (!Start())
        return false;
    if (!FNeg.Oack.isEmpty() && !Negotiate())
        return false;
    return SendData();
}

bool TTftpTransfer::Start()
{
    QString err;
    if (!FSock.Open(FLocal.uiIp, 0, false, &err))
        return Fail(CoreTr("uTftpTransfer", "cannot open transfer socket: %1").arg(err));
    if (!FSock.Connect(FPeer))
        return Fail(CoreTr("uTftpTransfer", "cannot reach peer"));
    if (FbAbort) {
        FSock.Send(CancelPacket().constData(), CancelPacket().size());
        return Fail(CoreTr("uTftpTransfer", "cancelled"));
    }
    return FSock.SetRecvTimeout(FiRtoMs) || Fail(CoreTr("uTftpTransfer", "cannot set socket time-out"));
}

// Sends the OACK until the peer acknowledges block 0.
bool TTftpTransfer::Negotiate()
{
    const QByteArray oack = BuildTftpOack(FNeg.Oack);
    char buf[1024];
    int wait = FiRtoMs;
    QElapsedTimer silence;
    silence.start();
    for (int tries = 0;; ++tries) {
        if (tries > FTiming.iMaxRetries) {
            // Tries spent: an adaptive timer keeps listening until the least silence.
            const qint64 left = FbAdaptive ? FTiming.iMinGiveUpMs - silence.elapsed() : 0;
            if (left <= 0)
                return Fail(CoreTr("uTftpTransfer", "no acknowledgement of the options"));
            wait = static_cast<int>(left);
            FSock.SetRecvTimeout(wait);
        } else {
            FSock.Send(oack.constData(), oack.size());
            if (tries > 0) {
                ++FuiRetransmits;
                wait = std::max(FiRtoMs, std::min(wait * 2, FTiming.iMaxBackoffMs));
                FSock.SetRecvTimeout(wait);
            }
        }
        QElapsedTimer t;
        t.start();
        for (;;) {
            int len = 0;
            const TeRecvResult r = FSock.Recv(buf, sizeof buf, len);
            if (FbAbort) {
                FSock.Send(CancelPacket().constData(), CancelPacket().size());
                return Fail(CoreTr("uTftpTransfer", "cancelled"));
            }
            if (r == TeRecvResult::rrTimeout)
                break;
            if (r != TeRecvResult::rrData)
                return Fail(CoreTr("uTftpTransfer", "peer unreachable"));
            if (len >= 4 && TftpU16(buf) == toAck && TftpU16(buf + 2) == 0) {
                if (FbAdaptive && tries == 0) {
                    FRto.Sample(t.nsecsElapsed() / 1000);
                    FiRtoMs = FiWaitMs = FRto.RtoMs();
                }
                FSock.SetRecvTimeout(FiRtoMs);
                return true;
            }
            if (len >= 4 && TftpU16(buf) == toError)
                return Fail(CoreTr("uTftpTransfer", "peer refused the options (error %1)").arg(TftpU16(buf + 2)));
            // Anything else is ignored; wait out the rest of the time.
            FSock.SetRecvTimeout(std::max(1, wait - static_cast<int>(t.elapsed())));
        }
        if (tries > FTiming.iMaxRetries)
            return Fail(CoreTr("uTftpTransfer", "no acknowledgement of the options"));
    }
}

int TTftpTransfer::ReadBlock(char *APBuf, int AiCap)
{
    // A read error is no end of file: the peer would take a short image for a whole one.
    if (!FbNetAscii) {
        int got = 0;
        while (got < AiCap) {
            const qint64 n = FStream->read(APBuf + got, AiCap - got);
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            got += static_cast<int>(n);
        }
        return got;
    }
    // netascii: LF becomes CR LF, CR becomes CR NUL.
    char raw[4096];
    while (FPending.size() < AiCap) {
        const qint64 n = FStream->read(raw, sizeof raw);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        for (qint64 i = 0; i < n; ++i) {
            if (raw[i] == '\n')
                FPending.append("\r\n", 2);
            else if (raw[i] == '\r')
                FPending.append("\r\0", 2);
            else
                FPending.append(raw[i]);
        }
    }
    const int take = std::min<int>(AiCap, FPending.size());
    std::memcpy(APBuf, FPending.constData(), take);
    FPending.remove(0, take);
    return take;
}

bool TTftpTransfer::ReadFailed()
{
    const QString why = FStream->errorString();
    const QByteArray p = BuildTftpError(teNotDefined, "File read error");
    FSock.Send(p.constData(), p.size());
    return Fail(CoreTr("uTftpTransfer", "file read error at block %1%2")
                    .arg(FuiBase + static_cast<quint32>(FWin.size()))
                    .arg(why.isEmpty() ? QString() : QStringLiteral(": ") + why));
}

// Reads blocks until the window is full or the last block is queued.
bool TTftpTransfer::FillWindow()
{
    while (!FbLastQueued && static_cast<int>(FWin.size()) < FNeg.iWindowSize) {
        QByteArray pkt;
        if (!FSpare.empty()) {
            pkt = std::move(FSpare.back());
            FSpare.pop_back();
            pkt.resize(4 + FNeg.iBlkSize);
        } else {
            pkt = QByteArray(4 + FNeg.iBlkSize, Qt::Uninitialized);
        }
        const quint32 block = FuiBase + static_cast<quint32>(FWin.size());
        TftpPutU16(pkt.data(), toData);
        TftpPutU16(pkt.data() + 2, static_cast<quint16>(block & 0xFFFF));
        const int n = ReadBlock(pkt.data() + 4, FNeg.iBlkSize);
        if (n < 0) {
            FSpare.push_back(std::move(pkt));
            return false;
        }
        pkt.resize(4 + n);
        if (n < FNeg.iBlkSize)
            FbLastQueued = true;
        FWin.push_back(std::move(pkt));
    }
    return true;
}

bool TTftpTransfer::SendWindow()
{
    for (const QByteArray &pkt : FWin) {
        if (!FSock.Send(pkt.constData(), pkt.size()))
            return false;
    }
    return true;
}

bool TTftpTransfer::SendData()
{
    char buf[1024];
    int retries = 0;
    int timeout = FiRtoMs;
    QElapsedTimer sentAt;

    QElapsedTimer silence;       // since the last progress

    if (!FillWindow())
        return ReadFailed();
    if (!SendWindow())
        return Fail(CoreTr("uTftpTransfer", "send failed"));
    sentAt.start();
    silence.start();
    for (;;) {
        int len = 0;
        const TeRecvResult r = FSock.Recv(buf, sizeof buf, len);
        if (FbAbort) {
            FSock.Send(CancelPacket().constData(), CancelPacket().size());
            return Fail(CoreTr("uTftpTransfer", "cancelled"));
        }
        if (r == TeRecvResult::rrTimeout) {
            if (retries >= FTiming.iMaxRetries) {
                // Tries spent. An adaptive timer spends them within a short time, so the
                // transfer keeps listening until the least silence has passed.
                const qint64 left = FbAdaptive ? FTiming.iMinGiveUpMs - silence.elapsed() : 0;
                if (left <= 0)
                    return Fail(CoreTr("uTftpTransfer", "timed out at block %1").arg(FuiBase));
                FiWaitMs = static_cast<int>(left);
                FSock.SetRecvTimeout(FiWaitMs);
                sentAt.restart();
                continue;
            }
            ++retries;
            ++FuiRetransmits;
            if (!SendWindow())
                return Fail(CoreTr("uTftpTransfer", "send failed"));
            sentAt.restart();
            // Exponential back-off, so that a peer whose own timer is longer
            // than ours gets its turn before we give up.
            FiWaitMs = std::max(FiRtoMs, std::min(FiWaitMs * 2, FTiming.iMaxBackoffMs));
            timeout = FiWaitMs;
            FSock.SetRecvTimeout(timeout);
            continue;
        }
        if (r != TeRecvResult::rrData)
            return Fail(CoreTr("uTftpTransfer", "peer unreachable"));

        bool advanced = false;
        if (len >= 4 && TftpU16(buf) == toError)
            return Fail(CoreTr("uTftpTransfer", "peer ended the transfer (error %1)").arg(TftpU16(buf + 2)));
        if (len >= 4 && TftpU16(buf) == toAck && !FWin.empty()) {
            // Map the 16-bit number onto the window: blocks FuiBase-1 .. FuiBase+size-1.
            const quint16 ack = TftpU16(buf + 2);
            const quint16 delta = static_cast<quint16>(ack - static_cast<quint16>((FuiBase - 1) & 0xFFFF));
            if (delta >= 1 && delta <= FWin.size()) {
                for (quint16 i = 0; i < delta; ++i) {
                    FuiBytes += static_cast<quint64>(FWin.front().size() - 4);
                    FSpare.push_back(std::move(FWin.front()));
                    FWin.pop_front();
                }
                FuiBase += delta;
                advanced = true;
            }
            // delta 0 is a duplicate ACK: never answered (a resend only comes on time-out).
        }
        if (!advanced) {
            timeout = std::max(1, FiWaitMs - static_cast<int>(sentAt.elapsed()));
            FSock.SetRecvTimeout(timeout);
            continue;
        }
        // Karn: only a window sent once tells the answer time.
        if (FbAdaptive && retries == 0) {
            FRto.Sample(sentAt.nsecsElapsed() / 1000);
            FiRtoMs = FRto.RtoMs();
        }
        retries = 0;
        silence.restart();
        FiWaitMs = FiRtoMs;
        if (FWin.empty() && FbLastQueued) {
            FsStatus = QStringLiteral("sent %1 bytes in %2 blocks, %3 retransmissions")
                           .arg(FuiBytes)
                           .arg(FuiBase - 1)
                           .arg(FuiRetransmits);
            return true;
        }
        if (!FillWindow())
            return ReadFailed();
        if (!SendWindow())
            return Fail(CoreTr("uTftpTransfer", "send failed"));
        sentAt.restart();
        if (timeout != FiRtoMs) {
            timeout = FiRtoMs;
            FSock.SetRecvTimeout(timeout);
        }
    }
}
