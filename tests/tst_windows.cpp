// Windows' own code paths, run under wine by the Windows build's ctest (scripts/test-windows.sh;
// every program runs there in a network namespace of its own that has only loopback, so all
// traffic below stays on 127.0.0.1).
//
// Where wine does not behave as Windows does, the test says so and checks what can be checked:
//  - GetExtendedUdpTable lists the sockets but not always their owning process (0);
//  - a Linux UDP socket that is not connected never reports ICMP port-unreachable, so wine
//    cannot show the connection reset that SIO_UDP_CONNRESET switches off; the test shows that
//    the switch is accepted and that the server keeps receiving after such an ICMP message;
//  - Winsock, like wine, does not end a receive that another thread waits in when the socket is
//    shut down (Linux does); the upgrade server's listeners must stop all the same;
//  - wine maps COM ports to Linux serial devices (dosdevices/comN); none exists in the test's
//    prefix, so the stop-bit test stops at the port name, after the line settings were accepted.
#include "catalogue/uDmSql.h"
#include "fwup/uUdpBindings.h"
#include "fwup/uUdpSock.h"
#include "session/uParamFile.h"
#include "support/IpHlpApi2.h"
#include "support/uAppFiles.h"
#include "support/uConsoleLogPane.h"
#include "support/uHostUtils.h"
#include "support/uPingHost.h"
#include "support/uRichEditCtrl.h"
#include "trx/uComm.h"
#include "trx/uCommChoices.h"
#include "trx/uUdpSvr.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <thread>

#include <windows.h>

namespace {

// A UDP port that nobody holds right now (bound and released again).
quint16 FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

// The same path in the form Windows users type: drive letter and backslashes.
QString Native(const QString &AsPath)
{
    return QDir::toNativeSeparators(QFileInfo(AsPath).absoluteFilePath());
}

// Runs AWork on a thread of its own and waits at most AiMs for it. A thread still stuck then is
// left behind (with whatever it uses: the caller leaks that) so that the suite reports the
// fault instead of hanging in a join.
bool EndsWithin(int AiMs, std::function<void()> AWork)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread t([done, AWork] {
        AWork();
        *done = true;
    });
    const bool ended = QTest::qWaitFor([&] { return done->load(); }, AiMs);
    if (ended)
        t.join();
    else
        t.detach();
    return ended;
}

// Wine's ntdll exports wine_get_version; Windows' does not.
bool UnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace

class TestWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void udpPortOwner();
    void pingLoopback();
    void udpServerAfterPortUnreachable();
    void receivesEndOnShutdown();
    void consoleColourOnlyOnConsoles();
    void logStampIsLocalTime();
    void serialStopBits();
    void nativePaths();
    void settingsFolder();
};

// GetExtendedUdpTable: the owner of a bound port is this process; a free port has none.
// Wine lists the socket but not always its owner (process 0): the port is then held by someone
// unknown (-1), never free.
void TestWindows::udpPortOwner()
{
    QCOMPARE(GetUdpPortPid(FreeUdpPort()), 0);

    const int self = int(GetCurrentProcessId());
    // Held by this process; wine knows the owner only some of the time (0 in its table).
    auto ownedBySelf = [self](int AiPid) { return AiPid == self || (UnderWine() && AiPid == -1); };
    QUdpSocket socket;
    QVERIFY(socket.bind(QHostAddress::LocalHost, 0));
    const int pid = GetUdpPortPid(socket.localPort());
    QVERIFY2(ownedBySelf(pid), qPrintable(QString::number(pid)));
    QUdpSocket wildcard;
    QVERIFY(wildcard.bind(QHostAddress::AnyIPv4, 0));
    const int wildcardPid = GetUdpPortPid(wildcard.localPort());
    QVERIFY2(ownedBySelf(wildcardPid), qPrintable(QString::number(wildcardPid)));

    // QueryFullProcessImageName: the program file, as Windows writes it.
    const QString path = GetProcessPath(int(GetCurrentProcessId()));
    QVERIFY2(QFileInfo(path).isAbsolute() && path.contains(QLatin1Char('\\')), qPrintable(path));
    QCOMPARE(QFileInfo(path).canonicalFilePath().toLower(),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath().toLower());
    QVERIFY(GetProcessPath(0).isEmpty());
    QVERIFY(GetProcessPath(-1).isEmpty());
    QVERIFY(GetProcessPath(0x7FFFFFF0).isEmpty());
}

// IcmpSendEcho: loopback answers; texts that are no host address send nothing.
void TestWindows::pingLoopback()
{
    QCOMPARE(PingHostOutcome(QStringLiteral("127.0.0.1")), poReply);
    QVERIFY(PingHost(QStringLiteral(" 127.0.0.1 ")));
    QElapsedTimer clock;
    clock.start();
    for (const char *bad : {"", "1.2.3", "127.0.0.1x", "255.255.255.255", "hello"})
        QVERIFY2(PingHostOutcome(QLatin1String(bad)) == poNoReply, bad);
    QVERIFY(clock.elapsed() < 500);
}

