#include "uTftpSvr.h"

#include <QHostAddress>
#include <QNetworkInterface>

static quint64 PeerKey(const TrUdpAddr &A) { return (static_cast<quint64>(A.uiIp) << 16) | A.usPort; }

TTftpServer::TTftpServer() = default;

TTftpServer::~TTftpServer()
{
    SetActive(false);
    ReapFinished();
}

void TTftpServer::AddBinding(const QString &AsIp, quint16 AiPort)
{
    auto l = std::make_unique<TrListener>();
    l->sIp = AsIp;
    l->iPort = AiPort;
    FListeners.push_back(std::move(l));
}

void TTftpServer::ClearBindings()
{
    if (!FbActive)
        FListeners.clear();
}

int TTftpServer::BindingCount() const { return static_cast<int>(FListeners.size()); }

TrSocketBinding TTftpServer::Binding(int AiIndex) const
{
    TrSocketBinding b;
    if (AiIndex < 0 || AiIndex >= BindingCount())
        return b;
    const TrListener &l = *FListeners[AiIndex];
    b.sIP = l.sIp;
    b.iPort = l.Sock.IsOpen() ? l.Sock.LocalPort() : l.iPort;
    b.iIndex = AiIndex;
    return b;
}

void TTftpServer::Status(const QString &AsText)
{
    if (OnStatus)
        OnStatus(AsText);
}

bool TTftpServer::SetActive(bool AbActive, QString *AsErr)
{
    if (AbActive == FbActive)
        return true;
    if (AbActive) {
        for (auto &l : FListeners) {
            quint32 ip = 0;
            QString err;
            if (!TrUdpAddr::FromIpText(l->sIp, ip) || !l->Sock.Open(ip, l->iPort, false, &err)) {
                if (AsErr)
                    *AsErr = QStringLiteral("TFTP %1:%2: %3").arg(l->sIp).arg(l->iPort).arg(err);
                for (auto &o : FListeners)
                    o->Sock.Close();
                return false;
            }
        }
        FbStopping = false;
        FbActive = true;
        for (int i = 0; i < BindingCount(); ++i)
            FListeners[i]->Thread = std::thread(&TTftpServer::Listen, this, i);
        return true;
    }
    // Stop listening first so that no new transfer starts, then end the running ones.
    FbStopping = true;
    for (auto &l : FListeners)
        l->Sock.Shutdown();
    for (auto &l : FListeners) {
        if (l->Thread.joinable())
            l->Thread.join();
        l->Sock.Close();
    }
    {
        std::lock_guard<std::mutex> g(FMx);
        for (auto &r : FRunning)
            r->Transfer->Abort();
    }
    std::list<std::unique_ptr<TrRunning>> all;
    {
        std::lock_guard<std::mutex> g(FMx);
        all.swap(FRunning);
    }
    for (auto &r : all)
        if (r->Thread.joinable())
            r->Thread.join();
    FbActive = false;
    return true;
}

int TTftpServer::CancelTransfersTo(quint32 AuiPeerIp)
{
    std::lock_guard<std::mutex> g(FMx);
    int n = 0;
    for (auto &r : FRunning) {
        if (!r->bDone && r->uiPeerIp == AuiPeerIp) {
            r->Transfer->Abort();
            ++n;
        }
    }
    return n;
}

int TTftpServer::RunningTransfers() const
{
    std::lock_guard<std::mutex> g(FMx);
    return static_cast<int>(FActivePeers.size());
}

void TTftpServer::ReapFinished()
{
    std::list<std::unique_ptr<TrRunning>> done;
    {
        std::lock_guard<std::mutex> g(FMx);
        for (auto it = FRunning.begin(); it != FRunning.end();) {
            if ((*it)->bDone) {
                done.push_back(std::move(*it));
                it = FRunning.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto &r : done)
        if (r->Thread.joinable())
            r->Thread.join();
}

void TTftpServer::Listen(int AiIndex)
{
    TrListener &l = *FListeners[AiIndex];
    QByteArray buf;
    TrUdpAddr from;
    while (!FbStopping) {
        const TeRecvResult r = l.Sock.RecvFrom(buf, from);
        if (FbStopping)
            break;
        if (r == TeRecvResult::rrData)
            HandleRequest(AiIndex, buf, from);
        else if (r == TeRecvResult::rrClosed || r == TeRecvResult::rrError)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));   // never spin
        ReapFinished();
    }
}

