// The serial port component on a pseudo-terminal pair: read chunking, writes, settings and a
// far end that goes away; plus the line-setting choices and the read interval.
#include "PtyPair.h"
#include "trx/uComm.h"
#include "trx/uCommChoices.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

struct TChunkLog
{
    QList<QByteArray> Chunks;
    QList<qint64> Times; // ms since the log's clock started
    QElapsedTimer Clock;
    QObject *Sender = nullptr;

    TReceiveDataEvent Handler()
    {
        Clock.start();
        return [this](QObject *ASender, const char *ABuf, quint16 ALen) {
            Sender = ASender;
            Chunks.append(QByteArray(ABuf, ALen));
            Times.append(Clock.elapsed());
        };
    }
    QByteArray Joined() const { return Chunks.join(); }
};

} // namespace

class TstComm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readInterval_data();
    void readInterval();
    void choiceLists_data();
    void choiceLists();
    void choiceTexts();
    void flowText_data();
    void flowText();
    void portListPositions();

    void pauseLongerThanIntervalSplits();
    void pauseShorterThanIntervalJoins();
    void chunksHoldAtMost1024Bytes();
    void writeReachesFarEndAndRefusesBadCases();
    void missingPortFailsAndReopenFails();
    void baudAppliesAtOnceParityAtNextOpen();
    void farEndHangUpClosesPort();
    void allByteValuesPassUnchanged();
    void handlerThatWaitsGetsLaterChunksNested();
    void busyProgramDoesNotSplitAChunk();
};

void TstComm::readInterval_data()
{
    QTest::addColumn<quint32>("baud");
    QTest::addColumn<int>("ms");
    const QList<QPair<quint32, int>> cases = {
        {300, 250},   {1200, 250},  {1201, 251},  {2400, 236}, {4800, 207}, {9600, 148},
        {14400, 89},  {19200, 31},  {20000, 21},  {20001, 20}, {115200, 20}, {0, 250},
    };
    for (const auto &c : cases)
        QTest::addRow("%u", c.first) << c.first << c.second;
}

void TstComm::readInterval()
{
    QFETCH(quint32, baud);
    QFETCH(int, ms);
    QCOMPARE(CalcReadIntervalTimeout(baud), ms);
}

void TstComm::choiceLists_data()
{
    QTest::addColumn<int>("kind"); // 0 parity, 1 data bits, 2 stop bits
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("selected");
    QTest::newRow("parity Space") << 0 << 4 << "Space";
    QTest::newRow("parity -1 -> None") << 0 << -1 << "None";
    QTest::newRow("parity 5 -> None") << 0 << 5 << "None";
    QTest::newRow("bytes _7") << 1 << 2 << "_7";
    QTest::newRow("bytes -1 -> _8") << 1 << -1 << "_8";
    QTest::newRow("stop _1_5") << 2 << 1 << "_1_5";
    QTest::newRow("stop -1 -> _1") << 2 << -1 << "_1";
    QTest::newRow("stop 3 -> _1") << 2 << 3 << "_1";
}

void TstComm::choiceLists()
{
    QFETCH(int, kind);
    QFETCH(int, value);
    QFETCH(QString, selected);
    QStringList list {QStringLiteral("stale")};
    int pos = -1;
    QStringList expected;
    switch (kind) {
    case 0:
        pos = FillParityList(list, value);
        expected = {"None", "Odd", "Even", "Mark", "Space"};
        break;
    case 1:
        pos = FillByteSizeList(list, value);
        expected = {"_5", "_6", "_7", "_8"};
        break;
    default:
        pos = FillStopBitsList(list, value);
        expected = {"_1", "_1_5", "_2"};
        break;
    }
    QCOMPARE(list, expected);
    QVERIFY(pos >= 0 && pos < list.size());
    QCOMPARE(list.at(pos), selected);
}

