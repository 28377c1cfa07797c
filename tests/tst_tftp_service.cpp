// The read-only TFTP service on loopback: real clients (curl, atftp), option
// negotiation, refusals, block-number rollover, loss and duplicate ACKs.
#include "fwup/uFwFile.h"
#include "fwup/uTftpClient.h"
#include "fwup/uTftpSvr.h"

#include <QBuffer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

namespace {

QByteArray RandomBytes(int AiSize, quint32 AuiSeed = 7)
{
    QByteArray b(AiSize, Qt::Uninitialized);
    QRandomGenerator g(AuiSeed);
    for (int i = 0; i < AiSize; ++i)
        b[i] = static_cast<char>(g.bounded(256));
    return b;
}

// A service on 127.0.0.1 that grants every read request with AContent from
// byte AiOffset on, and records what it was asked and how transfers ended.
struct TServedFile {
    TTftpServer Svr;
    QByteArray Content;
    int iOffset = 0;
    bool bGrant = true;
    // The stream granted to a request; by default Content from iOffset on.
    std::function<std::unique_ptr<QIODevice>()> MakeStream;
    std::mutex Mx;
    QStringList Requested;
    QList<bool> Results;
    std::atomic<int> iCompleted{0};

    explicit TServedFile(const QByteArray &AContent, int AiRetransmitMs = 200, int AiRetries = 5)
        : Content(AContent)
    {
        Svr.Timing.iRetransmitMs = AiRetransmitMs;
        Svr.Timing.iMaxRetries = AiRetries;
        Svr.AddBinding("127.0.0.1", 0);
        Svr.OnReadFile = [this](const QString &AsName, const TPeerInfo &, bool &AbGrant,
                                std::unique_ptr<QIODevice> &AStream) {
            {
                std::lock_guard<std::mutex> g(Mx);
                Requested << AsName;
            }
            if (MakeStream) {
                AStream = MakeStream();
            } else {
                auto buf = std::make_unique<QBuffer>();
                buf->setData(Content);
                buf->open(QIODevice::ReadOnly);
                buf->seek(iOffset);
                AStream = std::move(buf);
            }
            AbGrant = bGrant;
        };
        Svr.OnTransferComplete = [this](bool AbOk, const TPeerInfo &) {
            std::lock_guard<std::mutex> g(Mx);
            Results << AbOk;
            ++iCompleted;
        };
    }
    // The service's threads report into the members below it: they end before those go.
    ~TServedFile() { Svr.SetActive(false); }
    bool Start()
    {
        QString err;
        const bool ok = Svr.SetActive(true, &err);
        if (!ok)
            qWarning() << err;
        return ok;
    }
    quint16 Port() const { return Svr.Binding(0).iPort; }
    TrTftpFetch Fetch() const
    {
        TrTftpFetch f;
        f.Server = {0x7F000001, Port()};
        f.iTimeoutMs = 300;
        return f;
    }
};

// A file that reads well up to AiFailAt and then fails, as a disk or a network share can.
class TFailingStream : public QIODevice {
public:
    TFailingStream(const QByteArray &AContent, qint64 AiFailAt) : FContent(AContent), FiFailAt(AiFailAt)
    {
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return FContent.size(); }

protected:
    qint64 readData(char *APData, qint64 AiMax) override
    {
        if (pos() >= FiFailAt) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 n = std::min({AiMax, FiFailAt - pos(), FContent.size() - pos()});
        memcpy(APData, FContent.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray FContent;
    qint64 FiFailAt;
};

} // namespace

class TstTftpService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void negotiation_data();
    void negotiation();
    void realClient_data();
    void realClient();
    void refusals_data();
    void refusals();
    void blockNumbersRollOver();
    void netasciiLineEnds();
    void survivesLossAndDuplicateAcks_data();
    void survivesLossAndDuplicateAcks();
    void silentPeerEndsAsFailure();
    void readErrorEndsTransfer_data();
    void readErrorEndsTransfer();
    void servedFileStaysAsOpened_data();
    void servedFileStaysAsOpened();
    void answerTimeEstimate_data();
    void answerTimeEstimate();
    void adaptiveTimerUnderLoss();
    void stoppingCancelsRunningTransfers();
    void cancellingOnePeersTransfers();
    void parallelPeers();
    void statusHandlerMayAskForRunningTransfers();
};

void TstTftpService::negotiation_data()
{
    QTest::addColumn<QByteArray>("options");   // name=value pairs separated by ';'
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("maxBlk");
    QTest::addColumn<QByteArray>("oack");
    QTest::addColumn<int>("blk");
    QTest::addColumn<int>("window");

    QTest::newRow("none") << QByteArray() << qint64(100) << 65464 << QByteArray() << 512 << 1;
    QTest::newRow("all") << QByteArray("blksize=1428;tsize=0;timeout=3;windowsize=8") << qint64(100) << 65464
                         << QByteArray("blksize=1428;tsize=100;timeout=3;windowsize=8") << 1428 << 8;
    QTest::newRow("blksize capped") << QByteArray("blksize=9000") << qint64(1) << 1468
                                    << QByteArray("blksize=1468") << 1468 << 1;
    QTest::newRow("blksize too small") << QByteArray("blksize=7") << qint64(1) << 65464 << QByteArray() << 512 << 1;
    QTest::newRow("upper case, unknown ignored") << QByteArray("BLKSIZE=1024;foo=1") << qint64(1) << 65464
                                                 << QByteArray("blksize=1024") << 1024 << 1;
    QTest::newRow("tsize unknown size") << QByteArray("tsize=0") << qint64(-1) << 65464 << QByteArray() << 512 << 1;
    QTest::newRow("timeout out of range") << QByteArray("timeout=0;timeout=300") << qint64(1) << 65464
                                          << QByteArray() << 512 << 1;
    QTest::newRow("windowsize capped") << QByteArray("windowsize=1000") << qint64(1) << 65464
                                       << QByteArray("windowsize=64") << 512 << 64;
    QTest::newRow("window bytes capped") << QByteArray("windowsize=16;blksize=8192") << qint64(1) << 65464
                                         << QByteArray("windowsize=8;blksize=8192") << 8192 << 8;
    QTest::newRow("not numbers") << QByteArray("blksize=1k;windowsize=-2") << qint64(1) << 65464
                                 << QByteArray() << 512 << 1;
}

void TstTftpService::negotiation()
{
    QFETCH(QByteArray, options);
    QFETCH(qint64, size);
    QFETCH(int, maxBlk);
    QFETCH(QByteArray, oack);
    QFETCH(int, blk);
    QFETCH(int, window);

    TTftpOptionList opts;
    for (const QByteArray &kv : options.split(';'))
        if (!kv.isEmpty())
            opts.append({kv.split('=')[0], kv.split('=')[1]});
    TrTftpRequest req;
    QVERIFY(ParseTftpRequest(BuildTftpRrq("f.bin", "octet", opts), req));
    TrTftpLimits lim;
    lim.iMaxBlkSize = maxBlk;
    const TrTftpNegotiated n = NegotiateTftpOptions(req, lim, size);
    QByteArrayList got;
    for (const auto &o : n.Oack)
        got << o.first + "=" + o.second;
    QCOMPARE(got.join(';'), oack);
    QCOMPARE(n.iBlkSize, blk);
    QCOMPARE(n.iWindowSize, window);
}

void TstTftpService::realClient_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("offset");

