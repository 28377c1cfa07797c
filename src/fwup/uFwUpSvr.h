#pragma once
// The upgrade server: puts modules into upgrade mode (port 9), listens to
// their BOOTP requests (port 67) and serves their firmware by TFTP (port 69)
// on every local IPv4 address. It decides nothing about one upgrade: it
// forwards what arrives to its observers and sends what they hand it.
// Its network work runs on its own threads; so do the observers' handlers:
// HandleBootpPkt on a port-67 listener thread, HandleReadFile on a port-69
// listener thread, HandleTftpTransferComplete on a TFTP transfer thread. No
// lock of the server is held while an observer runs, so a handler may call
// any operation of the server. StartServer, StopServer, RegisterObserver,
// UnregisterObserver and CreatLogCtrl are called on the window's thread.

#include "uObservers.h"
#include "uTftpSvr.h"
#include "uUdpBindings.h"

#include "support/uRichEditCtrl.h"

#include <QPointer>
#include <QStringList>
#include <memory>
#include <mutex>
#include <vector>

struct TrFwUpPorts {
    quint16 iUpMode = 9;        // upgrade-mode packet, local and destination port
    quint16 iBootpServer = 67;  // BOOTP listener
    quint16 iBootpClient = 68;  // destination of BOOTP answers
    quint16 iTftp = 69;         // TFTP service
};

class TFwUpSvr : public ISubject_FwUp {
public:
    explicit TFwUpSvr(const TrFwUpPorts &APorts = TrFwUpPorts());
    ~TFwUpSvr() override;

    void RegisterObserver(const std::shared_ptr<IObserver_FwUp> &AIObserver) override;
    void UnregisterObserver(IObserver_FwUp *AIObserver) override;
    bool ObserverDevIpExists(const QString &AsIp) override;
    void NotifyBootpPkt(const TBootpPacket &ABootpPkt, const TrSocketBinding &ABinding) override;
    void NotifyReadFile(const TPeerInfo &PeerInfo, bool &GrantAccess, std::unique_ptr<QIODevice> &AStream) override;
    void NotifyTftpTransferComplete(bool Success, const TPeerInfo &PeerInfo) override;
    void TurnToUpMode(const QString &AsMac, const QString &AsDevIp, int AiBindingIndex) override;
    void RespondBootp(const quint8 *APBuf, int AiLen, int AiBindingIndex) override;
    bool GetbServerActive() override;
    bool StopServer() override;
    bool StartServer() override;
    int CancelTransfersTo(const QString &AsDevIp) override;
    TRichEditCtrl *CreatLogCtrl(TLogPane *ARichEdit) override;

    // For tests and tools.
    const TrFwUpPorts &Ports() const { return FPorts; }
    QStringList IpList() const { return FIpLst; }
    TUdpBindings &Server9() { return IdUDPServer9; }
    TUdpBindings &Server67() { return IdUDPServer67; }
    TTftpServer &Tftp() { return IdTrivialFTPServer69; }
    int ObserverCount() const;

private:
    bool IsIpChanged();
    bool IsPortFree(quint16 AiPort);
    void SendBufTo(TUdpBindings &AServer, const QString &AIP, quint16 APort, const QByteArray &ABuffer,
                   int AiBindingIndex);
    void BindingSendBufTo(TUdpBindings &AServer, int AiIndex, const QString &AIP, quint16 APort,
                          const QByteArray &ABuffer);
    void BindingBroadcast(TUdpBindings &AServer, int AiIndex, quint16 APort, const QByteArray &ABuffer);
    void DoLog(const QString &AsMsg, TeLineType ALineType, const QString &AsWhois, THexAscType AHat);
    void LogDatagram(const QByteArray &AData, const TrSocketBinding &ABinding);
    std::vector<std::shared_ptr<IObserver_FwUp>> ObserverSnapshot() const;

    void IdUDPServer67UDPRead(const QByteArray &AData, const TrSocketBinding &ABinding);
    void IdTrivialFTPServer69ReadFile(const QString &AsFileName, const TPeerInfo &APeer, bool &AbGrant,
                                      std::unique_ptr<QIODevice> &AStream);
    void IdTrivialFTPServer69TransferComplete(bool AbSuccess, const TPeerInfo &APeer);
    void IdTrivialFTPServer69UDPRead(const QByteArray &AData, const TrSocketBinding &ABinding);
    void IdTrivialFTPServer69Status(const QString &AsText);

    TrFwUpPorts FPorts;
    TUdpBindings IdUDPServer9;
    TUdpBindings IdUDPServer67;
    TTftpServer IdTrivialFTPServer69;
    std::shared_ptr<TLogSink> LogSink() const;

    // The writer is owned by its pane and only touched on the thread that calls CreatLogCtrl;
    // the listener threads log through its sink, which outlives both.
    QPointer<TRichEditCtrl> FLogCtrl;
    mutable std::mutex FLogLock;   // guards FLogSink
    std::shared_ptr<TLogSink> FLogSink;
    QStringList FIpLst;
    mutable std::mutex FObserversLock;
    std::vector<std::shared_ptr<IObserver_FwUp>> FObservers;
};