// SIO_UDP_CONNRESET: after a datagram to a port nobody holds (an ICMP port-unreachable comes
// back), the binding still sends and receives.
void TestWindows::udpServerAfterPortUnreachable()
{
    TUdpSvr svr;
    svr.SetLocalIpSource([](QStringList &AList) {
        AList = QStringList{QStringLiteral("127.0.0.1")};
        return 1;
    });
    QStringList reads;
    svr.SetOnUDPRead([&](const QByteArray &AData, const TrSocketBinding &) { reads << QString::fromLatin1(AData); });
    const quint16 port = FreeUdpPort();
    QVERIFY2(svr.F5Bindings(port), qPrintable(svr.LastError()));
    QCOMPARE(svr.BindingCount(), 1);

    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress::LocalHost, 0));
    const quint16 closed = FreeUdpPort();
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(svr.SendStrTo(QStringLiteral("127.0.0.1"), closed, QStringLiteral("nobody"), 0),
                 qPrintable(svr.LastError()));
        QTest::qWait(20);
    }
    // The sends above really left: the same call reaches a listening peer.
    QVERIFY(svr.SendStrTo(QStringLiteral("127.0.0.1"), peer.localPort(), QStringLiteral("ping"), 0));
    QTRY_VERIFY_WITH_TIMEOUT(peer.hasPendingDatagrams(), 5000);
    QCOMPARE(peer.receiveDatagram().data(), QByteArray("ping"));

    peer.writeDatagram(QByteArray("still listening"), QHostAddress::LocalHost, port);
    QTRY_COMPARE_WITH_TIMEOUT(reads, QStringList{QStringLiteral("still listening")}, 5000);
}

// Stopping the upgrade server shuts its sockets down and joins the threads that wait in their
// receives; Winsock leaves such a receive waiting, so the receive itself must notice the
// shutdown (it did not, and the window hung when the last upgrade window closed). A time-out
// set on the socket still ends a receive in its time.
void TestWindows::receivesEndOnShutdown()
{
    // One socket, one thread waiting in a receive without a time-out.
    auto *sock = new TUdpSock;
    QVERIFY(sock->Open(0x7F000001, 0, false));
    std::atomic<int> got{-1};
    std::thread waiter([&] {
        QByteArray buf;
        TrUdpAddr from;
        got = int(sock->RecvFrom(buf, from));
    });
    QTest::qWait(300);
    QCOMPARE(got.load(), -1); // still waiting: nothing came
    sock->Shutdown();
    const bool woke = QTest::qWaitFor([&] { return got.load() != -1; }, 2000);
    if (!woke) {
        waiter.detach(); // the socket and the counter stay for the stuck thread
        new std::atomic<int>(0);
        QFAIL("a receive still waits 2 s after the socket was shut down");
    }
    waiter.join();
    QCOMPARE(got.load(), int(TeRecvResult::rrClosed));
    delete sock;

    // A receive with a time-out ends with rrTimeout in about that time.
    TUdpSock timed;
    QVERIFY(timed.Open(0x7F000001, 0, false));
    QVERIFY(timed.SetRecvTimeout(300));
    QElapsedTimer t;
    t.start();
    QByteArray buf;
    TrUdpAddr from;
    QCOMPARE(timed.RecvFrom(buf, from), TeRecvResult::rrTimeout);
    QVERIFY2(t.elapsed() >= 280 && t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));

    // The listeners of the upgrade server's ports: they receive, then stop when told to.
    auto *bindings = new TUdpBindings(0, true, false);
    const quint16 port = FreeUdpPort();
    bindings->AddBinding(QStringLiteral("127.0.0.1"), port);
    std::atomic<int> reads{0};
    bindings->OnUdpRead = [&](const QByteArray &, const TrSocketBinding &) { ++reads; };
    QString error;
    QVERIFY2(bindings->SetActive(true, &error), qPrintable(error));
    QUdpSocket peer;
    peer.writeDatagram(QByteArray("x"), QHostAddress::LocalHost, port);
    QTRY_COMPARE_WITH_TIMEOUT(reads.load(), 1, 5000);
    QVERIFY2(EndsWithin(2000, [bindings] { bindings->SetActive(false); }),
             "stopping the listeners did not end within 2 s");
    QVERIFY(!bindings->Active());
    delete bindings;
}

// A file, a pipe or NUL never gets colour escapes, whatever _isatty() says of NUL.
void TestWindows::consoleColourOnlyOnConsoles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FILE *file = std::fopen(QFile::encodeName(dir.filePath(QStringLiteral("log.txt"))).constData(), "w");
    QVERIFY(file);
    QVERIFY(!TConsoleLogView(file).Coloured());
    QVERIFY(TConsoleLogView(file, TConsoleLogView::cmAlways).Coloured());
    std::fclose(file);
    FILE *nul = std::fopen("NUL", "w");
    QVERIFY(nul);
    QVERIFY(!TConsoleLogView(nul).Coloured());
    std::fclose(nul);
}

