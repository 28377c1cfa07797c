#pragma once
// Test networks made of Linux network namespaces, for tests that search, broadcast or talk to
// simulated modules. Nothing here ever touches the host's own network namespace: every namespace,
// veth pair and bridge is created inside namespaces that this fixture made, and both ends of each
// veth pair stay in them.
//
// Names: every namespace is called "vireo-<pid>-<start>-<n>-<name>" (pid and start time of the
// owning process, a per-process counter). The destructor removes them all, after stopping the
// programs started in them. Namespaces of runs whose process is gone (a crashed test) are removed
// by the first fixture of any later run (RemoveStaleNamespaces); scripts/netns.sh uses the same
// scheme and cleans up the same way.
//
// Standard topology (BuildStandard):
//
//     wb  (workbench)  net1 198.18.1.1/24 --+                    +-- net1 198.18.1.2/24  mod
//                      net2 198.18.2.1/24 --|-- sw: br1, br2 ----|-- net2 198.18.2.2/24  (module side)
//                                              (bridges)         +-- AddHost(): more namespaces
//
// Each subnet k is one bridge brk in the switch namespace "sw", so broadcasts reach every
// namespace on it. "mod" is reachable through both of the workbench's interfaces. More module
// namespaces: AddHost("m3", 1, 3) gives namespace m3 with net1 = 198.18.1.3/24; more addresses on
// one interface: AddAddress(Ns("mod"), "net1", "198.18.1.10/24"). Loopback is up everywhere. There
// are no routes besides the subnets' own (add some with Ip() when a test needs them).
//
// Router topology (AddRouter, after BuildStandard): a second network that only a unicast
// reaches, behind a router namespace "rt" on subnet 1:
//
//     wb net1 198.18.1.1 --- sw br1 --- rt net1 198.18.1.254
//                                       rt far0 198.19.0.1/24 ----- net 198.19.0.2/24  far
//
// rt forwards (ip_forward=1) but, like most routers, does not forward directed broadcasts
// (bc_forwarding stays 0: 198.19.0.255 stops there), and a limited broadcast never crosses a
// router: a broadcast search from wb does not reach "far". wb has a route to 198.19.0.0/16
// through rt, rt one through far (198.19.0.2), far a default route back; far holds the module
// addresses itself, so that rt keeps one neighbour entry however many addresses are searched
// (the kernel's neighbour table bounds are the host's, not a namespace's). More module
// addresses behind the router: AddAddresses(Ns("far"), "net", "198.19.16.1", 1000) (one
// "ip -batch").
//
// Modules that share one address but each have a MAC of their own (a fleet fresh from the
// factory): AddMacvlan() gives a namespace one interface per module on top of its veth, with the
// module's MAC; vireo-sim --devices binds each module to its interface (see sim_udp.h).
//
// Running code inside a namespace:
//  - other programs: Start() (kept running, stopped at teardown) or Run() (waits), both through
//    "ip netns exec";
//  - the test's own code: TNetNsScope moves the CALLING THREAD into a namespace and back when it
//    goes out of scope (setns). Qt sockets created on that thread while the scope is alive belong
//    to that namespace for their whole life, even after the scope ends, so one thread can hold
//    sockets of several namespaces and serve them all from its event loop. Threads started while
//    the scope is alive (std::thread, QThread) start in the namespace too; threads that existed
//    before (QThreadPool's pooled threads!) do not. Host queries (QNetworkInterface, /proc/net)
//    made on the thread see the namespace. Programs started with QProcess from inside the scope
//    run in the namespace as well.
//  - code that opens sockets later, on its own (an in-process simulator, a server that binds on
//    demand): TNetNsThread is a thread with its own event loop that lives in a namespace for good.
//    Create, use and destroy its objects on it with RunBlocking().
//
// Without root, or when "ip netns" fails, Unavailable() is true and Error() reads
// "cannot create network namespaces: <reason>": use VIREO_REQUIRE_TESTNET to skip the test.
// Under CI (CI=true in the environment) such a test fails instead, so that a green run means
// that the end-to-end tests ran.

#include <QHostAddress>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QUdpSocket;