    QTest::newRow("curl default options") << "curl" << QStringList() << 200000 << 4;
    QTest::newRow("curl bare RFC 1350") << "curl" << QStringList{"--tftp-no-options"} << 100000 << 0;
    QTest::newRow("curl bare, exact block multiple") << "curl" << QStringList{"--tftp-no-options"} << 2048 << 0;
    QTest::newRow("curl blksize 1428") << "curl" << QStringList{"--tftp-blksize", "1428"} << 300000 << 4;
    QTest::newRow("curl blksize 8192") << "curl" << QStringList{"--tftp-blksize", "8192"} << 300000 << 4;
    QTest::newRow("curl empty remainder") << "curl" << QStringList() << 4 << 4;
    QTest::newRow("atftp bare") << "atftp" << QStringList() << 100000 << 4;
    QTest::newRow("atftp blksize 1428") << "atftp" << QStringList{"--option", "blksize 1428"} << 300000 << 4;
    QTest::newRow("atftp windowsize 8") << "atftp"
                                        << QStringList{"--option", "blksize 1428", "--option", "windowsize 8"}
                                        << 500000 << 4;
}

void TstTftpService::realClient()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(int, size);
    QFETCH(int, offset);
    if (QStandardPaths::findExecutable(tool).isEmpty())
        QSKIP(qPrintable(tool + " is not installed (scripts/setup.sh installs it)"));

    TServedFile served(RandomBytes(size));
    served.iOffset = offset;
    QVERIFY(served.Start());
    QTemporaryDir dir;
    const QString out = dir.filePath("got.bin");
    QProcess p;
    QStringList full;
    if (tool == "curl")
        full << "-s" << "-S" << "--max-time" << "30" << args << "-o" << out
             << QStringLiteral("tftp://127.0.0.1:%1/some/name.bin").arg(served.Port());
    else
        full << args << "-g" << "-r" << "some/name.bin" << "-l" << out << "127.0.0.1"
             << QString::number(served.Port());
    p.start(tool, full);
    QVERIFY(p.waitForFinished(40000));
    QCOMPARE(p.exitCode(), 0);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll() == served.Content.mid(offset));
    QTRY_COMPARE_WITH_TIMEOUT(served.iCompleted.load(), 1, 5000);
    QCOMPARE(served.Results, QList<bool>{true});
    QCOMPARE(served.Requested, QStringList{"some/name.bin"});
}

