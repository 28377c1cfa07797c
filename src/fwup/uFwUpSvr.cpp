#include "uFwUpSvr.h"

#include <QCoreApplication>

#include "support/uIniFwUp.h"

#include "support/IpHlpApi2.h"
#include "support/uHostUtils.h"
#include "support/uPublic.h"

#include <algorithm>
#include <exception>

static const char *const cBroadcastIp = "255.255.255.255";

TFwUpSvr::TFwUpSvr(const TrFwUpPorts &APorts)
    : FPorts(APorts), IdUDPServer9(APorts.iUpMode, false, false), IdUDPServer67(APorts.iBootpServer, true, true)
{
    IdUDPServer67.OnUdpRead = [this](const QByteArray &d, const TrSocketBinding &b) { IdUDPServer67UDPRead(d, b); };
    IdTrivialFTPServer69.OnReadFile = [this](const QString &n, const TPeerInfo &p, bool &g,
                                             std::unique_ptr<QIODevice> &s) {
        IdTrivialFTPServer69ReadFile(n, p, g, s);
    };
    IdTrivialFTPServer69.OnTransferComplete = [this](bool ok, const TPeerInfo &p) {
        IdTrivialFTPServer69TransferComplete(ok, p);
    };
    IdTrivialFTPServer69.OnUdpRead = [this](const QByteArray &d, const TrSocketBinding &b) {
        IdTrivialFTPServer69UDPRead(d, b);
    };
    IdTrivialFTPServer69.OnStatus = [this](const QString &s) { IdTrivialFTPServer69Status(s); };
    // The operator's fixed TFTP timer, if any; otherwise each transfer learns its own.
    if (IniFwUp)
        IdTrivialFTPServer69.Timing.iRetransmitMs = IniFwUp->FwUpTftpTimeoutMs();
}

TFwUpSvr::~TFwUpSvr()
{
    {
        std::lock_guard<std::mutex> g(FObserversLock);
        FObservers.clear();
    }
    IdUDPServer9.SetActive(false);
    IdUDPServer67.SetActive(false);
    IdTrivialFTPServer69.SetActive(false);
}

TRichEditCtrl *TFwUpSvr::CreatLogCtrl(TLogPane *ARichEdit)
{
    const QPointer<TRichEditCtrl> previous = FLogCtrl;
    auto *ctrl = new TRichEditCtrl(ARichEdit, QString());
    ctrl->SetHeadFilter(TsetHeadType{htLineType, htWhois, htTime});
    ctrl->SetMsgFontSize(12);
    {
        std::lock_guard<std::mutex> g(FLogLock);
        FLogSink = ctrl->Sink();
    }
    FLogCtrl = ctrl;
    // A listener thread still logging through the previous writer's sink finishes its line,
    // which is then dropped; the sink stays valid as long as that thread holds it.
    delete previous.data();
    return ctrl;
}

std::shared_ptr<TLogSink> TFwUpSvr::LogSink() const
{
    std::lock_guard<std::mutex> g(FLogLock);
    return FLogSink;
}

void TFwUpSvr::DoLog(const QString &AsMsg, TeLineType ALineType, const QString &AsWhois, THexAscType AHat)
{
    const std::shared_ptr<TLogSink> log = LogSink();
    if (!log)
        return;
    const THexAscType hat = ALineType < ltHint ? AHat : haUnknow;
    log->AddLine(AsMsg, ALineType, AsWhois, hat, QString());
}

bool TFwUpSvr::IsIpChanged()
{
    QStringList now;
    GetLocalIpList(now);
    if (now.join(QLatin1Char('\n')) == FIpLst.join(QLatin1Char('\n')))
        return false;
    FIpLst = now;
    if (now.isEmpty())
        return true;
    IdUDPServer9.SetActive(false);
    IdUDPServer67.SetActive(false);
    IdTrivialFTPServer69.SetActive(false);
    IdUDPServer9.ClearBindings();
    IdUDPServer67.ClearBindings();
    IdTrivialFTPServer69.ClearBindings();
    for (const QString &ip : now) {
        IdUDPServer9.AddBinding(ip, FPorts.iUpMode);
        IdUDPServer67.AddBinding(ip, FPorts.iBootpServer);
        IdTrivialFTPServer69.AddBinding(ip, FPorts.iTftp);
    }
    return true;
}

bool TFwUpSvr::IsPortFree(quint16 AiPort)
{
    const std::shared_ptr<TLogSink> log = LogSink();
    if (!log || !log->IsAttached())
        return true;   // no writer (never made, or gone with its pane): no look-up
    const int pid = GetUdpPortPid(AiPort);
    if (pid <= 0)
        return true;
    const QString path = GetProcessPath(pid);
    log->AddWarn(QCoreApplication::translate("uFwUpSvr", "端口被占用\r\n端口号: %1\r\n进程ID: %2\r\n路径: %3")
                         .arg(AiPort)
                         .arg(pid)
                         .arg(path));
    return false;
}