void TstComm::choiceTexts()
{
    // Every text reads back as its own choice; case and neighbours do not match.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(StrToParity(ParityToStr(TParity(i))), i);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(StrToByteSize(ByteSizeToStr(TByteSize(i))), i);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(StrToStopBits(StopBitsToStr(TStopBits(i))), i);
    QCOMPARE(StrToParity("none"), -1);
    QCOMPARE(StrToParity(""), -1);
    QCOMPARE(StrToByteSize("8"), -1);
    QCOMPARE(StrToStopBits("_1.5"), -1);
    QCOMPARE(ParityToStr(TParity(-1)), QString());
}

void TstComm::flowText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fc");
    QTest::newRow("FC") << "FC" << int(ftRtcCts);
    QTest::newRow("FCR") << "FCR" << int(ftXonXoff);
    QTest::newRow("NFC") << "NFC" << int(ftNone);
    QTest::newRow("empty") << "" << int(ftNone);
    QTest::newRow("fc lower") << "fc" << int(ftNone);
    QTest::newRow("FC space") << "FC " << int(ftNone);
}

void TstComm::flowText()
{
    QFETCH(QString, text);
    QFETCH(int, fc);
    QCOMPARE(int(StrToFcType(text)), fc);
}

void TstComm::portListPositions()
{
    QStringList list {QStringLiteral("stale")};
    QCOMPARE(FillSerialPortList(list, QString()), -1);
    QCOMPARE(list, GetSerialPortList());
    QCOMPARE(FillSerialPortList(list, QStringLiteral("/no/such/port")), -1);
    // Pseudo-terminals are typed by path and never listed.
    TPtyPair pty;
    QVERIFY(!GetSerialPortList().contains(pty.SlavePath()));
    if (!list.isEmpty())
        QCOMPARE(FillSerialPortList(list, list.last()), list.size() - 1);
    // The current name may be an element of the list being refilled (a combo box's own text);
    // refilling frees that element, so the name must survive it (the sanitizer build catches a
    // read of the freed text on any machine).
    QStringList own {QStringLiteral("stale-%1").arg(QCoreApplication::applicationPid())};
    QCOMPARE(FillSerialPortList(own, own.last()), -1);
}

#define OPEN_ON_PTY(comm, pty)                                                  \
    TPtyPair pty;                                                               \
    if (!pty.IsValid())                                                         \
        QSKIP(qPrintable("no pseudo-terminal: " + pty.ErrorText()));            \
    TComm comm;                                                                 \
    comm.SetCommName(pty.SlavePath());                                          \
    comm.SetBaudRate(9600);                                                     \
    comm.SetReadIntervalTimeout(CalcReadIntervalTimeout(9600));                 \
    QVERIFY2(comm.StartComm(), qPrintable(comm.LastError()))