void TTftpServer::HandleRequest(int AiIndex, const QByteArray &AData, const TrUdpAddr &AFrom)
{
    TrListener &l = *FListeners[AiIndex];
    if (OnUdpRead) {
        TrSocketBinding b = Binding(AiIndex);
        b.sPeerIP = AFrom.ToIpText();
        b.iPeerPort = AFrom.usPort;
        OnUdpRead(AData, b);
    }
    auto answerError = [&](quint16 AusCode, const QByteArray &AsMsg) {
        const QByteArray p = BuildTftpError(AusCode, AsMsg);
        l.Sock.SendTo(AFrom, p.constData(), p.size());
    };
    if (AFrom.usPort == 0)
        return;
    if (AData.size() >= 2) {
        const quint16 op = TftpU16(AData.constData());
        if (op == toData || op == toAck || op == toError || op == toOack)
            return;   // stray packet of some transfer: never answered, so no loops
    }
    TrTftpRequest req;
    QString why;
    if (!ParseTftpRequest(AData, req, &why)) {
        Status(QStringLiteral("%1:%2 bad request: %3").arg(AFrom.ToIpText()).arg(AFrom.usPort).arg(why));
        answerError(teIllegalOp, "Illegal TFTP operation");
        return;
    }
    if (req.usOpcode == toWrq) {
        Status(QStringLiteral("%1:%2 write request refused").arg(AFrom.ToIpText()).arg(AFrom.usPort));
        answerError(teAccessViolation, "Read-only service");
        return;
    }
    if (req.sMode == "mail") {
        answerError(teIllegalOp, "Mail mode not supported");
        return;
    }
    {
        // A repeated request of a running transfer (its OACK or first block was
        // lost) is answered by that transfer's own retransmission.
        std::lock_guard<std::mutex> g(FMx);
        if (FActivePeers.count(PeerKey(AFrom)))
            return;
    }
    TPeerInfo peer{AFrom.ToIpText(), AFrom.usPort};
    bool grant = false;
    std::unique_ptr<QIODevice> stream;
    if (OnReadFile)
        OnReadFile(QString::fromLatin1(req.sFileName), peer, grant, stream);
    if (!grant || !stream || !stream->isOpen() || !stream->isReadable()) {
        answerError(teAccessViolation, "Access violation");
        return;   // the stream, if any, is freed here
    }
    StartTransfer(AiIndex, AFrom, req, std::move(stream));
}

int TTftpServer::MtuBlkSizeCap(quint32 AuiLocalIp) const
{
    const QHostAddress local(AuiLocalIp);
    for (const QNetworkInterface &nif : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &e : nif.addressEntries()) {
            if (e.ip() == local) {
                const int mtu = nif.maximumTransmissionUnit();
                return mtu > 0 ? mtu - 20 - 8 - 4 : 0;   // IPv4, UDP and TFTP headers
            }
        }
    }
    return 0;
}

void TTftpServer::StartTransfer(int AiIndex, const TrUdpAddr &AFrom, const TrTftpRequest &AReq,
                                std::unique_ptr<QIODevice> AStream)
{
    TrListener &l = *FListeners[AiIndex];
    const bool netAscii = AReq.sMode == "netascii";
    const qint64 size = (netAscii || AStream->isSequential()) ? -1 : AStream->size() - AStream->pos();
    TrTftpLimits limits = Limits;
    limits.bAcceptTimeout = limits.bAcceptTimeout && Timing.iRetransmitMs > 0;
    if (bCapBlkSizeToMtu) {
        const int cap = MtuBlkSizeCap(l.Sock.LocalIp() ? l.Sock.LocalIp() : 0x7F000001);
        if (cap >= 8)
            limits.iMaxBlkSize = std::min(limits.iMaxBlkSize, cap);
    }
    const TrTftpNegotiated neg = NegotiateTftpOptions(AReq, limits, size);
    TrUdpAddr local{l.Sock.LocalIp(), 0};
    auto run = std::make_unique<TrRunning>();
    run->Transfer = std::make_shared<TTftpTransfer>(local, AFrom, neg, netAscii, std::move(AStream), Timing);
    const TPeerInfo peer{AFrom.ToIpText(), AFrom.usPort};
    const quint64 key = PeerKey(AFrom);
    run->uiPeerIp = AFrom.uiIp;
    TrRunning *raw = run.get();
    {
        std::lock_guard<std::mutex> g(FMx);
        FActivePeers.insert(key);
    }
    // Handlers run without our lock: they may ask RunningTransfers() and the like.
    Status(QStringLiteral("%1:%2 transfer started (blksize %3, windowsize %4)")
               .arg(peer.PeerIP).arg(peer.PeerPort).arg(neg.iBlkSize).arg(neg.iWindowSize));
    // The thread is made under the lock so that ReapFinished never sees the entry without it.
    std::lock_guard<std::mutex> g(FMx);
    raw->Thread = std::thread([this, raw, peer, key] {
        const bool ok = raw->Transfer->Run();
        Status(QStringLiteral("%1:%2 %3").arg(peer.PeerIP).arg(peer.PeerPort).arg(raw->Transfer->sStatus()));
        {
            std::lock_guard<std::mutex> g2(FMx);
            FActivePeers.erase(key);
        }
        if (OnTransferComplete)
            OnTransferComplete(ok, peer);
        raw->bDone = true;
    });
    FRunning.push_back(std::move(run));
}
