#pragma once
// What a module in boot mode sends before it has an address: a BOOTP request
// from 0.0.0.0 to 255.255.255.255, as a whole Ethernet frame on a packet
// socket (an IP socket cannot send from 0.0.0.0). Used by the simulator and
// by tests, inside test network namespaces only.

#include <QByteArray>
#include <QHostAddress>
#include <QString>

// The frame of a BOOTP message ABootp from 0.0.0.0:AiSrcPort to
// 255.255.255.255:AiDstPort, sent by the MAC AMac (6 bytes).
QByteArray BuildBootpClientFrame(const QByteArray &AMac, const QByteArray &ABootp, quint16 AiSrcPort,
                                 quint16 AiDstPort);
// Sends a whole Ethernet frame out of the interface that holds AIp (Linux,
// needs CAP_NET_RAW). False with a reason otherwise.
bool SendRawFrame(const QHostAddress &AIp, const QByteArray &AFrame, QString *AsErr);