void TstComm::pauseLongerThanIntervalSplits()
{
    OPEN_ON_PTY(comm, pty);
    TChunkLog log;
    comm.SetOnReceiveData(log.Handler());
    QCOMPARE(comm.ReadIntervalTimeout(), 148);

    QVERIFY(pty.Write("+OK=96"));
    // The chunk goes out only once the line has been quiet for the interval.
    QTRY_COMPARE_WITH_TIMEOUT(log.Chunks.size(), 1, 5000);
    QVERIFY2(log.Times.at(0) >= 140, qPrintable(QString::number(log.Times.at(0))));
    QCOMPARE(log.Chunks.at(0), QByteArray("+OK=96"));
    QCOMPARE(log.Sender, &comm);

    QVERIFY(pty.Write("00\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(log.Chunks.size(), 2, 5000);
    QCOMPARE(log.Chunks.at(1), QByteArray("00\r\n"));
}

void TstComm::pauseShorterThanIntervalJoins()
{
    OPEN_ON_PTY(comm, pty);
    TChunkLog log;
    comm.SetOnReceiveData(log.Handler());
    // Five pieces 25 ms apart: each arrival restarts the 148 ms interval.
    for (const char *piece : {"AT+", "UART", "\r\r\n", "+OK=9600,8,1", ",NONE\r\n"}) {
        QVERIFY(pty.Write(piece));
        QTest::qWait(25);
    }
    QTRY_COMPARE_WITH_TIMEOUT(log.Chunks.size(), 1, 5000);
    QTest::qWait(300);
    QCOMPARE(log.Chunks.size(), 1);
    QCOMPARE(log.Chunks.at(0), QByteArray("AT+UART\r\r\n+OK=9600,8,1,NONE\r\n"));
}

void TstComm::chunksHoldAtMost1024Bytes()
{
    OPEN_ON_PTY(comm, pty);
    TChunkLog log;
    comm.SetOnReceiveData(log.Handler());
    QByteArray data;
    for (int i = 0; i < 2500; ++i)
        data.append(char('A' + i % 26));
    QVERIFY(pty.Write(data));
    QTRY_COMPARE_WITH_TIMEOUT(log.Joined().size(), data.size(), 5000);
    QCOMPARE(log.Joined(), data);
    QCOMPARE(log.Chunks.size(), 3);
    QCOMPARE(log.Chunks.at(0).size(), 1024);
    QCOMPARE(log.Chunks.at(1).size(), 1024);
    QCOMPARE(log.Chunks.at(2).size(), 452);
}

void TstComm::writeReachesFarEndAndRefusesBadCases()
{
    OPEN_ON_PTY(comm, pty);
    QVERIFY(comm.WriteCommData("AT+VER\r", 7));
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received(), QByteArray("AT+VER\r"), 5000);
    pty.Take();

    QVERIFY(!comm.WriteCommData("x", 0));
    QVERIFY(!comm.WriteCommData(nullptr, 3));
    comm.StopComm();
    QVERIFY(!comm.IsOpen());
    QVERIFY(!comm.WriteCommData("AT\r", 3));
    QTest::qWait(100);
    QCOMPARE(pty.Received(), QByteArray());
    comm.StopComm(); // closing a closed port does nothing
    QVERIFY(!comm.IsOpen());
}

void TstComm::missingPortFailsAndReopenFails()
{
    TComm comm;
    comm.SetCommName(QStringLiteral("/dev/vireo-no-such-port"));
    QVERIFY(!comm.StartComm());
    QVERIFY(!comm.IsOpen());
    QVERIFY(!comm.LastError().isEmpty());

    TPtyPair pty;
    if (!pty.IsValid())
        QSKIP("no pseudo-terminal");
    comm.SetCommName(pty.SlavePath());
    QVERIFY2(comm.StartComm(), qPrintable(comm.LastError()));
    QVERIFY(!comm.StartComm()); // already open
    QVERIFY(comm.IsOpen());

#if !defined(Q_OS_WIN)
    // Settings the system cannot give are refused rather than silently replaced.
    TComm odd;
    odd.SetCommName(pty.SlavePath());
    odd.SetStopBits(TStopBits::_1_5);
    QVERIFY(!odd.StartComm());
    QVERIFY(odd.LastError().contains("1.5"));
#endif
    // A port in use by another component is refused.
    TComm other;
    other.SetCommName(pty.SlavePath());
    QVERIFY(!other.StartComm());
    QVERIFY(!other.LastError().isEmpty());
    comm.StopComm();
    QVERIFY2(other.StartComm(), qPrintable(other.LastError()));
}

void TstComm::baudAppliesAtOnceParityAtNextOpen()
{
    OPEN_ON_PTY(comm, pty);
    comm.SetBaudRate(115200);
    comm.SetByteSize(TByteSize::_7);
    comm.SetStopBits(TStopBits::_2);
    comm.SetParity(TParity::Even);
    comm.SetOutx_CtsFlow(true);
    comm.SetReadIntervalTimeout(20);
    QCOMPARE(comm.Port().baudRate(), 115200);
    // (data bits are applied too, but a pseudo-terminal keeps 8 and refuses the change)
    QCOMPARE(comm.Port().stopBits(), QSerialPort::TwoStop);
    QCOMPARE(comm.Port().flowControl(), QSerialPort::HardwareControl);
    QCOMPARE(comm.Port().parity(), QSerialPort::NoParity);
    QCOMPARE(comm.ReadIntervalTimeout(), 20);

    comm.StopComm();
    QVERIFY2(comm.StartComm(), qPrintable(comm.LastError()));
    QCOMPARE(comm.Port().parity(), QSerialPort::EvenParity);

    comm.SetOutx_CtsFlow(false);
    comm.SetInx_XonXoffFlow(true);
    QCOMPARE(comm.Port().flowControl(), QSerialPort::SoftwareControl);
    // A value that names no choice counts as the default.
    comm.SetParity(TParity(-1));
    QCOMPARE(comm.Parity(), TParity::None);
    comm.SetByteSize(TByteSize(9));
    QCOMPARE(comm.ByteSize(), TByteSize::_8);
}

void TstComm::farEndHangUpClosesPort()
{
    OPEN_ON_PTY(comm, pty);
    TChunkLog log;
    comm.SetOnReceiveData(log.Handler());
    QString reason;
    int lost = 0;
    comm.SetOnPortLost([&](const QString &AsReason) {
        ++lost;
        reason = AsReason;
    });
    QVERIFY(pty.Write("+OK\r\n"));
    QTest::qWait(20);
    pty.HangUp();
    QTRY_VERIFY_WITH_TIMEOUT(!comm.IsOpen(), 5000);
    QCOMPARE(lost, 1);
    QVERIFY(!reason.isEmpty());
    // Bytes that came before the hang-up are not lost.
    QTRY_COMPARE_WITH_TIMEOUT(log.Joined(), QByteArray("+OK\r\n"), 5000);
    QVERIFY(!comm.WriteCommData("AT\r", 3));
    // The event loop is calm again: no further reports while it runs on.
    QTest::qWait(200);
    QCOMPARE(lost, 1);
}

void TstComm::allByteValuesPassUnchanged()
{
    OPEN_ON_PTY(comm, pty);
    TChunkLog log;
    comm.SetOnReceiveData(log.Handler());
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QVERIFY(pty.Write(all));
    QTRY_COMPARE_WITH_TIMEOUT(log.Joined(), all, 5000);
    QVERIFY(comm.WriteCommData(all.constData(), quint16(all.size())));
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received(), all, 5000);
}

