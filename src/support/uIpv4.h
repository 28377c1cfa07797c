#pragma once
// IPv4 addresses as numbers: reading the plain dotted form, writing it, and the subnet
// arithmetic that the fleet operations need (masks, prefixes, network and broadcast
// addresses). Numbers are in host byte order: 192.168.0.7 is 0xC0A80007.

#include <QString>
#include <QtGlobal>

// The plain dotted-decimal form only (IsDottedIpv4): four pieces of decimal digits, each
// 0..255 without a leading zero. Surrounding blanks are not allowed. False leaves AuiIp as it was.
bool ParseIpv4(const QString &AsText, quint32 &AuiIp);
QString Ipv4Text(quint32 AuiIp);

// The prefix length of a contiguous mask (255.255.255.0 -> 24), -1 when the ones are not
// contiguous from the top.
int MaskPrefix(quint32 AuiMask);
// The mask of a prefix length 0..32 (24 -> 255.255.255.0); 0 for a length outside that range.
quint32 PrefixMask(int AiPrefix);

inline quint32 NetworkOf(quint32 AuiIp, quint32 AuiMask) { return AuiIp & AuiMask; }
// The subnet's directed broadcast address.
inline quint32 BroadcastOf(quint32 AuiIp, quint32 AuiMask) { return (AuiIp & AuiMask) | ~AuiMask; }
inline bool SameSubnet(quint32 AuiA, quint32 AuiB, quint32 AuiMask) { return (AuiA & AuiMask) == (AuiB & AuiMask); }
