// Host utilities: the pumping delay, UDP port owners and program paths, file lists, and (inside
// test namespaces only) the local address list and ICMP echo.

#include "TestNet.h"
#include "support/IpHlpApi2.h"
#include "support/uHostUtils.h"
#include "support/uPingHost.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// A UDP port that nobody holds right now (bound and released again).
quint16 FreeUdpPort() {
  QUdpSocket probe;
  probe.bind(QHostAddress::AnyIPv4, 0);
  return probe.localPort();
}

bool WriteFile(const QString& APath) {
  QFile f(APath);
  return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

QByteArray RunSelf(const QStringList& APrefix, const QString& AIp) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VIREO_HOSTUTILS_PING"), AIp);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  const QStringList command = APrefix + QStringList{QCoreApplication::applicationFilePath()};
  child.start(command.first(), command.mid(1));
  child.waitForFinished(30000);
  return child.readAll();
}

}  // namespace

class TstHostUtils : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void delayPumping_data() {
    QTest::addColumn<int>("ms");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -20;
    QTest::newRow("30 ms") << 30;
    QTest::newRow("120 ms") << 120;
  }

  // Positive delays last at least their time and handle posted calls and timers meanwhile;
  // zero or negative ones return at once and handle nothing.
  void delayPumping() {
    QFETCH(int, ms);
    bool posted = false;
    bool timerFired = false;
    QMetaObject::invokeMethod(this, [&posted] { posted = true; }, Qt::QueuedConnection);
    QTimer::singleShot(5, this, [&timerFired] { timerFired = true; });
    QElapsedTimer clock;
    clock.start();
    DelayPumping(ms);
    const qint64 took = clock.elapsed();
    if (ms <= 0) {
      QVERIFY(!posted);
      QVERIFY(!timerFired);
      QVERIFY2(took < 100, qPrintable(QString::number(took)));
    } else {
      QVERIFY(posted);
      QVERIFY(timerFired);
      QVERIFY2(took >= ms, qPrintable(QString::number(took)));
    }
    QTRY_VERIFY(posted && timerFired);  // leave nothing behind for the next row
  }

  void udpPortOwner() {
    const quint16 freePort = FreeUdpPort();
    QCOMPARE(GetUdpPortPid(freePort), 0);

    QUdpSocket socket;
    QVERIFY(socket.bind(QHostAddress::LocalHost, 0));
    const int pid = GetUdpPortPid(socket.localPort());
    QCOMPARE(pid, int(getpid()));
    QCOMPARE(QFileInfo(GetProcessPath(pid)).canonicalFilePath(),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    QVERIFY(GetProcessPath(0).isEmpty());
    QVERIFY(GetProcessPath(-1).isEmpty());
    QVERIFY(GetProcessPath(999999999).isEmpty());
  }

  // The table is that of the calling thread's namespace; other processes are found too.
  void udpPortOwnerInNamespace() {
    TTestNet net;
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY2(net.AddNamespace(QStringLiteral("a")), qPrintable(net.Error()));
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
      QSKIP("socat not found (scripts/setup.sh installs it)");
    const quint16 port = 48899;
    QProcess* holder = net.Start(net.Ns("a"), QStringLiteral("socat"),
                                 {QStringLiteral("-u"), QStringLiteral("UDP-RECV:%1").arg(port), QStringLiteral("-")});
    QVERIFY(holder);
    {
      VIREO_ENTER_NS(scope, net.Ns("a"));
      QTRY_COMPARE_WITH_TIMEOUT(GetUdpPortPid(port), int(holder->processId()), 10000);
      QCOMPARE(QFileInfo(GetProcessPath(int(holder->processId()))).fileName(), QStringLiteral("socat"));
    }
    // In the host's namespace the port may be anyone's, but not socat's.
    QVERIFY(GetUdpPortPid(port) != int(holder->processId()));
  }

  void fileList() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString d = dir.path() + QLatin1Char('/');
    for (const char* name : {"a.txt", "b.txt", ".hidden.txt", "c.log", "txt"})
      QVERIFY(WriteFile(d + QLatin1String(name)));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.txt")));

    QStringList list{QStringLiteral("stale")};
    GetFileList(list, d + QStringLiteral("*.txt"));
    list.sort();
    QCOMPARE(list, QStringList({d + ".hidden.txt", d + "a.txt", d + "b.txt"}));

    // The main window's mask, relative to the working folder, with a backslash.
    const QString home = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    GetFileList(list, QStringLiteral(".\\*.log"));
    QDir::setCurrent(home);
    QCOMPARE(list, QStringList{QStringLiteral(".\\c.log")});

    GetFileList(list, d + QStringLiteral("*.none"));
    QVERIFY(list.isEmpty());
    list = QStringList{QStringLiteral("stale")};
    GetFileList(list, d + QStringLiteral("missing/*.txt"));
    QVERIFY(list.isEmpty());
  }

  void localIpList() {
    TTestNet net;
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY2(net.BuildStandard(), qPrintable(net.Error()));
    QVERIFY2(net.AddNamespace(QStringLiteral("alone")), qPrintable(net.Error()));
    QStringList list{QStringLiteral("stale")};
    {
      VIREO_ENTER_NS(scope, net.Ns("wb"));
      QCOMPARE(GetLocalIpList(list), 2);
      QCOMPARE(list, QStringList({TTestNet::cWbIp1, TTestNet::cWbIp2}));
    }
    QVERIFY(net.AddAddress(net.Ns("wb"), QStringLiteral("net1"), QStringLiteral("198.18.1.10/24")));
    QVERIFY(net.Ip(net.Ns("wb"), {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("net2"), QStringLiteral("down")}));
    {
      VIREO_ENTER_NS(scope, net.Ns("wb"));
      QCOMPARE(GetLocalIpList(list), 2);
      QCOMPARE(list, QStringList({TTestNet::cWbIp1, QStringLiteral("198.18.1.10")}));
    }
    {
      VIREO_ENTER_NS(scope, net.Ns("alone"));  // loopback only when there is nothing else
      QCOMPARE(GetLocalIpList(list), 1);
      QCOMPARE(list, QStringList{QStringLiteral("127.0.0.1")});
    }
  }

  void pingHost() {
    TTestNet net;
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY2(net.BuildStandard(), qPrintable(net.Error()));
    VIREO_ENTER_NS(scope, net.Ns("wb"));

    QVERIFY(PingHost(TTestNet::cModIp1));
    QVERIFY(PingHost(TTestNet::cModIp2));
    QVERIFY(PingHost(QStringLiteral("127.0.0.1")));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!PingHost(QStringLiteral("198.18.1.99")));
    QVERIFY2(clock.elapsed() >= 990 && clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));

    clock.restart();
    for (const char* bad : {"", "1.2.3", "198.18.1.2x", "255.255.255.255", "hello"})
      QVERIFY2(!PingHost(QLatin1String(bad)), bad);
    QVERIFY(clock.elapsed() < 500);
  }

  // Calls from several threads at once each get their own answer.
  void pingHostConcurrently() {
    TTestNet net;
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY2(net.BuildStandard(), qPrintable(net.Error()));
    QVERIFY(!net.AddHost(QStringLiteral("m3"), 1, 3).isEmpty());
    VIREO_ENTER_NS(scope, net.Ns("wb"));  // threads started now begin in the namespace
    const QStringList targets{TTestNet::cModIp1, QStringLiteral("198.18.1.77"), QStringLiteral("198.18.1.3"),
                              TTestNet::cModIp2,  QStringLiteral("198.18.2.77"), QStringLiteral("198.18.1.1")};
    const std::vector<bool> expected{true, false, true, true, false, true};
    constexpr int cRounds = 2;
    std::vector<int> wrong(targets.size() * cRounds, 0);
    std::vector<std::thread> threads;
    for (int r = 0; r < cRounds; ++r) {
      for (int i = 0; i < targets.size(); ++i) {
        threads.emplace_back([&, r, i] { wrong[r * targets.size() + i] = PingHost(targets[i]) != expected[i]; });
      }
    }
    for (auto& t : threads)
      t.join();
    for (size_t k = 0; k < wrong.size(); ++k)
      QVERIFY2(!wrong[k], qPrintable(targets[int(k % targets.size())]));
  }

  // Without root the ICMP datagram socket is used where the namespace allows it, else false.
  void pingHostWithoutRoot() {
    TTestNet net;
    VIREO_REQUIRE_TESTNET(net);
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
      QSKIP("setpriv not found");
    QVERIFY2(net.BuildStandard(1), qPrintable(net.Error()));
    const QString wb = net.Ns("wb");
    const QStringList asNobody{QStringLiteral("ip"),           QStringLiteral("netns"),         QStringLiteral("exec"), wb,
                               QStringLiteral("setpriv"),      QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups")};
    QCOMPARE(net.Run(wb, QStringLiteral("sysctl"), {QStringLiteral("-qw"), QStringLiteral("net.ipv4.ping_group_range=1 0")}), 0);
    QByteArray out = RunSelf(asNobody, TTestNet::cModIp1);
    if (out.contains("setpriv: failed to execute"))
      QSKIP("the test program cannot be run by an unprivileged user from where it was built");
    QVERIFY2(out.contains("PING 0"), out.constData());
    // Refused by the system, not unanswered: callers can tell "unknown" from "unreachable".
    QVERIFY2(out.contains("OUTCOME refused"), out.constData());
    QCOMPARE(net.Run(wb, QStringLiteral("sysctl"), {QStringLiteral("-qw"), QStringLiteral("net.ipv4.ping_group_range=0 2147483647")}),
             0);
    out = RunSelf(asNobody, TTestNet::cModIp1);
    QVERIFY2(out.contains("PING 1"), out.constData());
    out = RunSelf(asNobody, QStringLiteral("198.18.1.99"));
    QVERIFY2(out.contains("PING 0") && out.contains("OUTCOME noreply"), out.constData());
  }
};

int main(int argc, char** argv) {
  const QByteArray ping = qgetenv("VIREO_HOSTUTILS_PING");
  if (!ping.isEmpty()) {  // child of pingHostWithoutRoot
    const TePingOutcome outcome = PingHostOutcome(QString::fromLatin1(ping));
    std::printf("PING %d OUTCOME %s\n", outcome == poReply ? 1 : 0,
                outcome == poReply ? "reply" : outcome == poNoReply ? "noreply" : "refused");
    return 0;
  }
  QCoreApplication app(argc, argv);
  TstHostUtils tests;
  return QTest::qExec(&tests, argc, argv);
}

#include "tst_hostutils.moc"
