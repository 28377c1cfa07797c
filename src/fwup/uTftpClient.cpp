#include "uTftpClient.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

struct TFetcher {
    const TrTftpFetch &R;
    TrTftpFetchResult Res;
    TUdpSock Sock;
    TrUdpAddr Peer;          // the server's transfer port, once known
    int iIn = 0, iOut = 0;

    explicit TFetcher(const TrTftpFetch &AReq) : R(AReq) {}

    void SendRaw(const QByteArray &p, const TrUdpAddr &to)
    {
        if (R.DropOut && R.DropOut(iOut++))
            return;
        Sock.SendTo(to, p.constData(), p.size());
    }
    void SendAck(quint16 block)
    {
        const QByteArray a = BuildTftpAck(block);
        SendRaw(a, Peer);
        if (R.bDoubleAcks)
            SendRaw(a, Peer);
    }
    bool Fail(const QString &s)
    {
        Res.sError = s;
        return false;
    }

    bool Run()
    {
        QString err;
        if (!Sock.Open(R.uiLocalIp, 0, false, &err))
            return Fail(QStringLiteral("socket: %1").arg(err));
        // One blocking receive with a time-out per packet (not a poll and then a receive).
        if (!Sock.SetRecvTimeout(std::max(1, R.iTimeoutMs)))
            return Fail(QStringLiteral("socket: cannot set the time-out"));
        const QByteArray rrq = BuildTftpRrq(R.sFile, R.sMode, R.Options);
        int blkSize = 512, window = 1;
        bool started = false;          // OACK or first DATA seen
        quint32 expected = 1;          // 32-bit number of the next block wanted
        int inWindow = 0;
        quint32 reackedAt = 0;
        int tries = 0;
        SendRaw(rrq, R.Server);
        QByteArray buf;
        TrUdpAddr from;
        for (;;) {
            const TeRecvResult got = Sock.RecvFrom(buf, from);
            if (got == TeRecvResult::rrTimeout) {
                if (R.iStopAfterBytes >= 0 && Res.Data.size() >= R.iStopAfterBytes)
                    return Fail(QStringLiteral("stopped"));
                if (++tries > R.iRetries)
                    return Fail(QStringLiteral("timed out"));
                if (!started)
                    SendRaw(rrq, R.Server);
                else
                    SendAck(static_cast<quint16>((expected - 1) & 0xFFFF));
                inWindow = 0;
                continue;
            }
            if (got != TeRecvResult::rrData)
                continue;
            if (R.DropIn && R.DropIn(iIn++))
                continue;
            if (started && !(from == Peer))
                continue;                               // another TID
            if (buf.size() < 4)
                continue;
            const quint16 op = TftpU16(buf.constData());
            if (op == toError) {
                Res.iErrorCode = TftpU16(buf.constData() + 2);
                return Fail(QStringLiteral("error %1: %2").arg(Res.iErrorCode)
                                .arg(QString::fromLatin1(buf.mid(4).constData())));
            }
            if (R.iStopAfterBytes >= 0 && Res.Data.size() >= R.iStopAfterBytes)
                continue;                               // gone silent
            if (op == toOack && !started) {
                started = true;
                Peer = from;
                tries = 0;
                const QList<QByteArray> parts = buf.mid(2).split('\0');
                for (int i = 0; i + 1 < parts.size(); i += 2) {
                    const QByteArray name = parts[i].toLower();
                    if (name.isEmpty())
                        continue;
                    Res.Oack.append({name, parts[i + 1]});
                    if (name == "blksize")
                        blkSize = parts[i + 1].toInt();
                    else if (name == "windowsize")
                        window = parts[i + 1].toInt();
                }
                if (blkSize < 8 || window < 1)
                    return Fail(QStringLiteral("bad OACK"));
                SendAck(0);
                continue;
            }
            if (op != toData)
                continue;
            if (!started) {
                started = true;
                Peer = from;
            }
            tries = 0;
            const quint16 blk = TftpU16(buf.constData() + 2);
            if (blk != static_cast<quint16>(expected & 0xFFFF)) {
                ++Res.iDuplicates;
                // A repeated block means our ACK was lost; a block from beyond
                // a gap means data was lost. Either way say where we are, once
                // per position in window mode (RFC 7440).
                if (window == 1 || reackedAt != expected) {
                    SendAck(static_cast<quint16>((expected - 1) & 0xFFFF));
                    reackedAt = expected;
                    inWindow = 0;
                }
                continue;
            }
            const int len = buf.size() - 4;
            if (Res.Data.size() + len > R.iMaxBytes)
                return Fail(QStringLiteral("file too large"));
            Res.Data.append(buf.constData() + 4, len);
            ++expected;
            ++Res.uiBlocks;
            ++inWindow;
            const bool last = len < blkSize;
            if (R.iStopAfterBytes >= 0 && Res.Data.size() >= R.iStopAfterBytes && !last)
                continue;
            if (last || inWindow >= window) {
                SendAck(blk);
                inWindow = 0;
            }
            if (last) {
                Res.bOk = true;
                return true;
            }
        }
    }
};

} // namespace

TrTftpFetchResult TftpFetch(const TrTftpFetch &AReq)
{
    TFetcher f(AReq);
    f.Run();
    return f.Res;
}