void TstComm::handlerThatWaitsGetsLaterChunksNested()
{
    // A receive handler that waits with the event loop running (as the transceiver does after
    // each send) sees the next chunks arrive inside its wait: each exactly once, in order.
    OPEN_ON_PTY(comm, pty);
    comm.SetReadIntervalTimeout(20);
    QList<QByteArray> chunks;
    int depth = 0;
    int deepest = 0;
    comm.SetOnReceiveData([&](QObject *, const char *ABuf, quint16 ALen) {
        chunks << QByteArray(ABuf, ALen);
        deepest = qMax(deepest, ++depth);
        if (chunks.size() == 1) {
            pty.Write("second");
            QTest::qWait(300);
        }
        --depth;
    });
    QVERIFY(pty.Write("first"));
    QTRY_COMPARE_WITH_TIMEOUT(chunks.size(), 2, 5000);
    QCOMPARE(chunks, (QList<QByteArray> {"first", "second"}));
    QCOMPARE(deepest, 2);
    QTest::qWait(100);
    QCOMPARE(chunks.size(), 2);
}

void TstComm::busyProgramDoesNotSplitAChunk()
{
    // The line paused only 10 ms, but the program was busy for longer than the interval: the
    // bytes that were waiting unread belong to the same chunk.
    OPEN_ON_PTY(comm, pty);
    TChunkLog log;
    comm.SetOnReceiveData(log.Handler());
    QVERIFY(pty.Write("AT+VER\r\n"));
    QTest::qWait(10);
    QVERIFY(pty.Write("+OK=V2.1.7\r\n"));
    QThread::msleep(400); // no events are handled meanwhile
    QTRY_COMPARE_WITH_TIMEOUT(log.Joined(), QByteArray("AT+VER\r\n+OK=V2.1.7\r\n"), 5000);
    QTest::qWait(200);
    QCOMPARE(log.Chunks.size(), 1);
}

QTEST_GUILESS_MAIN(TstComm)
#include "tst_comm.moc"
