#include "TestNet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QThread>
#include <QUdpSocket>

#ifdef Q_OS_LINUX

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

namespace {

const QString cNsPrefix = QStringLiteral("vireo-");
std::atomic<int> gNetCounter{0};
std::atomic<bool> gStaleCleaned{false};

// Start time of a process in clock ticks since boot (field 22 of /proc/PID/stat); empty when
// the process does not exist.
QString ProcessStartTime(qint64 APid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(APid));
  if (!stat.open(QIODevice::ReadOnly))
    return QString();
  const QByteArray text = stat.readAll();
  const int close = text.lastIndexOf(')');
  if (close < 0)
    return QString();
  const QList<QByteArray> fields = text.mid(close + 2).split(' ');
  // After "pid (comm) " the state is field 3, so start time (22) is index 19.
  return fields.size() > 19 ? QString::fromLatin1(fields.at(19)) : QString();
}

QString RunIp(const QStringList& AArgs, int* AExit, QByteArray* AOut) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("ip"), AArgs);
  if (!p.waitForStarted(10000)) {
    *AExit = -1;
    return p.errorString();
  }
  p.waitForFinished(30000);
  const QByteArray out = p.readAll();
  if (AOut)
    *AOut = out;
  *AExit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromLocal8Bit(out).trimmed();
}

void KillPidsIn(const QString& ANs) {
  int exitCode = 0;
  QByteArray out;
  RunIp({QStringLiteral("netns"), QStringLiteral("pids"), ANs}, &exitCode, &out);
  for (const QByteArray& line : out.split('\n')) {
    bool ok = false;
    const int pid = line.trimmed().toInt(&ok);
    if (ok && pid > 1 && pid != getpid())
      ::kill(pid, SIGKILL);
  }
}

void DeleteNamespace(const QString& ANs) {
  KillPidsIn(ANs);
  int exitCode = 0;
  RunIp({QStringLiteral("netns"), QStringLiteral("delete"), ANs}, &exitCode, nullptr);
}

}  // namespace

TTestNet::TTestNet() {
  const qint64 pid = getpid();
  FPrefix = QStringLiteral("%1%2-%3-%4-")
                .arg(cNsPrefix)
                .arg(pid)
                .arg(ProcessStartTime(pid))
                .arg(gNetCounter.fetch_add(1));
  if (geteuid() != 0) {
    FbUnavailable = true;
    FError = QStringLiteral("cannot create network namespaces: not running as root");
    return;
  }
  if (!gStaleCleaned.exchange(true))
    RemoveStaleNamespaces();
}

TTestNet::~TTestNet() {
  TearDown();
}

bool TTestNet::Fail(const QString& AWhat) {
  if (FError.isEmpty())
    FError = QStringLiteral("test network: %1").arg(AWhat);
  return false;
}

bool TTestNet::Command(const QString& AProgram, const QStringList& AArgs, QByteArray* AOutput) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(AProgram, AArgs);
  if (!p.waitForStarted(10000))
    return Fail(QStringLiteral("%1 cannot be started: %2").arg(AProgram, p.errorString()));
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished(5000);
    return Fail(QStringLiteral("%1 %2 did not finish").arg(AProgram, AArgs.join(QLatin1Char(' '))));
  }
  const QByteArray out = p.readAll();
  if (AOutput)
    *AOutput = out;
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return Fail(QStringLiteral("%1 %2 failed: %3")
                    .arg(AProgram, AArgs.join(QLatin1Char(' ')), QString::fromLocal8Bit(out).trimmed()));
  return true;
}

