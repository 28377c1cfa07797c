#include "uFwUpRunLink.h"

#include "uStopwatch.h"
#include "support/uPublic.h"

#include <cstring>

class TFwUpRunLink::TObserver : public IObserver_FwUp
{
public:
    TObserver(std::shared_ptr<IObserver_FwUp> ARun, QByteArray AMac, std::shared_ptr<TrFwUpProgress> AProgress)
        : FRun(std::move(ARun)), FMac(std::move(AMac)), FProgress(std::move(AProgress))
    {
    }
    IObserver_FwUp *Run() const { return FRun.get(); }

    void HandleBootpPkt(const TBootpPacket &ABootpPkt, const TrSocketBinding &ABinding) override
    {
        if (FMac.size() == 6 && std::memcmp(ABootpPkt.pucCHAddr, FMac.constData(), 6) == 0)
            FRun->HandleBootpPkt(ABootpPkt, ABinding);
    }
    void HandleTftpTransferComplete(bool Success, const TPeerInfo &PeerInfo) override
    {
        FRun->HandleTftpTransferComplete(Success, PeerInfo);
    }
    void HandleReadFile(const TPeerInfo &PeerInfo, bool &GrantAccess, std::unique_ptr<QIODevice> &AStream) override
    {
        const bool before = GrantAccess;
        FRun->HandleReadFile(PeerInfo, GrantAccess, AStream);
        if (!before && GrantAccess && AStream) {
            FProgress->uiBytes = 0;
            FProgress->iGrantedUs = TStopwatch::SteadyMs() * 1000;
            AStream = std::make_unique<TProgressReader>(std::move(AStream), FProgress);
        }
    }
    QString GetDevIp() override { return FRun->GetDevIp(); }
    bool GetbEnable() override { return FRun->GetbEnable(); }

private:
    std::shared_ptr<IObserver_FwUp> FRun;
    QByteArray FMac;
    std::shared_ptr<TrFwUpProgress> FProgress;
};

TFwUpRunLink::TFwUpRunLink(std::shared_ptr<ISubject_FwUp> AServer, const QString &AsMac,
                           std::shared_ptr<TrFwUpProgress> AProgress)
    : FServer(std::move(AServer)), FMac(HexStrToBytes(AsMac)), FProgress(std::move(AProgress))
{
}

TFwUpRunLink::~TFwUpRunLink()
{
    std::shared_ptr<TObserver> gone;
    {
        std::lock_guard<std::mutex> g(FMx);
        gone = std::move(FObserver);
    }
    if (gone)
        FServer->UnregisterObserver(gone.get());
}

void TFwUpRunLink::RegisterObserver(const std::shared_ptr<IObserver_FwUp> &AIObserver)
{
    if (!AIObserver)
        return;
    std::shared_ptr<TObserver> o;
    {
        std::lock_guard<std::mutex> g(FMx);
        if (FObserver && FObserver->Run() == AIObserver.get())
            return;
        o = std::make_shared<TObserver>(AIObserver, FMac, FProgress);
        FObserver = o;
    }
    FServer->RegisterObserver(o);
}

void TFwUpRunLink::UnregisterObserver(IObserver_FwUp *AIObserver)
{
    std::shared_ptr<TObserver> gone;
    {
        std::lock_guard<std::mutex> g(FMx);
        if (!FObserver || FObserver->Run() != AIObserver)
            return;   // not registered through this link: nothing of ours to remove
        gone = std::move(FObserver);
    }
    FServer->UnregisterObserver(gone.get());
}

bool TFwUpRunLink::ObserverDevIpExists(const QString &AsIp) { return FServer->ObserverDevIpExists(AsIp); }

void TFwUpRunLink::NotifyBootpPkt(const TBootpPacket &ABootpPkt, const TrSocketBinding &ABinding)
{
    FServer->NotifyBootpPkt(ABootpPkt, ABinding);
}

void TFwUpRunLink::NotifyReadFile(const TPeerInfo &PeerInfo, bool &GrantAccess, std::unique_ptr<QIODevice> &AStream)
{
    FServer->NotifyReadFile(PeerInfo, GrantAccess, AStream);
}

void TFwUpRunLink::NotifyTftpTransferComplete(bool Success, const TPeerInfo &PeerInfo)
{
    FServer->NotifyTftpTransferComplete(Success, PeerInfo);
}

void TFwUpRunLink::TurnToUpMode(const QString &AsMac, const QString &AsDevIp, int AiBindingIndex)
{
    FServer->TurnToUpMode(AsMac, AsDevIp, AiBindingIndex);
}

void TFwUpRunLink::RespondBootp(const quint8 *APBuf, int AiLen, int AiBindingIndex)
{
    FServer->RespondBootp(APBuf, AiLen, AiBindingIndex);
}

bool TFwUpRunLink::GetbServerActive() { return FServer->GetbServerActive(); }
bool TFwUpRunLink::StopServer() { return FServer->StopServer(); }
bool TFwUpRunLink::StartServer() { return FServer->StartServer(); }
int TFwUpRunLink::CancelTransfersTo(const QString &AsDevIp) { return FServer->CancelTransfersTo(AsDevIp); }
TRichEditCtrl *TFwUpRunLink::CreatLogCtrl(TLogPane *ARichEdit) { return FServer->CreatLogCtrl(ARichEdit); }