void TstTftpService::refusals_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("grant");
    QTest::addColumn<int>("errorCode");

    QTest::newRow("write request") << BuildTftpRrq("x", "octet", {}).replace(1, 1, "\x02") << true
                                   << int(teAccessViolation);
    QTest::newRow("nobody grants") << BuildTftpRrq("x", "octet", {}) << false << int(teAccessViolation);
    QTest::newRow("no mode") << QByteArray("\x00\x01name", 6) << true << int(teIllegalOp);
    QTest::newRow("unknown mode") << BuildTftpRrq("x", "binary", {}) << true << int(teIllegalOp);
    QTest::newRow("unknown opcode") << QByteArray("\x00\x09x\0octet\0", 10) << true << int(teIllegalOp);
}

void TstTftpService::refusals()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, grant);
    QFETCH(int, errorCode);

    TServedFile served("content");
    served.bGrant = grant;
    QVERIFY(served.Start());
    TUdpSock s;
    QVERIFY(s.Open(0x7F000001, 0, false));
    QVERIFY(s.SendTo({0x7F000001, served.Port()}, request.constData(), request.size()));
    QVERIFY(s.WaitReadable(5000));
    QByteArray got;
    TrUdpAddr from;
    QCOMPARE(s.RecvFrom(got, from), TeRecvResult::rrData);
    QVERIFY(got.size() >= 5);
    QCOMPARE(int(TftpU16(got.constData())), int(toError));
    QCOMPARE(int(TftpU16(got.constData() + 2)), errorCode);
    QVERIFY(got.endsWith('\0'));
    QCOMPARE(served.Svr.RunningTransfers(), 0);
    QCOMPARE(served.iCompleted.load(), 0);
}

void TstTftpService::blockNumbersRollOver()
{
    // 70,000 blocks of 8 bytes: block numbers pass 65535 and start again at 0.
    TServedFile served(RandomBytes(8 * 70000 + 3));
    QVERIFY(served.Start());
    TrTftpFetch f = served.Fetch();
    f.Options = {{"blksize", "8"}, {"windowsize", "64"}};
    const TrTftpFetchResult r = TftpFetch(f);
    QVERIFY2(r.bOk, qPrintable(r.sError));
    QCOMPARE(r.uiBlocks, 70001u);
    QVERIFY(r.Data == served.Content);
    QTRY_COMPARE(served.Results, QList<bool>{true});
}