bool TTestNet::AddNamespace(const QString& AName) {
  if (!Ok())
    return false;
  const QString ns = Ns(AName);
  if (FNamespaces.contains(ns))
    return true;
  int exitCode = 0;
  const QString out = RunIp({QStringLiteral("netns"), QStringLiteral("add"), ns}, &exitCode, nullptr);
  if (exitCode != 0) {
    if (FNamespaces.isEmpty()) {
      FbUnavailable = true;
      FError = QStringLiteral("cannot create network namespaces: %1").arg(out.isEmpty() ? QStringLiteral("ip netns add failed") : out);
      return false;
    }
    return Fail(QStringLiteral("ip netns add %1 failed: %2").arg(ns, out));
  }
  FNamespaces.append(ns);
  return Ip(ns, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")});
}

bool TTestNet::Ip(const QString& ANs, const QStringList& AArgs) {
  if (!Ok())
    return false;
  if (!FNamespaces.contains(ANs))
    return Fail(QStringLiteral("%1 is not a namespace of this test network").arg(ANs));
  return Command(QStringLiteral("ip"), QStringList{QStringLiteral("-n"), ANs} + AArgs);
}

bool TTestNet::AddVeth(const QString& ANsA, const QString& AIfA, const QString& ANsB, const QString& AIfB) {
  // Made inside ANsA with its peer created directly in ANsB: neither end ever exists in the
  // host's namespace.
  if (!FNamespaces.contains(ANsB))
    return Fail(QStringLiteral("%1 is not a namespace of this test network").arg(ANsB));
  return Ip(ANsA, {QStringLiteral("link"), QStringLiteral("add"), AIfA, QStringLiteral("type"), QStringLiteral("veth"),
                   QStringLiteral("peer"), QStringLiteral("name"), AIfB, QStringLiteral("netns"), ANsB}) &&
         Ip(ANsA, {QStringLiteral("link"), QStringLiteral("set"), AIfA, QStringLiteral("up")}) &&
         Ip(ANsB, {QStringLiteral("link"), QStringLiteral("set"), AIfB, QStringLiteral("up")});
}

bool TTestNet::AddBridge(const QString& ANs, const QString& ABridge) {
  return Ip(ANs, {QStringLiteral("link"), QStringLiteral("add"), ABridge, QStringLiteral("type"), QStringLiteral("bridge")}) &&
         Ip(ANs, {QStringLiteral("link"), QStringLiteral("set"), ABridge, QStringLiteral("up")});
}

bool TTestNet::AddAddress(const QString& ANs, const QString& AIf, const QString& ACidr) {
  return Ip(ANs, {QStringLiteral("addr"), QStringLiteral("add"), ACidr, QStringLiteral("dev"), AIf});
}

bool TTestNet::BuildStandard(int AiSubnets) {
  if (AiSubnets < 1 || AiSubnets > 2)
    return Fail(QStringLiteral("the standard topology has 1 or 2 subnets"));
  if (!AddNamespace(QStringLiteral("sw")))
    return false;
  for (int k = 1; k <= AiSubnets; ++k) {
    if (!AddBridge(Ns(QStringLiteral("sw")), QStringLiteral("br%1").arg(k)))
      return false;
  }
  FiSubnets = AiSubnets;
  for (int k = 1; k <= AiSubnets; ++k) {
    if (AddHost(QStringLiteral("wb"), k, 1).isEmpty() || AddHost(QStringLiteral("mod"), k, 2).isEmpty())
      return false;
  }
  return Ok();
}

QString TTestNet::AddHost(const QString& AName, int AiSubnet, int AiHost) {
  if (AiSubnet < 1 || AiSubnet > FiSubnets) {
    Fail(QStringLiteral("subnet %1 does not exist (BuildStandard first)").arg(AiSubnet));
    return QString();
  }
  if (AiHost < 1 || AiHost > 254) {
    Fail(QStringLiteral("host number %1 is outside 1..254").arg(AiHost));
    return QString();
  }
  const QString ns = Ns(AName);
  const QString sw = Ns(QStringLiteral("sw"));
  const QString port = QStringLiteral("p%1").arg(++FiPorts);
  const QString iface = QStringLiteral("net%1").arg(AiSubnet);
  const bool ok = AddNamespace(AName) && AddVeth(sw, port, ns, iface) &&
                  Ip(sw, {QStringLiteral("link"), QStringLiteral("set"), port, QStringLiteral("master"),
                          QStringLiteral("br%1").arg(AiSubnet)}) &&
                  AddAddress(ns, iface, QStringLiteral("198.18.%1.%2/24").arg(AiSubnet).arg(AiHost));
  return ok ? ns : QString();
}

bool TTestNet::AddRouter() {
  if (FiSubnets < 1)
    return Fail(QStringLiteral("AddRouter needs the standard topology (BuildStandard first)"));
  const QString rt = AddHost(QStringLiteral("rt"), 1, 254);
  if (rt.isEmpty() || !AddNamespace(QStringLiteral("far")))
    return false;
  const QString far = Ns(QStringLiteral("far"));
  const QString wb = Ns(QStringLiteral("wb"));
  return AddVeth(rt, QStringLiteral("far0"), far, QStringLiteral("net")) &&
         AddAddress(rt, QStringLiteral("far0"), QStringLiteral("%1/24").arg(cFarRouterIp)) &&
         AddAddress(far, QStringLiteral("net"), QStringLiteral("%1/24").arg(cFarIp)) &&
         SetSysctl(rt, QStringLiteral("net.ipv4.ip_forward"), QStringLiteral("1")) &&
         Ip(rt, {QStringLiteral("route"), QStringLiteral("add"), QString::fromLatin1(cFarNet), QStringLiteral("via"),
                 QString::fromLatin1(cFarIp)}) &&
         Ip(wb, {QStringLiteral("route"), QStringLiteral("add"), QString::fromLatin1(cFarNet), QStringLiteral("via"),
                 QString::fromLatin1(cRouterIp1)}) &&
         Ip(far, {QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"), QStringLiteral("via"),
                  QString::fromLatin1(cFarRouterIp)});
}

bool TTestNet::AddAddresses(const QString& ANs, const QString& AIf, const QString& AsFirst, int AiCount) {
  if (!Ok())
    return false;
  if (!FNamespaces.contains(ANs))
    return Fail(QStringLiteral("%1 is not a namespace of this test network").arg(ANs));
  const QHostAddress first(AsFirst);
  if (first.protocol() != QAbstractSocket::IPv4Protocol || AiCount < 0)
    return Fail(QStringLiteral("AddAddresses needs an IPv4 address and a count"));
  QTemporaryFile batch;
  if (!batch.open())
    return Fail(QStringLiteral("cannot write the address batch: %1").arg(batch.errorString()));
  quint32 a = first.toIPv4Address();
  for (int i = 0; i < AiCount; ++a) {
    if ((a & 0xFF) == 0 || (a & 0xFF) == 0xFF)
      continue;
    batch.write(QStringLiteral("addr add %1/32 dev %2\n").arg(QHostAddress(a).toString(), AIf).toLatin1());
    ++i;
  }
  batch.flush();
  return Command(QStringLiteral("ip"), {QStringLiteral("-n"), ANs, QStringLiteral("-batch"), batch.fileName()});
}

bool TTestNet::AddMacvlan(const QString& ANs, const QString& AParent, const QString& AName, const QString& AsMac) {
  QString mac = AsMac;
  if (mac.size() == 12 && !mac.contains(QLatin1Char(':'))) {
    for (int i = 10; i > 0; i -= 2)
      mac.insert(i, QLatin1Char(':'));
  }
  return Ip(ANs, {QStringLiteral("link"), QStringLiteral("add"), AName, QStringLiteral("link"), AParent,
                  QStringLiteral("address"), mac, QStringLiteral("type"), QStringLiteral("macvlan"),
                  QStringLiteral("mode"), QStringLiteral("bridge")}) &&
         Ip(ANs, {QStringLiteral("link"), QStringLiteral("set"), AName, QStringLiteral("up")});
}

bool TTestNet::SetSysctl(const QString& ANs, const QString& AKey, const QString& AValue) {
  if (!Ok())
    return false;
  if (!FNamespaces.contains(ANs))
    return Fail(QStringLiteral("%1 is not a namespace of this test network").arg(ANs));
  return Command(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), ANs, QStringLiteral("sysctl"),
                                        QStringLiteral("-w"), QStringLiteral("%1=%2").arg(AKey, AValue)});
}

