#include "RecordingFwUpSvr.h"

#include <algorithm>

void TRecordingFwUpSvr::RegisterObserver(const std::shared_ptr<IObserver_FwUp> &AObserver)
{
    if (std::find(Observers.begin(), Observers.end(), AObserver) == Observers.end())
        Observers.push_back(AObserver);
}

void TRecordingFwUpSvr::UnregisterObserver(IObserver_FwUp *AObserver)
{
    Observers.erase(std::remove_if(Observers.begin(), Observers.end(),
                                   [AObserver](const auto &AItem) { return AItem.get() == AObserver; }),
                    Observers.end());
    if (Observers.empty())
        bActive = false;
}

bool TRecordingFwUpSvr::ObserverDevIpExists(const QString &AsDevIp)
{
    return std::any_of(Observers.begin(), Observers.end(),
                       [&](const auto &AItem) { return AItem->GetDevIp() == AsDevIp; });
}

std::vector<std::shared_ptr<IObserver_FwUp>> TRecordingFwUpSvr::Enabled() const
{
    std::vector<std::shared_ptr<IObserver_FwUp>> out;
    for (const auto &o : Observers)
        if (o->GetbEnable())
            out.push_back(o);
    return out;
}

void TRecordingFwUpSvr::NotifyBootpPkt(const TBootpPacket &APkt, const TrSocketBinding &ABinding)
{
    for (const auto &o : Enabled())
        o->HandleBootpPkt(APkt, ABinding);
}

void TRecordingFwUpSvr::NotifyReadFile(const TPeerInfo &APeer, bool &AbGrant, std::unique_ptr<QIODevice> &AStream)
{
    for (const auto &o : Enabled())
        o->HandleReadFile(APeer, AbGrant, AStream);
}

void TRecordingFwUpSvr::NotifyTftpTransferComplete(bool AbSuccess, const TPeerInfo &APeer)
{
    for (const auto &o : Enabled())
        o->HandleTftpTransferComplete(AbSuccess, APeer);
}

void TRecordingFwUpSvr::TurnToUpMode(const QString &AsMac, const QString &AsDevIp, int AiBindingIndex)
{
    UpMode << QStringLiteral("%1 %2 %3").arg(AsMac, AsDevIp).arg(AiBindingIndex);
    if (OnUpMode)
        OnUpMode();
}

void TRecordingFwUpSvr::RespondBootp(const quint8 *ABuf, int AiLen, int AiBindingIndex)
{
    Answers.append({QByteArray(reinterpret_cast<const char *>(ABuf), AiLen), AiBindingIndex});
}

int TRecordingFwUpSvr::CancelTransfersTo(const QString &AsDevIp)
{
    Cancelled << AsDevIp;
    return 1;
}

bool TRecordingFwUpSvr::StopServer()
{
    bActive = false;
    return true;
}

bool TRecordingFwUpSvr::StartServer()
{
    bActive = bStartOk;
    return bStartOk;
}

TRichEditCtrl *TRecordingFwUpSvr::CreatLogCtrl(TLogPane *)
{
    ++iLogCtrls;
    return nullptr;
}