void TstTftpService::netasciiLineEnds()
{
    // LF becomes CR LF and a lone CR becomes CR NUL, also across block borders.
    QByteArray text = QByteArray(510, 'a') + "\n" + "b\rc\n";
    TServedFile served(text);
    QVERIFY(served.Start());
    TrTftpFetch f = served.Fetch();
    f.sMode = "netascii";
    f.Options = {{"tsize", "0"}};
    const TrTftpFetchResult r = TftpFetch(f);
    QVERIFY2(r.bOk, qPrintable(r.sError));
    QCOMPARE(r.Data.mid(505).toHex(), (QByteArray(5, 'a') + "\r\n" + QByteArray("b\r\0c\r\n", 6)).toHex());
    QCOMPARE(r.Data.size(), 510 + 2 + 6);
    QVERIFY(r.Oack.isEmpty());   // the size on the wire is not known in advance
}

void TstTftpService::survivesLossAndDuplicateAcks_data()
{
    QTest::addColumn<QByteArray>("window");
    QTest::addColumn<int>("dropInEvery");
    QTest::addColumn<int>("dropOutEvery");
    QTest::addColumn<bool>("doubleAcks");

    QTest::newRow("lock-step, data lost") << QByteArray("1") << 7 << 0 << false;
    QTest::newRow("lock-step, acks lost") << QByteArray("1") << 0 << 5 << false;
    QTest::newRow("lock-step, both lost, acks doubled") << QByteArray("1") << 11 << 13 << true;
    QTest::newRow("window 8, both lost") << QByteArray("8") << 9 << 4 << false;
    QTest::newRow("lock-step, acks doubled") << QByteArray("1") << 0 << 0 << true;
    QTest::newRow("window 4, acks doubled") << QByteArray("4") << 0 << 0 << true;
}

void TstTftpService::survivesLossAndDuplicateAcks()
{
    QFETCH(QByteArray, window);
    QFETCH(int, dropInEvery);
    QFETCH(int, dropOutEvery);
    QFETCH(bool, doubleAcks);

    TServedFile served(RandomBytes(60000), 40, 8);
    QVERIFY(served.Start());
    TrTftpFetch f = served.Fetch();
    f.iTimeoutMs = 100;
    f.iRetries = 20;
    f.Options = {{"blksize", "512"}, {"windowsize", window}};
    if (dropInEvery)
        f.DropIn = [dropInEvery](int n) { return n % dropInEvery == dropInEvery - 1; };
    if (dropOutEvery)
        f.DropOut = [dropOutEvery](int n) { return n > 0 && n % dropOutEvery == 0; };
    f.bDoubleAcks = doubleAcks;
    const TrTftpFetchResult r = TftpFetch(f);
    QVERIFY2(r.bOk, qPrintable(r.sError));
    QVERIFY(r.Data == served.Content);
    if (!dropInEvery && !dropOutEvery)
        QCOMPARE(r.iDuplicates, 0);   // a duplicate ACK never triggers a resend
    // The final ACK may be the one lost: then the service gives up on its own.
    QTRY_COMPARE_WITH_TIMEOUT(served.iCompleted.load(), 1, 5000);
}

void TstTftpService::silentPeerEndsAsFailure()
{
    TServedFile served(RandomBytes(20000), 50, 3);
    QVERIFY(served.Start());
    TrTftpFetch f = served.Fetch();
    f.iStopAfterBytes = 2048;
    f.iTimeoutMs = 1500;
    f.iRetries = 0;
    QElapsedTimer t;
    t.start();
    std::thread client([&] { TftpFetch(f); });
    QTRY_COMPARE_WITH_TIMEOUT(served.Results, QList<bool>{false}, 5000);
    client.join();
    QVERIFY(t.elapsed() < 4000);
    QCOMPARE(served.Svr.RunningTransfers(), 0);
}

