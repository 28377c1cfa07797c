#pragma once
// The local IPv4 address the system's routing table would send a datagram from, for any
// destination: an address on one of the host's subnets goes out of that subnet's interface,
// anything else by the route that covers it (the default route's interface). Asked by
// connecting a UDP socket, which sends nothing.
//
// The socket is made by the constructor, in the network namespace of the calling thread, and
// answers for that namespace. Use it on one thread.

#include <QtGlobal>

class TRouteSource
{
public:
    TRouteSource();
    ~TRouteSource();
    TRouteSource(const TRouteSource &) = delete;
    TRouteSource &operator=(const TRouteSource &) = delete;

    bool Ok() const;
    // The source address for AuiDest (host byte order), 0 when there is no route (or the socket
    // could not be made). Directed broadcast addresses are answered too.
    quint32 SourceFor(quint32 AuiDest);

private:
#ifdef Q_OS_WIN
    quintptr FSock;
    bool FbWsa = false;
#else
    int FSock = -1;
#endif
};