bool TFwUpSvr::StartServer()
{
    try {
        if (IsIpChanged()) {
            for (quint16 port : {FPorts.iUpMode, FPorts.iBootpServer, FPorts.iTftp})
                if (!IsPortFree(port))
                    return false;
        }
        QString err;
        if (!IdUDPServer9.SetActive(true, &err) || !IdUDPServer67.SetActive(true, &err) ||
            !IdTrivialFTPServer69.SetActive(true, &err)) {
            DoLog(err, ltWarn, QString(), haUnknow);
            return false;
        }
        return true;
    } catch (const std::exception &) {
        return false;
    } catch (...) {
        return false;
    }
}

bool TFwUpSvr::StopServer()
{
    IdUDPServer9.SetActive(false);
    IdUDPServer67.SetActive(false);
    IdTrivialFTPServer69.SetActive(false);
    return true;
}

bool TFwUpSvr::GetbServerActive()
{
    return IdUDPServer9.Active() && IdUDPServer67.Active() && IdTrivialFTPServer69.Active();
}

void TFwUpSvr::RegisterObserver(const std::shared_ptr<IObserver_FwUp> &AIObserver)
{
    if (!AIObserver)
        return;
    std::lock_guard<std::mutex> g(FObserversLock);
    if (std::find(FObservers.begin(), FObservers.end(), AIObserver) == FObservers.end())
        FObservers.push_back(AIObserver);
}

void TFwUpSvr::UnregisterObserver(IObserver_FwUp *AIObserver)
{
    bool empty = false;
    std::shared_ptr<IObserver_FwUp> gone;   // released outside the lock
    {
        std::lock_guard<std::mutex> g(FObserversLock);
        auto it = std::find_if(FObservers.begin(), FObservers.end(),
                               [AIObserver](const auto &o) { return o.get() == AIObserver; });
        if (it != FObservers.end()) {
            gone = *it;
            FObservers.erase(it);
        }
        empty = FObservers.empty();
    }
    if (empty)
        StopServer();
}

int TFwUpSvr::ObserverCount() const
{
    std::lock_guard<std::mutex> g(FObserversLock);
    return static_cast<int>(FObservers.size());
}

std::vector<std::shared_ptr<IObserver_FwUp>> TFwUpSvr::ObserverSnapshot() const
{
    std::lock_guard<std::mutex> g(FObserversLock);
    return FObservers;
}

bool TFwUpSvr::ObserverDevIpExists(const QString &AsIp)
{
    for (const auto &o : ObserverSnapshot())
        if (o->GetDevIp() == AsIp)
            return true;
    return false;
}

// Notifications work on a copy of the list, so an observer that unregisters
// meanwhile is still called safely (the copy holds a reference).
void TFwUpSvr::NotifyBootpPkt(const TBootpPacket &ABootpPkt, const TrSocketBinding &ABinding)
{
    for (const auto &o : ObserverSnapshot())
        if (o->GetbEnable())
            o->HandleBootpPkt(ABootpPkt, ABinding);
}

void TFwUpSvr::NotifyReadFile(const TPeerInfo &PeerInfo, bool &GrantAccess, std::unique_ptr<QIODevice> &AStream)
{
    for (const auto &o : ObserverSnapshot())
        if (o->GetbEnable())
            o->HandleReadFile(PeerInfo, GrantAccess, AStream);
}

void TFwUpSvr::NotifyTftpTransferComplete(bool Success, const TPeerInfo &PeerInfo)
{
    for (const auto &o : ObserverSnapshot())
        if (o->GetbEnable())
            o->HandleTftpTransferComplete(Success, PeerInfo);
}

void TFwUpSvr::TurnToUpMode(const QString &AsMac, const QString &AsDevIp, int AiBindingIndex)
{
    if (!IsMac(AsMac, QString()))
        return;
    const QByteArray mac = HexStrToBytes(AsMac);
    if (mac.size() != 6)
        return;
    QByteArray pkt(6, static_cast<char>(0xAA));
    for (int i = 0; i < 4; ++i)
        pkt.append(mac);
    SendBufTo(IdUDPServer9, AsDevIp, FPorts.iUpMode, pkt, AiBindingIndex);
}

void TFwUpSvr::RespondBootp(const quint8 *APBuf, int AiLen, int AiBindingIndex)
{
    if (!APBuf || AiLen <= 0)
        return;
    const QByteArray bytes(reinterpret_cast<const char *>(APBuf), AiLen);
    if (AiBindingIndex >= 0 && AiBindingIndex < IdUDPServer67.BindingCount()) {
        BindingBroadcast(IdUDPServer67, AiBindingIndex, FPorts.iBootpClient, bytes);
        return;
    }
    for (int i = 0; i < IdUDPServer67.BindingCount(); ++i)
        BindingBroadcast(IdUDPServer67, i, FPorts.iBootpClient, bytes);
}