bool TTestNet::AddIptablesRule(const QString& ANs, const QStringList& AArgs) {
  if (!Ok())
    return false;
  if (!FNamespaces.contains(ANs))
    return Fail(QStringLiteral("%1 is not a namespace of this test network").arg(ANs));
  return Command(QStringLiteral("ip"), QStringList{QStringLiteral("netns"), QStringLiteral("exec"), ANs,
                                                   QStringLiteral("iptables")} + AArgs);
}

bool TTestNet::AddRandomUdpLoss(const QString& ANs, double AProbability) {
  return AddIptablesRule(ANs, {QStringLiteral("-A"), QStringLiteral("INPUT"), QStringLiteral("-p"), QStringLiteral("udp"),
                               QStringLiteral("-m"), QStringLiteral("statistic"), QStringLiteral("--mode"),
                               QStringLiteral("random"), QStringLiteral("--probability"),
                               QString::number(AProbability, 'f', 4), QStringLiteral("-j"), QStringLiteral("DROP")});
}

int TTestNet::Run(const QString& ANs, const QString& AProgram, const QStringList& AArgs, QByteArray* AOutput,
                  int AiTimeoutMs) {
  if (!FNamespaces.contains(ANs))
    return -1;
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("ip"), QStringList{QStringLiteral("netns"), QStringLiteral("exec"), ANs, AProgram} + AArgs);
  if (!p.waitForStarted(10000))
    return -1;
  const bool finished = p.waitForFinished(AiTimeoutMs);
  if (!finished) {
    p.kill();
    p.waitForFinished(5000);
  }
  if (AOutput)
    *AOutput = p.readAll();
  if (!finished || p.exitStatus() != QProcess::NormalExit)
    return -1;
  return p.exitCode();
}

