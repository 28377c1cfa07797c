#pragma once
// The upgrade server (subject) and the upgrade runs that observe it.

#include "bootp.h"
#include "model/uBinding.h"
#include "uTftpPeer.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

class TLogPane;
class TRichEditCtrl;

// What the upgrade server calls on an upgrade run. The server calls the
// Handle* operations on its listener and transfer threads (see uFwUpSvr.h),
// GetbEnable before each of them, and GetDevIp from any thread.
class IObserver_FwUp {
public:
    virtual ~IObserver_FwUp() = default;
    virtual void HandleBootpPkt(const TBootpPacket &ABootpPkt, const TrSocketBinding &ABinding) = 0;
    virtual void HandleTftpTransferComplete(bool Success, const TPeerInfo &PeerInfo) = 0;
    // May set GrantAccess and supply the stream to send, positioned where sending starts.
    virtual void HandleReadFile(const TPeerInfo &PeerInfo, bool &GrantAccess,
                                std::unique_ptr<QIODevice> &AStream) = 0;
    virtual QString GetDevIp() = 0;
    // An observer that answers false is passed over.
    virtual bool GetbEnable() = 0;
};

class ISubject_FwUp {
public:
    virtual ~ISubject_FwUp() = default;
    virtual void RegisterObserver(const std::shared_ptr<IObserver_FwUp> &AIObserver) = 0;
    virtual void UnregisterObserver(IObserver_FwUp *AIObserver) = 0;
    virtual bool ObserverDevIpExists(const QString &AsIp) = 0;
    virtual void NotifyBootpPkt(const TBootpPacket &ABootpPkt, const TrSocketBinding &ABinding) = 0;
    virtual void NotifyReadFile(const TPeerInfo &PeerInfo, bool &GrantAccess,
                                std::unique_ptr<QIODevice> &AStream) = 0;
    virtual void NotifyTftpTransferComplete(bool Success, const TPeerInfo &PeerInfo) = 0;
    virtual void TurnToUpMode(const QString &AsMac, const QString &AsDevIp, int AiBindingIndex) = 0;
    virtual void RespondBootp(const quint8 *APBuf, int AiLen, int AiBindingIndex) = 0;
    virtual bool GetbServerActive() = 0;
    virtual bool StopServer() = 0;
    // Ends the firmware transfers running to the module at AsDevIp (it gets a TFTP error) and
    // logs that; returns how many there were.
    virtual int CancelTransfersTo(const QString &AsDevIp) = 0;
    virtual bool StartServer() = 0;
    // The pane owns the writer. The server logs through it, from any of its threads, until the
    // next call or until the writer goes with its pane; then its lines are dropped.
    virtual TRichEditCtrl *CreatLogCtrl(TLogPane *ARichEdit) = 0;
};
