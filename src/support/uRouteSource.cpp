#include "support/uRouteSource.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstring>

#ifdef Q_OS_WIN

TRouteSource::TRouteSource() : FSock(INVALID_SOCKET)
{
    WSADATA data;
    FbWsa = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    if (!FbWsa)
        return;
    SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET)
        return;
    BOOL on = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char *>(&on), sizeof on);
    FSock = quintptr(s);
}

TRouteSource::~TRouteSource()
{
    if (SOCKET(FSock) != INVALID_SOCKET)
        ::closesocket(SOCKET(FSock));
    if (FbWsa)
        WSACleanup();
}

bool TRouteSource::Ok() const
{
    return SOCKET(FSock) != INVALID_SOCKET;
}

quint32 TRouteSource::SourceFor(quint32 AuiDest)
{
    if (!Ok())
        return 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    to.sin_addr.s_addr = htonl(AuiDest);
    if (::connect(SOCKET(FSock), reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0)
        return 0;
    sockaddr_in local{};
    int len = sizeof local;
    if (::getsockname(SOCKET(FSock), reinterpret_cast<sockaddr *>(&local), &len) != 0)
        return 0;
    return ntohl(local.sin_addr.s_addr);
}

#else

TRouteSource::TRouteSource()
{
    FSock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (FSock >= 0) {
        // Without it, connecting to a broadcast address is refused.
        const int on = 1;
        ::setsockopt(FSock, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    }
}

TRouteSource::~TRouteSource()
{
    if (FSock >= 0)
        ::close(FSock);
}

bool TRouteSource::Ok() const
{
    return FSock >= 0;
}

quint32 TRouteSource::SourceFor(quint32 AuiDest)
{
    if (FSock < 0)
        return 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9); // any port: nothing is sent
    to.sin_addr.s_addr = htonl(AuiDest);
    if (::connect(FSock, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0)
        return 0;
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (::getsockname(FSock, reinterpret_cast<sockaddr *>(&local), &len) != 0)
        return 0;
    return ntohl(local.sin_addr.s_addr);
}

#endif
