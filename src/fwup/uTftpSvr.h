#pragma once
// Read-only TFTP service: one listener thread per binding (local address and
// port), one thread per transfer. Which bytes go to which peer is decided by
// the read-request handler only; a requested file name never opens a file.

#include "model/uBinding.h"
#include "uTftpPeer.h"
#include "uTftpProto.h"
#include "uTftpTransfer.h"

#include <QIODevice>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class TTftpServer {
public:
    // Handler of a read request: may set AbGrant and supply the stream to send
    // (positioned where sending starts). The service frees the stream.
    using TReadFileEvent = std::function<void(const QString &AsFileName, const TPeerInfo &APeer, bool &AbGrant,
                                              std::unique_ptr<QIODevice> &AStream)>;
    using TTransferCompleteEvent = std::function<void(bool AbSuccess, const TPeerInfo &APeer)>;
    using TUdpReadEvent = std::function<void(const QByteArray &AData, const TrSocketBinding &ABinding)>;
    using TStatusEvent = std::function<void(const QString &AsText)>;

    TTftpServer();
    ~TTftpServer();
    TTftpServer(const TTftpServer &) = delete;
    TTftpServer &operator=(const TTftpServer &) = delete;

    // Settings; change them only while inactive.
    TrTftpTiming Timing;
    TrTftpLimits Limits;
    bool bCapBlkSizeToMtu = true;   // no blocks that need IP fragments on the request's interface

    // Events, set before activation. OnReadFile, OnUdpRead and the status of a request run on
    // the listener thread of the binding that received it; OnTransferComplete and the status
    // texts of a transfer run on that transfer's thread. No lock of the service is held while
    // an event runs, so a handler may call any operation (RunningTransfers, for a status bar).
    TReadFileEvent OnReadFile;
    TTransferCompleteEvent OnTransferComplete;
    TUdpReadEvent OnUdpRead;
    TStatusEvent OnStatus;

    void AddBinding(const QString &AsIp, quint16 AiPort);
    void ClearBindings();   // only while inactive
    int BindingCount() const;
    TrSocketBinding Binding(int AiIndex) const;   // with the port actually bound

    // Binds every binding and starts its listener; all or nothing.
    bool SetActive(bool AbActive, QString *AsErr = nullptr);
    bool Active() const { return FbActive; }
    int RunningTransfers() const;
    // Ends the running transfers to AuiPeerIp (host byte order) as a stop does: the peer gets
    // an ERROR packet, the transfer completes as failed. Returns how many were running.
    int CancelTransfersTo(quint32 AuiPeerIp);

private:
    struct TrListener {
        QString sIp;
        quint16 iPort = 0;
        TUdpSock Sock;
        std::thread Thread;
    };
    struct TrRunning {
        std::shared_ptr<TTftpTransfer> Transfer;
        quint32 uiPeerIp = 0;
        std::thread Thread;
        std::atomic<bool> bDone{false};
    };

    void Listen(int AiIndex);
    void HandleRequest(int AiIndex, const QByteArray &AData, const TrUdpAddr &AFrom);
    void StartTransfer(int AiIndex, const TrUdpAddr &AFrom, const TrTftpRequest &AReq,
                       std::unique_ptr<QIODevice> AStream);
    int MtuBlkSizeCap(quint32 AuiLocalIp) const;
    void ReapFinished();
    void Status(const QString &AsText);

    std::vector<std::unique_ptr<TrListener>> FListeners;
    std::atomic<bool> FbActive{false};
    std::atomic<bool> FbStopping{false};
    mutable std::mutex FMx;                  // guards FRunning and FActivePeers
    std::list<std::unique_ptr<TrRunning>> FRunning;
    std::set<quint64> FActivePeers;
};
