#include "IpHlpApi2.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <vector>

int GetUdpPortPid(quint16 AiPort) {
  DWORD size = 0;
  if (GetExtendedUdpTable(nullptr, &size, FALSE, AF_INET, UDP_TABLE_OWNER_PID, 0) != ERROR_INSUFFICIENT_BUFFER)
    return -1;
  std::vector<unsigned char> buffer(size);
  auto* table = reinterpret_cast<PMIB_UDPTABLE_OWNER_PID>(buffer.data());
  if (GetExtendedUdpTable(table, &size, TRUE, AF_INET, UDP_TABLE_OWNER_PID, 0) != NO_ERROR)
    return -1;
  const DWORD port = htons(AiPort);
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    if (table->table[i].dwLocalPort != port)
      continue;
    // Process 0 (the idle process) owns no socket: a table that gives 0 does not know the
    // owner (wine's never does), and the port is held all the same.
    const DWORD pid = table->table[i].dwOwningPid;
    return pid != 0 ? static_cast<int>(pid) : -1;
  }
  return 0;
}

QString GetProcessPath(int AiPid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(AiPid));
  if (!process)
    return QString();
  wchar_t path[MAX_PATH + 1] = {};
  DWORD length = MAX_PATH;
  QString result;
  if (QueryFullProcessImageNameW(process, 0, path, &length))
    result = QString::fromWCharArray(path, static_cast<int>(length));
  CloseHandle(process);
  return result;
}

#else

#include <QDir>
#include <QFile>

#include <set>

#include <unistd.h>

namespace {

// Socket inodes of the rows of /proc/.../net/udp whose local port is AiPort; false when the
// table cannot be read.
bool UdpPortInodes(quint16 AiPort, std::set<quint64>& AInodes) {
  // The calling thread's namespace first: a thread moved into a test namespace sees that table.
  QFile table(QStringLiteral("/proc/thread-self/net/udp"));
  if (!table.open(QIODevice::ReadOnly)) {
    table.setFileName(QStringLiteral("/proc/net/udp"));
    if (!table.open(QIODevice::ReadOnly))
      return false;
  }
  const QList<QByteArray> lines = table.readAll().split('\n');
  if (lines.isEmpty() || !lines.first().contains("local_address"))
    return false;
  for (int i = 1; i < lines.size(); ++i) {
    const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ...
    if (fields.size() < 10)
      continue;
    const QByteArray& local = fields.at(1);
    const int colon = local.indexOf(':');
    if (colon < 0)
      continue;
    bool ok = false;
    const uint port = local.mid(colon + 1).toUInt(&ok, 16);
    if (!ok || port != AiPort)
      continue;
    const quint64 inode = fields.at(9).toULongLong(&ok);
    if (ok && inode != 0)
      AInodes.insert(inode);
  }
  return true;
}

// The process that has one of the sockets open, 0 when none can be seen.
int ProcessOfSockets(const std::set<quint64>& AInodes) {
  const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  const QString self = QString::number(getpid());
  // Our own process first: the usual question is whether we ourselves hold the port.
  QStringList order{self};
  for (const QString& pid : pids) {
    if (pid != self)
      order.append(pid);
  }
  for (const QString& pidText : order) {
    bool ok = false;
    const int pid = pidText.toInt(&ok);
    if (!ok || pid <= 0)
      continue;
    const QString fdDir = QStringLiteral("/proc/%1/fd").arg(pid);
    const QStringList fds = QDir(fdDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& fd : fds) {
      const QByteArray path = (fdDir + QLatin1Char('/') + fd).toLocal8Bit();
      char target[64];
      const ssize_t length = readlink(path.constData(), target, sizeof(target) - 1);
      if (length <= 9)
        continue;
      const QByteArray text(target, static_cast<int>(length));  // "socket:[12345]"
      if (!text.startsWith("socket:[") || !text.endsWith(']'))
        continue;
      const quint64 inode = text.mid(8, text.size() - 9).toULongLong(&ok);
      if (ok && AInodes.count(inode) != 0)
        return pid;
    }
  }
  return 0;
}

}  // namespace

int GetUdpPortPid(quint16 AiPort) {
  std::set<quint64> inodes;
  if (!UdpPortInodes(AiPort, inodes))
    return -1;
  if (inodes.empty())
    return 0;
  const int pid = ProcessOfSockets(inodes);
  return pid > 0 ? pid : -1;
}

QString GetProcessPath(int AiPid) {
  if (AiPid <= 0)
    return QString();
  char buffer[4096];
  const QByteArray link = QStringLiteral("/proc/%1/exe").arg(AiPid).toLocal8Bit();
  const ssize_t length = readlink(link.constData(), buffer, sizeof(buffer) - 1);
  if (length <= 0)
    return QString();
  return QString::fromLocal8Bit(buffer, static_cast<int>(length));
}

#endif