void TFwUpSvr::SendBufTo(TUdpBindings &AServer, const QString &AIP, quint16 APort, const QByteArray &ABuffer,
                         int AiBindingIndex)
{
    if (AiBindingIndex >= 0 && AiBindingIndex < AServer.BindingCount()) {
        BindingSendBufTo(AServer, AiBindingIndex, AIP, APort, ABuffer);
        return;
    }
    for (int i = 0; i < AServer.BindingCount(); ++i)
        BindingSendBufTo(AServer, i, AIP, APort, ABuffer);
}

void TFwUpSvr::BindingSendBufTo(TUdpBindings &AServer, int AiIndex, const QString &AIP, quint16 APort,
                                const QByteArray &ABuffer)
{
    if (!AServer.DisableUdpConnReset(AiIndex))
        return;
    TrUdpAddr to;
    if (!TrUdpAddr::FromIpText(AIP, to.uiIp))
        return;
    to.usPort = APort;
    const TrSocketBinding b = AServer.Binding(AiIndex);
    if (!AServer.SendTo(AiIndex, to, ABuffer)) {
        DoLog(QCoreApplication::translate("uFwUpSvr", "%1:%2 -> %3:%4 发送失败")
                      .arg(b.sIP)
                      .arg(b.iPort)
                      .arg(AIP)
                      .arg(APort),
              ltWarn, QString(), haUnknow);
        return;
    }
    DoLog(BytesToHexStr(ABuffer, QStringLiteral(" ")), ltTx,
          QStringLiteral("%1:%2 -> %3:%4").arg(b.sIP).arg(b.iPort).arg(AIP).arg(APort), haHex);
}

void TFwUpSvr::BindingBroadcast(TUdpBindings &AServer, int AiIndex, quint16 APort, const QByteArray &ABuffer)
{
    BindingSendBufTo(AServer, AiIndex, QString::fromLatin1(cBroadcastIp), APort, ABuffer);
}

void TFwUpSvr::LogDatagram(const QByteArray &AData, const TrSocketBinding &ABinding)
{
    DoLog(BytesToHexStr(AData, QStringLiteral(" ")), ltRxOk,
          QStringLiteral("[BOOTP] %1:%2 <- %3:%4")
              .arg(ABinding.sIP).arg(ABinding.iPort).arg(ABinding.sPeerIP).arg(ABinding.iPeerPort),
          haHex);
}

void TFwUpSvr::IdUDPServer67UDPRead(const QByteArray &AData, const TrSocketBinding &ABinding)
{
    LogDatagram(AData, ABinding);
    if (AData.size() != TBootpPacket::cSize)
        return;
    TBootpPacket pkt;
    std::memcpy(pkt.ArrByte(), AData.constData(), TBootpPacket::cSize);
    if (pkt.ucOp != 1 || pkt.ucHType != 1 || pkt.ucHLen != 6 || pkt.ucHops != 0 || pkt.usFlags != 0)
        return;
    NotifyBootpPkt(pkt, ABinding);
}

void TFwUpSvr::IdTrivialFTPServer69ReadFile(const QString &AsFileName, const TPeerInfo &APeer, bool &AbGrant,
                                            std::unique_ptr<QIODevice> &AStream)
{
    DoLog(QCoreApplication::translate("uFwUpSvr", "%1:%2 请求文件 %3")
                  .arg(APeer.PeerIP)
                  .arg(APeer.PeerPort)
                  .arg(AsFileName),
          ltHint, QStringLiteral("TFTP"), haUnknow);
    AbGrant = false;
    NotifyReadFile(APeer, AbGrant, AStream);
    // The TFTP service frees the stream after the transfer, or at once.
}

void TFwUpSvr::IdTrivialFTPServer69TransferComplete(bool AbSuccess, const TPeerInfo &APeer)
{
    DoLog(QCoreApplication::translate("uFwUpSvr", "%1:%2 固件升级 %3")
                  .arg(APeer.PeerIP)
                  .arg(APeer.PeerPort)
                  .arg(AbSuccess ? QCoreApplication::translate("uFwUpSvr", "成功")
                                 : QCoreApplication::translate("uFwUpSvr", "失败")),
          ltHint, QStringLiteral("TFTP"), haUnknow);
    NotifyTftpTransferComplete(AbSuccess, APeer);
}

void TFwUpSvr::IdTrivialFTPServer69UDPRead(const QByteArray &AData, const TrSocketBinding &ABinding)
{
    LogDatagram(AData, ABinding);
}

int TFwUpSvr::CancelTransfersTo(const QString &AsDevIp)
{
    quint32 ip = 0;
    if (!TrUdpAddr::FromIpText(AsDevIp, ip))
        return 0;
    const int n = IdTrivialFTPServer69.CancelTransfersTo(ip);
    if (n > 0)
        DoLog(QCoreApplication::translate("uFwUpSvr", "已中止向 %1 传送固件").arg(AsDevIp), ltWarn, QStringLiteral("TFTP"),
              haUnknow);
    return n;
}

void TFwUpSvr::IdTrivialFTPServer69Status(const QString &AsText)
{
    DoLog(AsText, ltHint, QStringLiteral("TFTP"), haUnknow);
}