void TstTftpService::readErrorEndsTransfer_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("options");   // name=value pairs separated by ';'
    QTest::addColumn<int>("failAt");
    QTest::newRow("first block") << QByteArray("octet") << QByteArray() << 0;
    QTest::newRow("inside a block") << QByteArray("octet") << QByteArray() << 1500;
    QTest::newRow("on a block's end") << QByteArray("octet") << QByteArray() << 2048;
    QTest::newRow("netascii") << QByteArray("netascii") << QByteArray() << 1500;
    QTest::newRow("later window") << QByteArray("octet") << QByteArray("blksize=1024;windowsize=4") << 9000;
}

void TstTftpService::readErrorEndsTransfer()
{
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, options);
    QFETCH(int, failAt);
    // Printable content, so that netascii changes nothing but line ends (there are none).
    QByteArray content(20000, 'v');
    TServedFile served(content);
    served.MakeStream = [&] { return std::make_unique<TFailingStream>(content, failAt); };
    QVERIFY(served.Start());
    TrTftpFetch f = served.Fetch();
    f.sMode = mode;
    for (const QByteArray &pair : options.split(';'))
        if (!pair.isEmpty())
            f.Options.append({pair.split('=').at(0), pair.split('=').at(1)});
    const TrTftpFetchResult r = TftpFetch(f);
    // The peer hears of the failure and never takes a short image for the whole one.
    QVERIFY(!r.bOk);
    QCOMPARE(r.iErrorCode, 0);
    QVERIFY2(r.sError.contains(QStringLiteral("read error")), qPrintable(r.sError));
    QVERIFY(r.Data.size() <= failAt);
    QCOMPARE(r.Data, content.left(r.Data.size()));
    QTRY_COMPARE(served.Results, QList<bool>{false});
}

void TstTftpService::servedFileStaysAsOpened_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("ok");
    // What happens to the file's name after it was opened for the run.
    QTest::newRow("unchanged") << "none" << true;
    QTest::newRow("another file renamed over it") << "replace" << true;
    QTest::newRow("removed") << "remove" << true;
    QTest::newRow("grown") << "grow" << true;
    QTest::newRow("cut short") << "truncate" << false;
}

void TstTftpService::servedFileStaysAsOpened()
{
    QFETCH(QString, change);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    const QByteArray content = RandomBytes(30000, 11);
    const QString name = dir.filePath(QStringLiteral("fw.bin"));
    auto write = [](const QString &AsName, const QByteArray &ABytes) {
        QFile f(AsName);
        return f.open(QIODevice::WriteOnly) && f.write(ABytes) == ABytes.size();
    };
    QVERIFY(write(name, content));
    std::shared_ptr<TFwFile> fw = TFwFile::Open(name);
    QVERIFY(fw);
    QCOMPARE(fw->Size(), qint64(content.size()));
    QCOMPARE(fw->Head(4), content.left(4));

#ifdef Q_OS_WIN
    // Windows keeps a file that is open from being renamed over or removed: the served file
    // stays as opened there by itself.
    if (change == QLatin1String("replace") || change == QLatin1String("remove"))
        QSKIP("an open file can be neither renamed over nor removed on Windows");
#endif
    if (change == QLatin1String("replace")) {
        const QString other = dir.filePath(QStringLiteral("other.bin"));
        QVERIFY(write(other, RandomBytes(30000, 12)));
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(name).constData()) == 0);
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(name));
    } else if (change == QLatin1String("grow")) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::Append));
        f.write(QByteArray(5000, 'x'));
    } else if (change == QLatin1String("truncate")) {
        QVERIFY(QFile::resize(name, 10000));
    }

    TServedFile served{QByteArray()};
    served.MakeStream = [&] { return fw->Reader(4); };
    QVERIFY(served.Start());
    const TrTftpFetchResult r = TftpFetch(served.Fetch());
    QCOMPARE(r.bOk, ok);
    if (ok) {
        QCOMPARE(r.Data, content.mid(4));
    } else {
        QCOMPARE(r.iErrorCode, 0);
        QVERIFY(r.Data.size() < content.size() - 4);
    }
    QTRY_COMPARE(served.Results, QList<bool>{ok});
}

