#pragma once
// The peer of a TFTP transfer as the upgrade observers see it.

#include <QString>

struct TPeerInfo {
    QString PeerIP;     // dotted IPv4
    int PeerPort = 0;
};
