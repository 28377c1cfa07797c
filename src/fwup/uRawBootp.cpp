#include "uRawBootp.h"
#include "support/uCoreText.h"

#include <QNetworkInterface>
#include <cstring>

#ifdef __linux__
#include <arpa/inet.h>
#include <cerrno>
#include <net/ethernet.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

quint16 Checksum(const quint8 *p, int len)
{
    quint32 sum = 0;
    for (int i = 0; i + 1 < len; i += 2)
        sum += (p[i] << 8) | p[i + 1];
    if (len & 1)
        sum += p[len - 1] << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<quint16>(~sum);
}

} // namespace

QByteArray BuildBootpClientFrame(const QByteArray &AMac, const QByteArray &ABootp, quint16 AiSrcPort, quint16 AiDstPort)
{
    QByteArray f;
    f.append(QByteArray(6, static_cast<char>(0xFF)));   // to everyone
    f.append(AMac.left(6));
    f.append("\x08\x00", 2);                           // IPv4
    const int udpLen = 8 + ABootp.size();
    quint8 ip[20] = {0x45, 0, 0, 0, 0, 0, 0, 0, 64, 17, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255};
    ip[2] = static_cast<quint8>((20 + udpLen) >> 8);
    ip[3] = static_cast<quint8>(20 + udpLen);
    const quint16 sum = Checksum(ip, 20);
    ip[10] = static_cast<quint8>(sum >> 8);
    ip[11] = static_cast<quint8>(sum);
    f.append(reinterpret_cast<const char *>(ip), 20);
    const quint8 udp[8] = {static_cast<quint8>(AiSrcPort >> 8), static_cast<quint8>(AiSrcPort),
                           static_cast<quint8>(AiDstPort >> 8), static_cast<quint8>(AiDstPort),
                           static_cast<quint8>(udpLen >> 8), static_cast<quint8>(udpLen), 0, 0};
    f.append(reinterpret_cast<const char *>(udp), 8);   // no UDP checksum (allowed over IPv4)
    f.append(ABootp);
    return f;
}

bool SendRawFrame(const QHostAddress &AIp, const QByteArray &AFrame, QString *AsErr)
{
#ifdef __linux__
    int ifIndex = 0;
    for (const QNetworkInterface &nif : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry &e : nif.addressEntries())
            if (e.ip() == AIp)
                ifIndex = nif.index();
    if (ifIndex <= 0) {
        *AsErr = CoreTr("uRawBootp", "no interface holds %1").arg(AIp.toString());
        return false;
    }
    const int s = ::socket(AF_PACKET, SOCK_RAW, htons(ETH_P_IP));
    if (s < 0) {
        *AsErr = CoreTr("uRawBootp", "packet socket: %1 (needs root or CAP_NET_RAW)").arg(strerror(errno));
        return false;
    }
    sockaddr_ll to;
    std::memset(&to, 0, sizeof to);
    to.sll_family = AF_PACKET;
    to.sll_protocol = htons(ETH_P_IP);
    to.sll_ifindex = ifIndex;
    to.sll_halen = 6;
    std::memset(to.sll_addr, 0xFF, 6);
    const auto n = ::sendto(s, AFrame.constData(), AFrame.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    const int err = errno;
    ::close(s);
    if (n != AFrame.size()) {
        *AsErr = CoreTr("uRawBootp", "packet send: %1").arg(strerror(err));
        return false;
    }
    return true;
#else
    Q_UNUSED(AIp);
    Q_UNUSED(AFrame);
    *AsErr = CoreTr("uRawBootp", "packet sockets need Linux");
    return false;
#endif
}

