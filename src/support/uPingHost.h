#pragma once
// Reachability test by ICMP echo.

#include <QString>

// True when one ICMP echo request to the IPv4 address AsIp (dotted decimal) is answered within
// 1000 ms. False for a text that is not an IPv4 address, for broadcast addresses, and when the
// system allows neither a raw ICMP socket (root or CAP_NET_RAW) nor an ICMP datagram socket
// (net.ipv4.ping_group_range). Safe to call from several threads at once; it blocks the caller for
// up to a second, so call it from a worker.
bool PingHost(const QString& AsIp);

// The same with a chosen limit in milliseconds (tests, tools).
bool PingHostWithin(const QString& AsIp, int AiTimeoutMs);

// What one echo request came to. poRefused: the system let us send no ICMP echo at all (an
// ordinary user on Linux where net.ipv4.ping_group_range leaves the user out, and no
// CAP_NET_RAW), so nothing is known about the host.
enum TePingOutcome { poReply, poNoReply, poRefused };
TePingOutcome PingHostOutcome(const QString& AsIp, int AiTimeoutMs = 1000);