QProcess* TTestNet::Start(const QString& ANs, const QString& AProgram, const QStringList& AArgs) {
  if (!FNamespaces.contains(ANs))
    return nullptr;
  auto p = std::make_unique<QProcess>();
  p->start(QStringLiteral("ip"), QStringList{QStringLiteral("netns"), QStringLiteral("exec"), ANs, AProgram} + AArgs);
  if (!p->waitForStarted(10000))
    return nullptr;
  FProcesses.push_back(std::move(p));
  return FProcesses.back().get();
}

void TTestNet::TearDown() {
  for (auto& p : FProcesses) {
    if (p->state() != QProcess::NotRunning) {
      p->terminate();
      if (!p->waitForFinished(2000)) {
        p->kill();
        p->waitForFinished(2000);
      }
    }
  }
  FProcesses.clear();
  // Module namespaces first, the switch last: each deletion takes its veth ends with it.
  for (int i = FNamespaces.size() - 1; i >= 0; --i)
    DeleteNamespace(FNamespaces.at(i));
  FNamespaces.clear();
  FiSubnets = 0;
}

QStringList TTestNet::ExistingNamespaces(const QString& APrefix) {
  QStringList result;
  const QStringList names = QDir(QStringLiteral("/run/netns")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : names) {
    if (name.startsWith(APrefix))
      result.append(name);
  }
  return result;
}

int TTestNet::RemoveStaleNamespaces() {
  int removed = 0;
  for (const QString& name : ExistingNamespaces(cNsPrefix)) {
    // vireo-<pid>-<start>-...
    const QStringList parts = name.mid(cNsPrefix.size()).split(QLatin1Char('-'));
    if (parts.size() < 3)
      continue;
    bool ok = false;
    const qint64 pid = parts.at(0).toLongLong(&ok);
    if (!ok || pid <= 0)
      continue;
    const QString start = ProcessStartTime(pid);
    if (!start.isEmpty() && start == parts.at(1))
      continue;  // its run is still going
    DeleteNamespace(name);
    ++removed;
  }
  return removed;
}

