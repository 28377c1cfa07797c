#pragma once
// A thin blocking UDP socket for the upgrade server's threads: one socket per
// binding or per transfer, used from worker threads without an event loop.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>

#ifdef _WIN32
#include <winsock2.h>
using TSockHandle = SOCKET;
#else
using TSockHandle = int;
#endif

struct TrUdpAddr {
    quint32 uiIp = 0;   // host byte order
    quint16 usPort = 0;
    QString ToIpText() const;
    static bool FromIpText(const QString &AsIp, quint32 &AuiIp);
    bool operator==(const TrUdpAddr &o) const { return uiIp == o.uiIp && usPort == o.usPort; }
};

// What one receive call found.
enum class TeRecvResult { rrData, rrTimeout, rrClosed, rrError };

class TUdpSock {
public:
    TUdpSock() = default;
    ~TUdpSock();
    TUdpSock(const TUdpSock &) = delete;
    TUdpSock &operator=(const TUdpSock &) = delete;

    // Opens and binds; AbReuse allows a wildcard and a specific socket on one port.
    bool Open(quint32 AuiLocalIp, quint16 AusPort, bool AbReuse, QString *AsErr = nullptr);
    void Close();
    bool IsOpen() const;
    quint16 LocalPort() const;
    quint32 LocalIp() const { return FuiLocalIp; }

    bool EnableBroadcast();
    // Asks for the arrival address of each datagram (used on wildcard listeners).
    bool EnablePktInfo();
    // Limits a receive to AiMs milliseconds (0: wait for ever).
    bool SetRecvTimeout(int AiMs);
    bool Connect(const TrUdpAddr &APeer);
    // Wakes a thread blocked in a receive on this socket.
    void Shutdown();
    // Turns off the reporting of ICMP port-unreachable as a connection reset
    // on the next receive (Windows reports it; Linux does so only on
    // connected sockets, so there the call has nothing to do).
    bool DisableUdpConnReset();

    bool SendTo(const TrUdpAddr &ATo, const char *APData, int AiLen);
    bool Send(const char *APData, int AiLen);   // connected sockets
    // Receives one datagram into ABuf (resized to what came). AiDstIp gets the
    // local address the datagram was sent to or arrived on (with pktinfo).
    TeRecvResult RecvFrom(QByteArray &ABuf, TrUdpAddr &AFrom, quint32 *AuiArrivalIp = nullptr,
                          int *AiArrivalIfIndex = nullptr);
    TeRecvResult Recv(char *APBuf, int AiCap, int &AiLen);   // connected sockets

    // Waits until a datagram is readable or AiMs passes; false on time-out.
    bool WaitReadable(int AiMs);
    int LastError() const { return FiLastError; }

private:
#ifdef _WIN32
    TeRecvResult WaitToReceive();
#endif

    TSockHandle FSock = (TSockHandle)-1;
    quint32 FuiLocalIp = 0;
    int FiLastError = 0;
    int FiRecvTimeoutMs = 0;              // what SetRecvTimeout set (0: none)
    std::atomic<bool> FbShut{false};      // Shutdown was called (Windows' receives look at it)
};

// Starts the socket library once per process (Windows); a no-op elsewhere.
void EnsureSocketLibrary();
