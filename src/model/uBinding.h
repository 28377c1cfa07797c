// One UDP socket binding as seen while a datagram is handled: the local address and port
// the socket is bound to, the peer address and port of the datagram, and the position of
// the binding in its server's binding list. Servers fill one per received datagram;
// devices keep a copy of the values.
#pragma once

#include <QString>
#include <QtGlobal>

struct TrSocketBinding
{
    QString sIP;            // local IPv4 address of the binding
    quint16 iPort = 0;      // local port of the binding
    QString sPeerIP;        // source address of the datagram being handled
    quint16 iPeerPort = 0;  // source port of the datagram being handled
    qint32 iIndex = -1;     // position in the server's binding list, -1 when none
};