TNetNsScope::TNetNsScope(const QString& ANsFullName) {
  FiHome = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  if (FiHome < 0) {
    FError = QStringLiteral("cannot open this thread's network namespace: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return;
  }
  const QByteArray path = QStringLiteral("/run/netns/%1").arg(ANsFullName).toLocal8Bit();
  const int target = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (target < 0) {
    FError = QStringLiteral("cannot open namespace %1: %2").arg(ANsFullName, QString::fromLocal8Bit(std::strerror(errno)));
    return;
  }
  if (::setns(target, CLONE_NEWNET) != 0)
    FError = QStringLiteral("cannot enter namespace %1: %2").arg(ANsFullName, QString::fromLocal8Bit(std::strerror(errno)));
  ::close(target);
}

TNetNsScope::~TNetNsScope() {
  if (FiHome < 0)
    return;
  if (FError.isEmpty() && ::setns(FiHome, CLONE_NEWNET) != 0) {
    // Staying inside a test namespace is harmless to the host, but the thread is lost to the test.
    qFatal("cannot return to the original network namespace: %s", std::strerror(errno));
  }
  ::close(FiHome);
}

TNetNsThread::TNetNsThread(const QString& ANsFullName) : FNs(ANsFullName) {}

TNetNsThread::~TNetNsThread() {
  quit();
  wait();
}

bool TNetNsThread::Begin() {
  start();
  FEntered.acquire();
  if (!FError.isEmpty()) {
    wait();
    return false;
  }
  return true;
}

void TNetNsThread::run() {
  {
    TNetNsScope scope(FNs);
    if (!scope.Ok()) {
      FError = scope.Error();
      FEntered.release();
      return;
    }
    QObject context;  // RunBlocking's calls are delivered to it, on this thread
    FContext = &context;
    FEntered.release();
    exec();
    FContext = nullptr;
  }
}

void TNetNsThread::RunBlocking(const std::function<void()>& AFn) {
  if (!isRunning() || !FContext)
    return;
  if (QThread::currentThread() == this) {
    AFn();
    return;
  }
  QMetaObject::invokeMethod(FContext, AFn, Qt::BlockingQueuedConnection);
}

#else  // no network namespaces here: every test that needs them skips

TTestNet::TTestNet() : FbUnavailable(true) {
  FError = QStringLiteral("cannot create network namespaces: not supported on this system");
}
TTestNet::~TTestNet() = default;
bool TTestNet::Fail(const QString&) { return false; }
bool TTestNet::Command(const QString&, const QStringList&, QByteArray*) { return false; }
bool TTestNet::AddNamespace(const QString&) { return false; }
bool TTestNet::Ip(const QString&, const QStringList&) { return false; }
bool TTestNet::AddVeth(const QString&, const QString&, const QString&, const QString&) { return false; }
bool TTestNet::AddBridge(const QString&, const QString&) { return false; }
bool TTestNet::AddAddress(const QString&, const QString&, const QString&) { return false; }
bool TTestNet::BuildStandard(int) { return false; }
QString TTestNet::AddHost(const QString&, int, int) { return QString(); }
bool TTestNet::AddIptablesRule(const QString&, const QStringList&) { return false; }
bool TTestNet::AddRouter() { return false; }
bool TTestNet::AddAddresses(const QString&, const QString&, const QString&, int) { return false; }
bool TTestNet::AddMacvlan(const QString&, const QString&, const QString&, const QString&) { return false; }
bool TTestNet::SetSysctl(const QString&, const QString&, const QString&) { return false; }
bool TTestNet::AddRandomUdpLoss(const QString&, double) { return false; }
int TTestNet::Run(const QString&, const QString&, const QStringList&, QByteArray*, int) { return -1; }
QProcess* TTestNet::Start(const QString&, const QString&, const QStringList&) { return nullptr; }
void TTestNet::TearDown() {}
int TTestNet::RemoveStaleNamespaces() { return 0; }
QStringList TTestNet::ExistingNamespaces(const QString&) { return QStringList(); }
TNetNsScope::TNetNsScope(const QString&) : FError(QStringLiteral("network namespaces are not supported on this system")) {}
TNetNsScope::~TNetNsScope() = default;
TNetNsThread::TNetNsThread(const QString& ANsFullName) : FNs(ANsFullName) {}
TNetNsThread::~TNetNsThread() = default;
bool TNetNsThread::Begin() {
  FError = QStringLiteral("network namespaces are not supported on this system");
  return false;
}
void TNetNsThread::RunBlocking(const std::function<void()>&) {}
void TNetNsThread::run() {}

#endif

bool BindInNs(QUdpSocket& ASocket, const QString& ANsFullName, const QHostAddress& AAddress, quint16 APort,
              QString* AError) {
  TNetNsScope scope(ANsFullName);
  if (!scope.Ok()) {
    *AError = scope.Error();
    return false;
  }
  if (!ASocket.bind(AAddress, APort)) {
    *AError = QStringLiteral("bind %1:%2 in %3: %4")
                  .arg(AAddress.toString())
                  .arg(APort)
                  .arg(ANsFullName, ASocket.errorString());
    return false;
  }
  return true;
}

bool TTestNet::NamespacesRequired() {
  return qgetenv("CI") == "true";
}
