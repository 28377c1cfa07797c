#pragma once
// The 300-byte BOOTP message (RFC 951) byte for byte as it travels: numbers
// stay in network byte order, addresses are four single bytes each.

#include <QtGlobal>
#include <cstring>
#include <type_traits>

#pragma pack(push, 1)
struct TBootpPacket {
    quint8 ucOp;            // 1 request, 2 reply
    quint8 ucHType;         // 1 Ethernet
    quint8 ucHLen;          // 6
    quint8 ucHops;
    quint32 ulXID;          // network order
    quint16 usSecs;         // network order
    quint16 usFlags;        // network order
    quint8 ulCIAddr[4];     // client address
    quint8 ulYIAddr[4];     // "your" address given to the client
    quint8 ulSIAddr[4];     // server (TFTP) address
    quint8 ulGIAddr[4];     // gateway address
    quint8 pucCHAddr[16];   // first 6 bytes: the MAC
    char pcSName[64];       // first 4 bytes: the firmware identifier
    char pcFile[128];
    quint8 bootpb1;
    quint8 bootpb2;
    quint8 bootpb3;
    quint8 bootpb4;
    quint8 bootpb5;
    quint8 bootpb6;
    quint8 NiAddr[4];
    quint8 PxeUseSet[54];

    static constexpr int cSize = 300;

    // The whole record as its 300 bytes.
    quint8 *ArrByte() { return reinterpret_cast<quint8 *>(this); }
    const quint8 *ArrByte() const { return reinterpret_cast<const quint8 *>(this); }

    static TBootpPacket Zeroed()
    {
        TBootpPacket p;
        std::memset(&p, 0, sizeof p);
        return p;
    }
};
#pragma pack(pop)

static_assert(sizeof(TBootpPacket) == TBootpPacket::cSize, "BOOTP message must be 300 bytes");
static_assert(std::is_standard_layout<TBootpPacket>::value && std::is_trivially_copyable<TBootpPacket>::value,
              "BOOTP message must be a plain record");
static_assert(offsetof(TBootpPacket, pucCHAddr) == 28 && offsetof(TBootpPacket, pcSName) == 44 &&
                  offsetof(TBootpPacket, pcFile) == 108 && offsetof(TBootpPacket, bootpb1) == 236 &&
                  offsetof(TBootpPacket, NiAddr) == 242 && offsetof(TBootpPacket, PxeUseSet) == 246,
              "BOOTP field offsets");
