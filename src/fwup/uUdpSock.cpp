#include "uUdpSock.h"

#include <QStringList>

#ifdef _WIN32
#include <ws2tcpip.h>
#include <mswsock.h>
#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif
using socklen_t = int;
static int CloseSock(TSockHandle s) { return closesocket(s); }
static int SockErr() { return WSAGetLastError(); }
static bool IsTimeoutErr(int e) { return e == WSAETIMEDOUT || e == WSAEWOULDBLOCK; }
static bool IsRefusedErr(int e) { return e == WSAECONNRESET || e == WSAECONNREFUSED; }
#else
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
static int CloseSock(TSockHandle s) { return ::close(s); }
static int SockErr() { return errno; }
static bool IsTimeoutErr(int e) { return e == EAGAIN || e == EWOULDBLOCK; }
static bool IsRefusedErr(int e) { return e == ECONNREFUSED; }
#endif

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

static const TSockHandle kNoSock = (TSockHandle)-1;

void EnsureSocketLibrary()
{
#ifdef _WIN32
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
    });
#endif
}

QString TrUdpAddr::ToIpText() const
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((uiIp >> 24) & 0xFF).arg((uiIp >> 16) & 0xFF).arg((uiIp >> 8) & 0xFF).arg(uiIp & 0xFF);
}

bool TrUdpAddr::FromIpText(const QString &AsIp, quint32 &AuiIp)
{
    const QStringList parts = AsIp.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    quint32 ip = 0;
    for (const QString &p : parts) {
        bool ok = false;
        const uint v = p.toUInt(&ok, 10);
        if (!ok || v > 255 || p.isEmpty())
            return false;
        ip = (ip << 8) | v;
    }
    AuiIp = ip;
    return true;
}

static sockaddr_in ToSockAddr(quint32 AuiIp, quint16 AusPort)
{
    sockaddr_in sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(AuiIp);
    sa.sin_port = htons(AusPort);
    return sa;
}

TUdpSock::~TUdpSock() { Close(); }

