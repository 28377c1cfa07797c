#include "uPingHost.h"

#include <QByteArray>
#include <QtGlobal>

namespace {
// The echo request carries exactly these 11 bytes.
const char cEchoData[] = "Hello,World";
constexpr int cEchoDataLen = 11;
constexpr int cPingTimeoutMs = 1000;
}  // namespace

bool PingHost(const QString& AsIp) {
  return PingHostWithin(AsIp, cPingTimeoutMs);
}

bool PingHostWithin(const QString& AsIp, int AiTimeoutMs) {
  return PingHostOutcome(AsIp, AiTimeoutMs) == poReply;
}

#ifdef Q_OS_WIN

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <cstring>

TePingOutcome PingHostOutcome(const QString& AsIp, int AiTimeoutMs) {
  IN_ADDR address{};
  const QByteArray ip = AsIp.trimmed().toLatin1();
  if (InetPtonA(AF_INET, ip.constData(), &address) != 1 || address.S_un.S_addr == INADDR_BROADCAST)
    return poNoReply;
  HANDLE icmp = IcmpCreateFile();
  if (icmp == INVALID_HANDLE_VALUE)
    return poRefused;
  // One reply record plus room for the echoed data and an error record.
  alignas(ICMP_ECHO_REPLY) char reply[sizeof(ICMP_ECHO_REPLY) + cEchoDataLen + 8 + 40];
  char data[cEchoDataLen];
  memcpy(data, cEchoData, cEchoDataLen);
  const DWORD replies = IcmpSendEcho(icmp, address.S_un.S_addr, data, cEchoDataLen, nullptr, reply,
                                     sizeof(reply), static_cast<DWORD>(AiTimeoutMs));
  IcmpCloseHandle(icmp);
  // A router's "host unreachable" also comes back as a reply record: only an echo reply from
  // the host itself counts.
  const auto* record = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply);
  return replies > 0 && record->Status == IP_SUCCESS && record->Address == address.S_un.S_addr ? poReply : poNoReply;
}

#else

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>

namespace {

std::atomic<unsigned> gPingCounter{0};

quint16 Checksum(const unsigned char* AData, size_t ALen) {
  quint32 sum = 0;
  for (size_t i = 0; i + 1 < ALen; i += 2)
    sum += static_cast<quint32>((AData[i] << 8) | AData[i + 1]);
  if (ALen % 2)
    sum += static_cast<quint32>(AData[ALen - 1] << 8);
  while (sum >> 16)
    sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<quint16>(~sum & 0xFFFF);
}

class TSocketCloser {
 public:
  explicit TSocketCloser(int AFd) : FFd(AFd) {}
  ~TSocketCloser() {
    if (FFd >= 0)
      ::close(FFd);
  }

 private:
  int FFd;
};

// A raw ICMP socket sees every ICMP packet of the namespace, with the IP header; a datagram ICMP
// socket sees only the replies to its own requests, without it (the kernel also chooses the id).
struct TIcmpSocket {
  int fd = -1;
  bool bRaw = false;
};

TIcmpSocket OpenIcmpSocket() {
  TIcmpSocket s;
  s.fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (s.fd >= 0) {
    s.bRaw = true;
    return s;
  }
  s.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  return s;
}

// True when ABuf (as received on the socket) is the echo reply to our request.
bool IsOurReply(const unsigned char* ABuf, ssize_t ALen, bool AbRaw, quint16 AId, quint16 ASeq) {
  ssize_t offset = 0;
  if (AbRaw) {
    if (ALen < 20)
      return false;
    offset = (ABuf[0] & 0x0F) * 4;
  }
  if (ALen - offset < 8 + cEchoDataLen)
    return false;
  const unsigned char* icmp = ABuf + offset;
  if (icmp[0] != ICMP_ECHOREPLY || icmp[1] != 0)
    return false;
  const quint16 id = static_cast<quint16>((icmp[4] << 8) | icmp[5]);
  const quint16 seq = static_cast<quint16>((icmp[6] << 8) | icmp[7]);
  if (seq != ASeq || (AbRaw && id != AId))
    return false;
  return std::memcmp(icmp + 8, cEchoData, cEchoDataLen) == 0;
}

}  // namespace

TePingOutcome PingHostOutcome(const QString& AsIp, int AiTimeoutMs) {
  in_addr target{};
  const QByteArray ip = AsIp.trimmed().toLatin1();
  if (inet_pton(AF_INET, ip.constData(), &target) != 1 || target.s_addr == INADDR_BROADCAST)
    return poNoReply;

  TIcmpSocket sock = OpenIcmpSocket();
  if (sock.fd < 0)
    return poRefused;  // neither a raw nor a datagram ICMP socket is allowed
  TSocketCloser closer(sock.fd);

  // Id and sequence tell this call's reply from those of calls running on other threads.
  const unsigned ticket = gPingCounter.fetch_add(1, std::memory_order_relaxed);
  const quint16 id = static_cast<quint16>((static_cast<unsigned>(getpid()) * 2654435761u) ^ (ticket >> 16));
  const quint16 seq = static_cast<quint16>(ticket & 0xFFFF);

  unsigned char request[8 + cEchoDataLen] = {};
  request[0] = ICMP_ECHO;
  request[4] = static_cast<unsigned char>(id >> 8);
  request[5] = static_cast<unsigned char>(id & 0xFF);
  request[6] = static_cast<unsigned char>(seq >> 8);
  request[7] = static_cast<unsigned char>(seq & 0xFF);
  std::memcpy(request + 8, cEchoData, cEchoDataLen);
  const quint16 sum = Checksum(request, sizeof(request));
  request[2] = static_cast<unsigned char>(sum >> 8);
  request[3] = static_cast<unsigned char>(sum & 0xFF);

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr = target;
  if (::sendto(sock.fd, request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)) < 0)
    return poNoReply;

  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(AiTimeoutMs);
  unsigned char buffer[1500];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
      return poNoReply;
    pollfd pfd{sock.fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      return poNoReply;
    sockaddr_in from{};
    socklen_t fromLen = sizeof(from);
    const ssize_t got = ::recvfrom(sock.fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN)
        continue;
      return poNoReply;
    }
    if (from.sin_addr.s_addr == target.s_addr && IsOurReply(buffer, got, sock.bRaw, id, seq))
      return poReply;
  }
}

#endif
