#pragma once
// An upgrade server for tests that records what upgrade runs and windows ask of it and hands
// the notifications that a test raises to the enabled observers, as the real server does.
//
//   auto svr = std::make_shared<TRecordingFwUpSvr>();
//   ... window or run started against svr ...
//   svr->NotifyBootpPkt(request, binding);      // the test plays the module
//   QCOMPARE(svr->Answers.size(), 1);
//
// Nothing is synchronised: notify from one thread at a time, and not while the test changes
// the observers.
#include "fwup/uObservers.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TRecordingFwUpSvr : public ISubject_FwUp
{
public:
    std::vector<std::shared_ptr<IObserver_FwUp>> Observers;
    QStringList UpMode;                     // "MAC DEVIP INDEX" per upgrade-mode packet
    QStringList Cancelled;                  // the module addresses whose transfers were ended
    QList<QPair<QByteArray, int>> Answers;  // BOOTP answers with the binding index
    bool bActive = false;
    bool bStartOk = true;                   // what StartServer reports
    int iLogCtrls = 0;
    // Called after each upgrade-mode packet is recorded (a test plays a module that answers it).
    std::function<void()> OnUpMode;

    void RegisterObserver(const std::shared_ptr<IObserver_FwUp> &AObserver) override;
    void UnregisterObserver(IObserver_FwUp *AObserver) override;
    bool ObserverDevIpExists(const QString &AsDevIp) override;
    void NotifyBootpPkt(const TBootpPacket &APkt, const TrSocketBinding &ABinding) override;
    void NotifyReadFile(const TPeerInfo &APeer, bool &AbGrant, std::unique_ptr<QIODevice> &AStream) override;
    void NotifyTftpTransferComplete(bool AbSuccess, const TPeerInfo &APeer) override;
    void TurnToUpMode(const QString &AsMac, const QString &AsDevIp, int AiBindingIndex) override;
    void RespondBootp(const quint8 *ABuf, int AiLen, int AiBindingIndex) override;
    bool GetbServerActive() override { return bActive; }
    bool StopServer() override;
    bool StartServer() override;
    int CancelTransfersTo(const QString &AsDevIp) override;
    TRichEditCtrl *CreatLogCtrl(TLogPane *) override;

private:
    // A copy of the enabled observers: a handler may unregister while it is notified.
    std::vector<std::shared_ptr<IObserver_FwUp>> Enabled() const;
};
