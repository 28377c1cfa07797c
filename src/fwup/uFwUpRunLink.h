#pragma once
// What stands between one upgrade run of a batch and the shared upgrade server: the run is
// given this in place of the server, and everything it asks goes through to the server, but
// the run is registered with the server behind an observer of this link that
//  - passes on only the boot requests that carry the run's module MAC, so that runs of several
//    modules at once never see each other's modules (the run's own MAC check would mark its
//    step 2 "MAC不匹配" for every other module's request);
//  - puts a TProgressReader in front of the firmware a read request is granted, counting the
//    bytes sent and able to stop the transfer (TrFwUpProgress::bCancel).
// Threads: as those of the server (uFwUpSvr.h); the observer runs on the server's threads.

#include "uObservers.h"
#include "uProgressReader.h"

#include <QByteArray>

#include <memory>
#include <mutex>

class TFwUpRunLink : public ISubject_FwUp
{
public:
    // AsMac: 12 hexadecimal digits, the module whose boot requests reach the run.
    TFwUpRunLink(std::shared_ptr<ISubject_FwUp> AServer, const QString &AsMac,
                 std::shared_ptr<TrFwUpProgress> AProgress);
    ~TFwUpRunLink() override;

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

private:
    class TObserver;
    std::shared_ptr<ISubject_FwUp> FServer;
    QByteArray FMac;   // 6 bytes
    std::shared_ptr<TrFwUpProgress> FProgress;
    std::mutex FMx;
    std::shared_ptr<TObserver> FObserver;   // registered with FServer while the run observes
};