class TTestNet {
 public:
  static constexpr const char* cWbIp1 = "198.18.1.1";
  static constexpr const char* cWbIp2 = "198.18.2.1";
  static constexpr const char* cModIp1 = "198.18.1.2";
  static constexpr const char* cModIp2 = "198.18.2.2";
  // Router topology (AddRouter).
  static constexpr const char* cRouterIp1 = "198.18.1.254";
  static constexpr const char* cFarRouterIp = "198.19.0.1";
  static constexpr const char* cFarIp = "198.19.0.2";
  static constexpr const char* cFarNet = "198.19.0.0/16";         // routed to far
  static constexpr const char* cFarBroadcast = "198.19.0.255";    // rt's directed broadcast on far0

  TTestNet();
  ~TTestNet();

  // True under CI (CI=true): a test that cannot make its namespaces fails instead of skipping.
  static bool NamespacesRequired();
  TTestNet(const TTestNet&) = delete;
  TTestNet& operator=(const TTestNet&) = delete;

  // False after any failure; Error() tells which.
  bool Ok() const { return FError.isEmpty(); }
  // True when namespaces cannot be made at all on this machine or as this user.
  bool Unavailable() const { return FbUnavailable; }
  const QString& Error() const { return FError; }
  const QString& Prefix() const { return FPrefix; }

  // Builds the standard topology with 1 or 2 subnets. False (see Error) on failure.
  bool BuildStandard(int AiSubnets = 2);

  // Full name of a namespace made by this fixture ("wb" -> "vireo-...-wb").
  QString Ns(const QString& AName) const { return FPrefix + AName; }
  // Namespaces made so far, full names, in creation order.
  const QStringList& Namespaces() const { return FNamespaces; }

  // Building blocks. Names are short names; interface names at most 15 characters.
  bool AddNamespace(const QString& AName);
  bool AddVeth(const QString& ANsA, const QString& AIfA, const QString& ANsB, const QString& AIfB);
  bool AddBridge(const QString& ANs, const QString& ABridge);
  // Address in CIDR form ("198.18.1.10/24"). ANs is a full name (use Ns()).
  bool AddAddress(const QString& ANs, const QString& AIf, const QString& ACidr);
  // Namespace AName (made if needed) joins subnet AiSubnet (1 or 2) of the standard topology with
  // interface "net<subnet>" and address 198.18.<subnet>.<AiHost>/24. Returns the full name.
  QString AddHost(const QString& AName, int AiSubnet, int AiHost);

  // The router and the network behind it (see above), after BuildStandard.
  bool AddRouter();
  // AiCount host addresses (/32) from AsFirst on, on one interface, in one "ip -batch" run;
  // addresses ending in .0 or .255 are skipped (as vireo-sim does with --modules).
  bool AddAddresses(const QString& ANs, const QString& AIf, const QString& AsFirst, int AiCount);
  // A macvlan interface AName (bridge mode) on AParent with the MAC AsMac ("02:fa:00:00:00:01"
  // or 12 hex digits), up.
  bool AddMacvlan(const QString& ANs, const QString& AParent, const QString& AName, const QString& AsMac);
  // "sysctl -w KEY=VALUE" inside the namespace.
  bool SetSysctl(const QString& ANs, const QString& AKey, const QString& AValue);

  // "ip -n NS ARGS..." (ANs full name); false with Error set on failure.
  bool Ip(const QString& ANs, const QStringList& AArgs);
  // Appends a packet filter rule inside the namespace: "iptables ARGS...".
  bool AddIptablesRule(const QString& ANs, const QStringList& AArgs);
  // Drops each incoming UDP datagram of the namespace with probability AProbability (0..1).
  bool AddRandomUdpLoss(const QString& ANs, double AProbability);

  // Runs a program inside the namespace and waits for it (at most AiTimeoutMs). Returns its exit
  // code (-1 when it could not start, crashed or timed out); its output goes to AOutput if given.
  int Run(const QString& ANs, const QString& AProgram, const QStringList& AArgs, QByteArray* AOutput = nullptr,
          int AiTimeoutMs = 30000);
  // Starts a program inside the namespace and leaves it running; the fixture stops it (SIGTERM,
  // then SIGKILL) before it removes the namespaces. Null when it could not start.
  QProcess* Start(const QString& ANs, const QString& AProgram, const QStringList& AArgs);

