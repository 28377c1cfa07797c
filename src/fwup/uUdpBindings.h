#pragma once
// A UDP component of the upgrade server: one socket per local IPv4 address on
// one port, each with a listener thread, and sending through any of them.
// Broadcasts to the port (a module's BOOTP request from 0.0.0.0) reach only a
// wildcard socket on Linux, so with broadcast reception on there is one more
// socket on 0.0.0.0 whose datagrams are handed to the binding of the
// interface they arrived on: index i stays the i-th local address.

#include "model/uBinding.h"
#include "uUdpSock.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class TUdpBindings {
public:
    using TUdpReadEvent = std::function<void(const QByteArray &AData, const TrSocketBinding &ABinding)>;

    // AbListen: start listener threads; AbBroadcastRx: also receive broadcasts.
    TUdpBindings(quint16 AiDefaultPort, bool AbListen, bool AbBroadcastRx);
    ~TUdpBindings();

    TUdpReadEvent OnUdpRead;   // runs on the listener threads

    quint16 DefaultPort() const { return FiDefaultPort; }
    void AddBinding(const QString &AsIp, quint16 AiPort);
    void ClearBindings();      // only while inactive
    int BindingCount() const { return static_cast<int>(FBindings.size()); }
    TrSocketBinding Binding(int AiIndex) const;

    bool SetActive(bool AbActive, QString *AsErr = nullptr);
    bool Active() const { return FbActive; }

    // Sending through binding AiIndex. Safe from any thread while active.
    bool SendTo(int AiIndex, const TrUdpAddr &ATo, const QByteArray &AData);
    bool DisableUdpConnReset(int AiIndex);

private:
    struct TrBind {
        QString sIp;
        quint32 uiIp = 0;
        quint16 iPort = 0;
        TUdpSock Sock;
        std::thread Thread;
    };
    void Listen(TUdpSock *ASock, int AiIndex);
    int IndexOfArrival(quint32 AuiArrivalIp, int AiIfIndex) const;

    quint16 FiDefaultPort;
    bool FbListen;
    bool FbBroadcastRx;
    std::vector<std::unique_ptr<TrBind>> FBindings;
    TUdpSock FWildcard;
    std::thread FWildcardThread;
    std::atomic<bool> FbActive{false};
    std::atomic<bool> FbStopping{false};
};