void TstTftpService::answerTimeEstimate_data()
{
    QTest::addColumn<QList<qint64>>("samplesUs");
    QTest::addColumn<int>("rtoMs");
    QTest::newRow("no answer yet: initial wait") << QList<qint64>{} << 250;
    QTest::newRow("LAN answers: the floor") << QList<qint64>(20, 120) << 20;
    QTest::newRow("loader answering after 20 ms") << QList<qint64>(50, 20000) << 40;
    QList<qint64> spike(30, 20000);
    spike << 200000;
    QTest::newRow("one slow answer raises the wait above it") << spike << 223;
    QTest::newRow("ceiling") << QList<qint64>{10000000} << 3000;
}

void TstTftpService::answerTimeEstimate()
{
    QFETCH(QList<qint64>, samplesUs);
    QFETCH(int, rtoMs);
    TTftpRtoEstimator rto{TrTftpTiming{}};
    for (qint64 us : samplesUs)
        rto.Sample(us);
    QCOMPARE(rto.RtoMs(), rtoMs);
}

// 5 % of the packets lost both ways, and a client that asks for a 6 s timeout and waits 3 s
// itself before sending an ACK again: the adaptive timer declines the option and resends after
// a few tens of milliseconds, so a loss costs far less than the half second that even a 1 s
// fixed timer would cost on average. A fixed timer set by the operator still takes the option.
void TstTftpService::adaptiveTimerUnderLoss()
{
    TServedFile served(RandomBytes(400 * 1024), 0, 5);
    QVERIFY(served.Start());
    TrTftpFetch f = served.Fetch();
    f.iTimeoutMs = 3000;
    f.iRetries = 5;
    f.Options = {{"blksize", "1428"}, {"tsize", "0"}, {"timeout", "6"}};
    auto rng = std::make_shared<QRandomGenerator>(13);
    auto lost = std::make_shared<std::atomic<int>>(0);
    f.DropIn = [rng, lost](int) { return rng->bounded(100) < 5 && ++*lost > 0; };
    f.DropOut = [rng, lost](int n) { return n > 0 && rng->bounded(100) < 5 && ++*lost > 0; };
    QElapsedTimer t;
    t.start();
    const TrTftpFetchResult r = TftpFetch(f);
    const qint64 ms = t.elapsed();
    QVERIFY2(r.bOk, qPrintable(r.sError));
    QVERIFY(r.Data == served.Content);
    QVERIFY2(*lost >= 10, "the loss was applied");
    for (const auto &o : r.Oack)
        QVERIFY2(o.first != "timeout", "the timeout option is declined");
    QVERIFY2(ms < *lost * 500, qPrintable(QStringLiteral("%1 ms for %2 losses").arg(ms).arg(*lost.get())));
    // A lost final ACK makes the service give up on its own after the least silence.
    QTRY_COMPARE_WITH_TIMEOUT(served.iCompleted.load(), 1, 20000);

    TServedFile fixed(RandomBytes(3000), 200, 5);
    QVERIFY(fixed.Start());
    TrTftpFetch g = fixed.Fetch();
    g.Options = {{"timeout", "3"}};
    const TrTftpFetchResult r2 = TftpFetch(g);
    QVERIFY2(r2.bOk, qPrintable(r2.sError));
    QCOMPARE(r2.Oack, (TTftpOptionList{{"timeout", "3"}}));
}

// A client that goes silent after 1 KiB and waits 5 s for more: its transfer keeps running
// until the service ends it.
static std::thread StalledFetch(TServedFile &AServed, TrTftpFetchResult &AResult)
{
    TrTftpFetch f = AServed.Fetch();
    f.iStopAfterBytes = 1024;
    f.iTimeoutMs = 5000;
    f.iRetries = 0;
    return std::thread([f, &AResult] { AResult = TftpFetch(f); });
}

void TstTftpService::stoppingCancelsRunningTransfers()
{
    TServedFile served(RandomBytes(20000), 5000, 3);
    QVERIFY(served.Start());
    TrTftpFetchResult r;
    std::thread client = StalledFetch(served, r);
    QTRY_COMPARE(served.Svr.RunningTransfers(), 1);
    QTRY_VERIFY(!served.Requested.isEmpty());
    QTest::qWait(100);
    QElapsedTimer t;
    t.start();
    QVERIFY(served.Svr.SetActive(false));
    QVERIFY(t.elapsed() < 2000);
    client.join();
    QCOMPARE(served.Results, QList<bool>{false});
    QCOMPARE(r.iErrorCode, 0);   // told by an ERROR packet
}