  // Removes every namespace of this fixture now (the destructor does it too).
  void TearDown();

  // Removes namespaces of earlier runs whose owning process has ended. Returns their number.
  static int RemoveStaleNamespaces();
  // Namespaces that currently exist on the machine whose names start with APrefix.
  static QStringList ExistingNamespaces(const QString& APrefix);

 private:
  bool Command(const QString& AProgram, const QStringList& AArgs, QByteArray* AOutput = nullptr);
  bool Fail(const QString& AWhat);

  QString FPrefix;
  QString FError;
  bool FbUnavailable = false;
  int FiSubnets = 0;
  int FiPorts = 0;
  QStringList FNamespaces;
  std::vector<std::unique_ptr<QProcess>> FProcesses;
};

// Moves the calling thread into a namespace for the lifetime of the object (see above).
class TNetNsScope {
 public:
  explicit TNetNsScope(const QString& ANsFullName);
  ~TNetNsScope();
  TNetNsScope(const TNetNsScope&) = delete;
  TNetNsScope& operator=(const TNetNsScope&) = delete;

  bool Ok() const { return FError.isEmpty(); }
  const QString& Error() const { return FError; }

 private:
  int FiHome = -1;
  QString FError;
};

// A thread with an event loop inside a namespace.
//
//   TNetNsThread modules(net.Ns("mod"));
//   QVERIFY2(modules.Begin(), qPrintable(modules.Error()));
//   std::unique_ptr<TSimulator> sim;
//   modules.RunBlocking([&] { sim = std::make_unique<TSimulator>(...); sim->Start(); });
//   ... the test talks to it from its own thread ...
//   modules.RunBlocking([&] { sim.reset(); });   // objects die on the thread they live on
//
// The destructor stops the event loop and waits for the thread.
class TNetNsThread : public QThread {
 public:
  explicit TNetNsThread(const QString& ANsFullName);
  ~TNetNsThread() override;

  // Starts the thread and waits until it is inside the namespace. False (see Error) otherwise.
  bool Begin();
  const QString& Error() const { return FError; }
  // Runs AFn on the thread and waits for it to return.
  void RunBlocking(const std::function<void()>& AFn);

 protected:
  void run() override;

 private:
  QString FNs;
  QString FError;
  QSemaphore FEntered;
  QObject* FContext = nullptr;
};

// Binds ASocket to AAddress:APort from inside the namespace ANsFullName, so the socket belongs to
// that namespace for its whole life. False with AError set when entering or binding fails.
bool BindInNs(QUdpSocket& ASocket, const QString& ANsFullName, const QHostAddress& AAddress, quint16 APort,
              QString* AError);

// In a QtTest function (or initTestCase): namespaces cannot be made for the reason AsWhy. Skips
// the test, or fails it under CI.
#define VIREO_NO_TESTNET(AsWhy)                                                              \
  do {                                                                                       \
    if (TTestNet::NamespacesRequired())                                                      \
      QFAIL(qPrintable(QStringLiteral("CI=true needs network namespaces: ") + QString(AsWhy))); \
    QSKIP(qPrintable(QString(AsWhy)));                                                       \
  } while (false)

// In a QtTest function: skip (fail under CI) when namespaces cannot be made, fail when building
// the net failed.
#define VIREO_REQUIRE_TESTNET(net)                  \
  do {                                              \
    if ((net).Unavailable())                        \
      VIREO_NO_TESTNET((net).Error());              \
    if (!(net).Ok())                                \
      QFAIL(qPrintable((net).Error()));             \
  } while (false)

// In a QtTest function: enter a namespace for the rest of the block, or fail.
#define VIREO_ENTER_NS(scopeVar, nsFullName)        \
  TNetNsScope scopeVar(nsFullName);                 \
  if (!scopeVar.Ok())                               \
  QFAIL(qPrintable(scopeVar.Error()))