// localtime_s: the log's time stamps are the local time Qt knows.
void TestWindows::logStampIsLocalTime()
{
    for (int i = 0; i < 3; ++i) {
        const QDateTime before = QDateTime::currentDateTime();
        const TrLogStamp stamp = TrLogStamp::Now();
        const QDateTime after = QDateTime::currentDateTime();
        const QDateTime at(stamp.date, stamp.time);
        if (at.date() != before.date() && at.date() != after.date())
            continue;  // midnight passed between the calls
        QVERIFY2(before.msecsTo(at) >= -1 && at.msecsTo(after) >= -1,
                 qPrintable(at.toString(Qt::ISODateWithMs) + QStringLiteral(" not within ")
                            + before.toString(Qt::ISODateWithMs) + QStringLiteral(" .. ")
                            + after.toString(Qt::ISODateWithMs)));
        return;
    }
    QFAIL("midnight kept passing");
}

// Windows has 1.5 stop bits: the choice reaches the system, which here fails only at the
// missing port (Linux refuses it before opening).
void TestWindows::serialStopBits()
{
    QStringList names;
    QCOMPARE(FillStopBitsList(names, int(TStopBits::_1_5)), 1);
    QCOMPARE(names, (QStringList{"_1", "_1_5", "_2"}));

    TComm comm;
    comm.SetCommName(QStringLiteral("COM199"));
    comm.SetStopBits(TStopBits::_1_5);
    QVERIFY(!comm.StartComm());
    QVERIFY2(!comm.LastError().isEmpty() && !comm.LastError().contains(QStringLiteral("not supported")),
             qPrintable(comm.LastError()));
    QVERIFY(!comm.IsOpen());
    // The list of ports comes from the system without failing, whatever it holds.
    const QStringList ports = GetSerialPortList();
    for (const QString &port : ports)
        QVERIFY2(!port.isEmpty() && !port.contains(QLatin1Char('/')), qPrintable(port));
}

// Paths typed the Windows way: drive letter and backslashes.
void TestWindows::nativePaths()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = Native(dir.path());
    QVERIFY2(folder.size() > 2 && folder.at(1) == QLatin1Char(':'), qPrintable(folder));

    // Export and import files.
    const QString file = folder + QStringLiteral("\\导出 1.txt");
    QString error;
    QVERIFY2(TParamFile::WriteExportFile(file, QStringLiteral("AT+NAME=模块\r"), &error), qPrintable(error));
    QString text;
    QVERIFY2(TParamFile::ReadImportFile(file, &text, &error), qPrintable(error));
    QCOMPARE(text, QStringLiteral("AT+NAME=模块\r\n"));  // export files end their lines with CR LF

    // File masks.
    QStringList list;
    GetFileList(list, folder + QStringLiteral("\\*.txt"));
    QCOMPARE(list.size(), 1);
    QCOMPARE(QFileInfo(list.first()).fileName(), QStringLiteral("导出 1.txt"));

    // The catalogue by a native path, also one with a space and Chinese in its folder.
    const QString built = QStringLiteral(VIREO_BIN_DIR "/Cmdbase.db");
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("目录 a"))));
    const QString copy = folder + QStringLiteral("\\目录 a\\Cmdbase.db");
    QVERIFY(QFile::copy(built, copy));
    TDataModuleSql catalogue;
    QVERIFY2(catalogue.SetDatabase(copy, &error), qPrintable(error));
    QVERIFY2(catalogue.QueryCatgs(&error), qPrintable(error));
    QVERIFY(!catalogue.SetDatabase(folder + QStringLiteral("\\missing.db"), &error));
    QVERIFY2(error.contains(QStringLiteral("missing.db")), qPrintable(error));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("\\missing.db")));
}

// Settings: beside a program whose folder takes files, else in %APPDATA%\vireo-workbench.
void TestWindows::settingsFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray oldAppData = qgetenv("APPDATA");
    qputenv("APPDATA", Native(dir.filePath(QStringLiteral("roaming"))).toLocal8Bit());

    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("portable"))));
    QVERIFY(IsPortableUseOf(dir.filePath(QStringLiteral("portable"))));
    QCOMPARE(SettingsDirOf(dir.filePath(QStringLiteral("portable"))), dir.filePath(QStringLiteral("portable/")));

    // A folder that takes no files (here: none at all) sends the settings to %APPDATA%.
    const QString nowhere = dir.filePath(QStringLiteral("no such folder"));
    QVERIFY(!IsPortableUseOf(nowhere));
    const QString settings = SettingsDirOf(nowhere);
    QCOMPARE(settings, dir.filePath(QStringLiteral("roaming/vireo-workbench/")));
    QVERIFY(QFileInfo(settings).isDir());
    // The probe leaves nothing behind.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("portable"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    qputenv("APPDATA", oldAppData);
}

QTEST_GUILESS_MAIN(TestWindows)
#include "tst_windows.moc"