// One module's transfer ends on request (an upgrade window closed during its transfer) while
// the service goes on serving.
void TstTftpService::cancellingOnePeersTransfers()
{
    TServedFile served(RandomBytes(20000), 5000, 3);
    QVERIFY(served.Start());
    TrTftpFetchResult r;
    std::thread client = StalledFetch(served, r);
    QTRY_COMPARE(served.Svr.RunningTransfers(), 1);
    QCOMPARE(served.Svr.CancelTransfersTo(0x7F000002), 0); // another module's: untouched
    QTest::qWait(100);
    QCOMPARE(served.Svr.RunningTransfers(), 1);
    QCOMPARE(served.Svr.CancelTransfersTo(0x7F000001), 1);
    client.join();
    QCOMPARE(r.iErrorCode, 0); // told by an ERROR packet
    QTRY_COMPARE(served.Results, QList<bool>{false});
    QTRY_COMPARE(served.Svr.RunningTransfers(), 0);
    QVERIFY(served.Svr.Active());
    // The service still serves the next request whole.
    const TrTftpFetchResult next = TftpFetch(served.Fetch());
    QVERIFY2(next.bOk, qPrintable(next.sError));
    QCOMPARE(next.Data, served.Content);
    QTRY_COMPARE(served.iCompleted.load(), 2);
}

void TstTftpService::parallelPeers()
{
    TServedFile served(RandomBytes(150000));
    QVERIFY(served.Start());
    TrTftpFetchResult r1, r2, r3;
    TrTftpFetch f = served.Fetch();
    std::thread a([&] { r1 = TftpFetch(f); });
    std::thread b([&] { r2 = TftpFetch(f); });
    f.Options = {{"blksize", "1024"}, {"windowsize", "4"}};
    std::thread c([&] { r3 = TftpFetch(f); });
    a.join();
    b.join();
    c.join();
    for (const auto *r : {&r1, &r2, &r3}) {
        QVERIFY2(r->bOk, qPrintable(r->sError));
        QVERIFY(r->Data == served.Content);
    }
    QTRY_COMPARE(served.iCompleted.load(), 3);
}

// A status bar asks the service for its running transfers from inside the status handler: no
// lock of the service may be held while a handler runs (it would never return).
void TstTftpService::statusHandlerMayAskForRunningTransfers()
{
    TServedFile served(RandomBytes(3000));
    std::mutex mx;
    QStringList seen;   // each status text with the count it saw
    served.Svr.OnStatus = [&](const QString &AsText) {
        const int running = served.Svr.RunningTransfers();
        std::lock_guard<std::mutex> g(mx);
        seen << QStringLiteral("%1 | %2").arg(running).arg(AsText);
    };
    served.Svr.OnTransferComplete = [&](bool AbOk, const TPeerInfo &) {
        const int running = served.Svr.RunningTransfers();
        std::lock_guard<std::mutex> g(mx);
        seen << QStringLiteral("%1 | complete %2").arg(running).arg(AbOk);
        ++served.iCompleted;
    };
    QVERIFY(served.Start());
    const TrTftpFetchResult r = TftpFetch(served.Fetch());
    QVERIFY2(r.bOk, qPrintable(r.sError));
    QTRY_COMPARE(served.iCompleted.load(), 1);
    std::lock_guard<std::mutex> g(mx);
    QCOMPARE(seen.size(), 3);
    QVERIFY2(seen.at(0).startsWith("1 | ") && seen.at(0).contains("transfer started"), qPrintable(seen.at(0)));
    QCOMPARE(seen.at(2), QStringLiteral("0 | complete 1"));   // the transfer is no longer counted
}

QTEST_GUILESS_MAIN(TstTftpService)
#include "tst_tftp_service.moc"
