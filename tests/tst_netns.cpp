// The test-network harness: namespaces, subnets with broadcast, programs and packet filter rules
// inside, and removal of everything afterwards, also when a test fails or crashes.

#include "TestNet.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

#include <signal.h>

namespace {

constexpr quint16 cPort = 48899;

bool HasAddress(const QString& AIp) {
  for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
    if (a.toString() == AIp)
      return true;
  }
  return false;
}

// A UDP socket made inside a namespace, bound there.
std::unique_ptr<QUdpSocket> BoundSocket(const QString& ANs, const QString& AIp, quint16 APort) {
  TNetNsScope scope(ANs);
  if (!scope.Ok())
    return nullptr;
  auto socket = std::make_unique<QUdpSocket>();
  if (!socket->bind(QHostAddress(AIp), APort))
    return nullptr;
  return socket;
}

// ACi: the child's CI variable (a null text: unset).
QByteArray RunChild(const QByteArray& AMode, const QStringList& AArgs = {}, const QStringList& APrefix = {},
                    int* AExit = nullptr, const QString& ACi = QString()) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VIREO_NETNS_CHILD"), QString::fromLatin1(AMode));
  env.remove(QStringLiteral("CI"));
  if (!ACi.isNull())
    env.insert(QStringLiteral("CI"), ACi);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  const QStringList command = APrefix + QStringList{QCoreApplication::applicationFilePath()} + AArgs;
  child.start(command.first(), command.mid(1));
  child.waitForFinished(60000);
  if (AExit)
    *AExit = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
  return child.readAll();
}

QString PrefixIn(const QByteArray& AOutput) {
  const int at = AOutput.indexOf("PREFIX=");
  if (at < 0)
    return QString();
  const int end = AOutput.indexOf('\n', at);
  return QString::fromLatin1(AOutput.mid(at + 7, end - at - 7)).trimmed();
}

}  // namespace

// What the child process runs (see main): a test that fails after building a network, or one
// that only asks for a network (run without root).
class TstNetnsChild : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void failsWithNetwork() {
    TTestNet net;
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY(net.BuildStandard());
    std::printf("PREFIX=%s\n", qPrintable(net.Prefix()));
    std::fflush(stdout);
    QVERIFY2(false, "failing on purpose");
  }

  void needsNetwork() {
    TTestNet net;
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY(net.BuildStandard());
  }
};