bool TUdpSock::Open(quint32 AuiLocalIp, quint16 AusPort, bool AbReuse, QString *AsErr)
{
    EnsureSocketLibrary();
    Close();
    FbShut = false;
    FiRecvTimeoutMs = 0;
    FSock = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (FSock == kNoSock) {
        FiLastError = SockErr();
        if (AsErr)
            *AsErr = QString::fromLocal8Bit(std::strerror(FiLastError));
        return false;
    }
    if (AbReuse) {
        int one = 1;
        ::setsockopt(FSock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char *>(&one), sizeof one);
    }
    sockaddr_in sa = ToSockAddr(AuiLocalIp, AusPort);
    if (::bind(FSock, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
        FiLastError = SockErr();
        if (AsErr) {
            *AsErr = QString::fromLocal8Bit(std::strerror(FiLastError));
            if (AusPort < 1024)
                *AsErr += QStringLiteral(" (ports below 1024 need root or CAP_NET_BIND_SERVICE)");
        }
        Close();
        return false;
    }
    FuiLocalIp = AuiLocalIp;
    return true;
}

void TUdpSock::Close()
{
    if (FSock != kNoSock) {
        CloseSock(FSock);
        FSock = kNoSock;
    }
}

bool TUdpSock::IsOpen() const { return FSock != kNoSock; }

quint16 TUdpSock::LocalPort() const
{
    sockaddr_in sa;
    socklen_t len = sizeof sa;
    if (FSock == kNoSock || ::getsockname(FSock, reinterpret_cast<sockaddr *>(&sa), &len) != 0)
        return 0;
    return ntohs(sa.sin_port);
}

bool TUdpSock::EnableBroadcast()
{
    int one = 1;
    return ::setsockopt(FSock, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char *>(&one), sizeof one) == 0;
}

bool TUdpSock::EnablePktInfo()
{
#ifdef IP_PKTINFO
    int one = 1;
    return ::setsockopt(FSock, IPPROTO_IP, IP_PKTINFO, reinterpret_cast<const char *>(&one), sizeof one) == 0;
#else
    return false;
#endif
}

bool TUdpSock::SetRecvTimeout(int AiMs)
{
    FiRecvTimeoutMs = std::max(0, AiMs);
#ifdef _WIN32
    DWORD tv = AiMs;
#else
    timeval tv;
    tv.tv_sec = AiMs / 1000;
    tv.tv_usec = (AiMs % 1000) * 1000;
#endif
    return ::setsockopt(FSock, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char *>(&tv), sizeof tv) == 0;
}

bool TUdpSock::Connect(const TrUdpAddr &APeer)
{
    sockaddr_in sa = ToSockAddr(APeer.uiIp, APeer.usPort);
    if (::connect(FSock, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
        FiLastError = SockErr();
        return false;
    }
    return true;
}

void TUdpSock::Shutdown()
{
    FbShut = true;
    if (FSock != kNoSock) {
#ifdef _WIN32
        ::shutdown(FSock, SD_RECEIVE);
#else
        ::shutdown(FSock, SHUT_RD);
#endif
    }
}

bool TUdpSock::DisableUdpConnReset()
{
    if (FSock == kNoSock)
        return false;
#ifdef _WIN32
    BOOL off = FALSE;
    DWORD ret = 0;
    return WSAIoctl(FSock, SIO_UDP_CONNRESET, &off, sizeof off, nullptr, 0, &ret, nullptr, nullptr) == 0;
#else
    return true;
#endif
}

bool TUdpSock::SendTo(const TrUdpAddr &ATo, const char *APData, int AiLen)
{
    sockaddr_in sa = ToSockAddr(ATo.uiIp, ATo.usPort);
    const auto n = ::sendto(FSock, APData, AiLen, 0, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    if (n != AiLen) {
        FiLastError = SockErr();
        return false;
    }
    return true;
}

bool TUdpSock::Send(const char *APData, int AiLen)
{
    const auto n = ::send(FSock, APData, AiLen, 0);
    if (n != AiLen) {
        FiLastError = SockErr();
        return false;
    }
    return true;
}

TeRecvResult TUdpSock::RecvFrom(QByteArray &ABuf, TrUdpAddr &AFrom, quint32 *AuiArrivalIp, int *AiArrivalIfIndex)
{
    if (FSock == kNoSock)
        return TeRecvResult::rrClosed;
    ABuf.resize(65536);
    sockaddr_in sa;
    std::memset(&sa, 0, sizeof sa);
    long n;
    if (AuiArrivalIp)
        *AuiArrivalIp = FuiLocalIp;
    if (AiArrivalIfIndex)
        *AiArrivalIfIndex = 0;
#if defined(IP_PKTINFO) && !defined(_WIN32)
    iovec iov{ABuf.data(), static_cast<size_t>(ABuf.size())};
    alignas(cmsghdr) char ctrl[256];
    msghdr msg;
    std::memset(&msg, 0, sizeof msg);
    msg.msg_name = &sa;
    msg.msg_namelen = sizeof sa;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = ctrl;
    msg.msg_controllen = sizeof ctrl;
    n = ::recvmsg(FSock, &msg, 0);
    if (n >= 0) {
        for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo pi;
                std::memcpy(&pi, CMSG_DATA(c), sizeof pi);
                if (AuiArrivalIp)
                    *AuiArrivalIp = ntohl(pi.ipi_spec_dst.s_addr);
                if (AiArrivalIfIndex)
                    *AiArrivalIfIndex = pi.ipi_ifindex;
            }
        }
    }
#else
#ifdef _WIN32
    const TeRecvResult ready = WaitToReceive();
    if (ready != TeRecvResult::rrData) {
        ABuf.clear();
        return ready;
    }
#endif
    socklen_t len = sizeof sa;
    n = ::recvfrom(FSock, ABuf.data(), ABuf.size(), 0, reinterpret_cast<sockaddr *>(&sa), &len);
#endif
    if (n < 0) {
        FiLastError = SockErr();
        ABuf.clear();
        return IsTimeoutErr(FiLastError) ? TeRecvResult::rrTimeout : TeRecvResult::rrError;
    }
    ABuf.resize(static_cast<int>(n));
    AFrom.uiIp = ntohl(sa.sin_addr.s_addr);
    AFrom.usPort = ntohs(sa.sin_port);
    if (n == 0 && AFrom.uiIp == 0 && AFrom.usPort == 0)
        return TeRecvResult::rrClosed;   // woken by Shutdown
    return TeRecvResult::rrData;
}

TeRecvResult TUdpSock::Recv(char *APBuf, int AiCap, int &AiLen)
{
    AiLen = 0;
    if (FSock == kNoSock)
        return TeRecvResult::rrClosed;
#ifdef _WIN32
    const TeRecvResult ready = WaitToReceive();
    if (ready != TeRecvResult::rrData)
        return ready;
#endif
    const auto n = ::recv(FSock, APBuf, AiCap, 0);
    if (n < 0) {
        FiLastError = SockErr();
        if (IsTimeoutErr(FiLastError))
            return TeRecvResult::rrTimeout;
        return IsRefusedErr(FiLastError) ? TeRecvResult::rrClosed : TeRecvResult::rrError;
    }
    AiLen = static_cast<int>(n);
    return TeRecvResult::rrData;
}

bool TUdpSock::WaitReadable(int AiMs)
{
    if (FSock == kNoSock)
        return false;
#ifdef _WIN32
    WSAPOLLFD p{FSock, POLLRDNORM, 0};
    return WSAPoll(&p, 1, AiMs) > 0;
#else
    pollfd p{FSock, POLLIN, 0};
    return ::poll(&p, 1, AiMs) > 0;
#endif
}

#ifdef _WIN32
// Winsock does not wake a thread blocked in a receive when another thread shuts the socket
// down (Linux ends that receive with an empty read; Windows and wine leave it waiting, so a
// listener's thread was never joined and stopping the upgrade server hung the window). So a
// receive waits for a datagram in short slices, looks between them at the flag that Shutdown
// sets, and keeps the time-out of SetRecvTimeout itself.
TeRecvResult TUdpSock::WaitToReceive()
{
    constexpr int ciSliceMs = 100;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (FbShut)
            return TeRecvResult::rrClosed;
        int slice = ciSliceMs;
        if (FiRecvTimeoutMs > 0) {
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start).count();
            if (waited >= FiRecvTimeoutMs) {
                FiLastError = WSAETIMEDOUT;
                return TeRecvResult::rrTimeout;
            }
            slice = std::min<int>(slice, FiRecvTimeoutMs - static_cast<int>(waited));
        }
        WSAPOLLFD p{FSock, POLLRDNORM, 0};
        const int n = WSAPoll(&p, 1, slice);
        if (n > 0)
            return TeRecvResult::rrData;   // a datagram, or an error that the receive reports
        if (n < 0) {
            FiLastError = SockErr();
            return TeRecvResult::rrError;
        }
    }
}
#endif