class TstNetns : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void standardTopology() {
    TTestNet net;
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY2(net.BuildStandard(), qPrintable(net.Error()));
    QCOMPARE(TTestNet::ExistingNamespaces(net.Prefix()).size(), 3);
    QVERIFY(!HasAddress(TTestNet::cWbIp1));
    {
      VIREO_ENTER_NS(scope, net.Ns("wb"));
      QVERIFY(HasAddress(TTestNet::cWbIp1));
      QVERIFY(HasAddress(TTestNet::cWbIp2));
      QVERIFY(!HasAddress(TTestNet::cModIp1));
      const QNetworkInterface lo = QNetworkInterface::interfaceFromName(QStringLiteral("lo"));
      QVERIFY(lo.flags().testFlag(QNetworkInterface::IsUp));
    }
    QVERIFY(!HasAddress(TTestNet::cWbIp1));  // back home
    const QString prefix = net.Prefix();
    net.TearDown();
    QVERIFY(TTestNet::ExistingNamespaces(prefix).isEmpty());
  }

  // A broadcast from the workbench's address on one subnet reaches every namespace on that
  // subnet and no other.
  void broadcastReachesSubnet_data() {
    QTest::addColumn<int>("subnet");
    QTest::newRow("198.18.1.0/24") << 1;
    QTest::newRow("198.18.2.0/24") << 2;
  }

  void broadcastReachesSubnet() {
    QFETCH(int, subnet);
    TTestNet net;
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY2(net.BuildStandard(), qPrintable(net.Error()));
    QVERIFY2(!net.AddHost(QStringLiteral("m3"), 1, 3).isEmpty(), qPrintable(net.Error()));
    auto module = BoundSocket(net.Ns("mod"), QStringLiteral("0.0.0.0"), cPort);
    auto third = BoundSocket(net.Ns("m3"), QStringLiteral("0.0.0.0"), cPort);
    const QString from = QStringLiteral("198.18.%1.1").arg(subnet);
    auto workbench = BoundSocket(net.Ns("wb"), from, 0);
    QVERIFY(module && third && workbench);

    QCOMPARE(workbench->writeDatagram("search", QHostAddress::Broadcast, cPort), qint64(6));
    QTRY_VERIFY_WITH_TIMEOUT(module->hasPendingDatagrams(), 10000);
    const QNetworkDatagram got = module->receiveDatagram();
    QCOMPARE(got.data(), QByteArray("search"));
    QCOMPARE(got.senderAddress().toString(), from);
    if (subnet == 1) {
      QTRY_VERIFY_WITH_TIMEOUT(third->hasPendingDatagrams(), 10000);
    } else {
      QTest::qWait(300);
      QVERIFY(!third->hasPendingDatagrams());
    }
  }

  void programsAndRules() {
    TTestNet net;
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY2(net.BuildStandard(1), qPrintable(net.Error()));
    QByteArray out;
    QCOMPARE(net.Run(net.Ns("mod"), QStringLiteral("ip"), {QStringLiteral("-4"), QStringLiteral("-o"), QStringLiteral("addr")},
                     &out),
             0);
    QVERIFY2(out.contains("198.18.1.2/24") && !out.contains("198.18.2."), out.constData());

    QProcess* sleeper = net.Start(net.Ns("mod"), QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(sleeper);
    QCOMPARE(sleeper->state(), QProcess::Running);

    // A datagram passes; with a drop-everything rule it does not.
    auto module = BoundSocket(net.Ns("mod"), TTestNet::cModIp1, cPort);
    auto workbench = BoundSocket(net.Ns("wb"), TTestNet::cWbIp1, 0);
    QVERIFY(module && workbench);
    workbench->writeDatagram("a", QHostAddress(TTestNet::cModIp1), cPort);
    QTRY_VERIFY_WITH_TIMEOUT(module->hasPendingDatagrams(), 10000);
    module->receiveDatagram();
    QVERIFY2(net.AddRandomUdpLoss(net.Ns("mod"), 1.0), qPrintable(net.Error()));
    workbench->writeDatagram("b", QHostAddress(TTestNet::cModIp1), cPort);
    QTest::qWait(300);
    QVERIFY(!module->hasPendingDatagrams());

    const qint64 pid = sleeper->processId();
    net.TearDown();
    QVERIFY(::kill(static_cast<pid_t>(pid), 0) != 0);  // stopped with its namespace
  }

  // Objects made on a namespace thread open their sockets there whenever they do it.
  void namespaceThread() {
    TTestNet net;
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY2(net.BuildStandard(1), qPrintable(net.Error()));
    TNetNsThread modules(net.Ns("mod"));
    QVERIFY2(modules.Begin(), qPrintable(modules.Error()));
    std::unique_ptr<QUdpSocket> echo;
    bool bound = false;
    modules.RunBlocking([&] {
      echo = std::make_unique<QUdpSocket>();
      bound = echo->bind(QHostAddress(TTestNet::cModIp1), cPort);
      QObject::connect(echo.get(), &QUdpSocket::readyRead, echo.get(), [s = echo.get()] {
        while (s->hasPendingDatagrams()) {
          const QNetworkDatagram d = s->receiveDatagram();
          s->writeDatagram(d.makeReply(d.data().toUpper()));
        }
      });
    });
    QVERIFY(bound);
    auto workbench = BoundSocket(net.Ns("wb"), TTestNet::cWbIp1, 0);
    QVERIFY(workbench);
    workbench->writeDatagram("ping", QHostAddress(TTestNet::cModIp1), cPort);
    QTRY_VERIFY_WITH_TIMEOUT(workbench->hasPendingDatagrams(), 10000);
    QCOMPARE(workbench->receiveDatagram().data(), QByteArray("PING"));
    modules.RunBlocking([&] { echo.reset(); });

    TNetNsThread nowhere(net.Prefix() + QStringLiteral("missing"));
    QVERIFY(!nowhere.Begin());
    QVERIFY(nowhere.Error().contains(QStringLiteral("cannot open namespace")));
  }

  // The script builds the same network for a command, passes its status on and removes the
  // network afterwards; "cleanup" removes networks whose owner has ended.
  void script() {
    TTestNet probe;
    VIREO_REQUIRE_TESTNET(probe);
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
      QSKIP("socat not found (scripts/setup.sh installs it)");
    const QString script = QStringLiteral(VIREO_SOURCE_DIR "/scripts/netns.sh");
    const QString inner = QStringLiteral(
        "set -e\n"
        "echo PREFIX=$VIREO_NS_PREFIX\n"
        "ip netns exec \"$VIREO_NS_MOD\" timeout 20 socat -u UDP-RECVFROM:48899 STDOUT > \"$OUT\" &\n"
        "for i in $(seq 50); do ip netns exec \"$VIREO_NS_MOD\" ss -uln | grep -q 48899 && break; sleep 0.1; done\n"
        "echo search | ip netns exec \"$VIREO_NS_WB\" socat -u STDIN "
        "UDP-DATAGRAM:255.255.255.255:48899,broadcast,bind=198.18.2.1\n"
        "wait\n"
        "exit 3\n");
    QTemporaryFile received;
    QVERIFY(received.open());
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OUT"), received.fileName());
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(script, {QStringLiteral("with"), QStringLiteral("--"), QStringLiteral("bash"), QStringLiteral("-c"), inner});
    QVERIFY(run.waitForFinished(60000));
    const QByteArray out = run.readAll();
    QCOMPARE(run.exitCode(), 3);
    const QString prefix = PrefixIn(out);
    QVERIFY2(prefix.startsWith(QStringLiteral("vireo-")), out.constData());
    QVERIFY(TTestNet::ExistingNamespaces(prefix).isEmpty());
    QCOMPARE(received.readAll(), QByteArray("search\n"));

    // A network left behind by an owner that has ended.
    QProcess owner;
    owner.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(owner.waitForStarted());
    QProcess up;
    up.start(script, {QStringLiteral("up"), QStringLiteral("--owner"), QString::number(owner.processId()),
                      QStringLiteral("--subnets"), QStringLiteral("1")});
    QVERIFY(up.waitForFinished(60000));
    QCOMPARE(up.exitCode(), 0);
    const QByteArray vars = up.readAllStandardOutput();
    const int at = vars.indexOf("VIREO_NS_PREFIX=");
    QVERIFY2(at >= 0, vars.constData());
    const QString leftPrefix = QString::fromLatin1(vars.mid(at + 16, vars.indexOf('\n', at) - at - 16));
    QCOMPARE(TTestNet::ExistingNamespaces(leftPrefix).size(), 3);
    QCOMPARE(QProcess::execute(script, {QStringLiteral("cleanup")}), 0);
    QCOMPARE(TTestNet::ExistingNamespaces(leftPrefix).size(), 3);  // its owner still runs
    owner.kill();
    owner.waitForFinished();
    QCOMPARE(QProcess::execute(script, {QStringLiteral("cleanup")}), 0);
    QVERIFY(TTestNet::ExistingNamespaces(leftPrefix).isEmpty());
  }

  void misuseIsReported() {
    TTestNet net;
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY(net.AddHost(QStringLiteral("x"), 1, 5).isEmpty());  // no subnets yet
    QVERIFY(net.Error().contains(QStringLiteral("subnet 1 does not exist")));
    QVERIFY(!net.Ip(QStringLiteral("vireo-not-ours"), {QStringLiteral("link")}));
    TNetNsScope scope(net.Prefix() + QStringLiteral("missing"));
    QVERIFY(!scope.Ok());
    QVERIFY(scope.Error().contains(QStringLiteral("cannot open namespace")));
  }

  // A failing test still removes its namespaces; a crashed one leaves them to the next run's
  // clean-up of stale namespaces.
  void cleanupAfterFailureAndCrash() {
    if (geteuid() != 0)
      VIREO_NO_TESTNET("cannot create network namespaces: not running as root");
    int exitCode = 0;
    const QByteArray failed = RunChild("test", {QStringLiteral("failsWithNetwork")}, {}, &exitCode);
    const QString failedPrefix = PrefixIn(failed);
    QVERIFY2(!failedPrefix.isEmpty(), failed.constData());
    QVERIFY2(failed.contains("failing on purpose") && exitCode != 0, failed.constData());
    QVERIFY(TTestNet::ExistingNamespaces(failedPrefix).isEmpty());

    const QByteArray crashed = RunChild("abort", {}, {}, &exitCode);
    const QString crashedPrefix = PrefixIn(crashed);
    QVERIFY2(!crashedPrefix.isEmpty(), crashed.constData());
    QCOMPARE(exitCode, -1);
    QCOMPARE(TTestNet::ExistingNamespaces(crashedPrefix).size(), 3);
    QVERIFY(TTestNet::RemoveStaleNamespaces() >= 1);
    QVERIFY(TTestNet::ExistingNamespaces(crashedPrefix).isEmpty());
  }

  // Without root a test that needs namespaces skips, except under CI, where it fails.
  void withoutRootTestsSkipOrFailUnderCi_data() {
    QTest::addColumn<QString>("ci");
    QTest::addColumn<bool>("fails");
    QTest::newRow("no CI") << QString() << false;
    QTest::newRow("CI=false") << QStringLiteral("false") << false;
    QTest::newRow("CI=true") << QStringLiteral("true") << true;
  }

  void withoutRootTestsSkipOrFailUnderCi() {
    QFETCH(QString, ci);
    QFETCH(bool, fails);
    if (geteuid() != 0)
      QSKIP("already running without root: the other tests show the skip");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
      QSKIP("setpriv not found");
    int exitCode = 0;
    const QByteArray out = RunChild("test", {QStringLiteral("needsNetwork")},
                                    {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                     QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")},
                                    &exitCode, ci);
    if (out.contains("setpriv: failed to execute"))
      QSKIP("the test program cannot be run by an unprivileged user from where it was built");
    QVERIFY2(out.contains("cannot create network namespaces: not running as root"), out.constData());
    if (fails) {
      QVERIFY2(out.contains("FAIL!") && out.contains("CI=true needs network namespaces"), out.constData());
      QVERIFY(exitCode != 0);
    } else {
      QVERIFY2(out.contains("SKIP"), out.constData());
      QCOMPARE(exitCode, 0);
    }
  }
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QByteArray mode = qgetenv("VIREO_NETNS_CHILD");
  if (mode == "test") {
    TstNetnsChild child;
    return QTest::qExec(&child, argc, argv);
  }
  if (mode == "abort") {
    auto* net = new TTestNet;  // never freed: the process dies with its namespaces in place
    if (!net->BuildStandard())
      return 2;
    std::printf("PREFIX=%s\n", qPrintable(net->Prefix()));
    std::fflush(stdout);
    std::abort();
  }
  TstNetns tests;
  return QTest::qExec(&tests, argc, argv);
}

#include "tst_netns.moc"
