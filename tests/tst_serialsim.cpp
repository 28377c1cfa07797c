// End to end over a pseudo-terminal: the simulator plays a module on a serial port and the
// serial transceiver enters its configuration state, reads the whole catalogue, saves a
// value, copes with answers cut into pieces and leaves the configuration state again.
#include "catalogue/uDmSql.h"
#include "support/uHostUtils.h"
#include "trx/uUartTrx.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString BinDir()
{
    const QString env = qEnvironmentVariable("VIREO_BIN_DIR");
    return env.isEmpty() ? QStringLiteral(VIREO_BIN_DIR) : env;
}

// vireo-sim playing one module on a pseudo-terminal; stopped when the object goes.
class TSerialSim
{
public:
    explicit TSerialSim(const QStringList &AArgs)
    {
        FProc.setProgram(BinDir() + QStringLiteral("/vireo-sim"));
        FProc.setArguments(QStringList {"--no-udp", "--serial"} + AArgs);
        FProc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProc.start();
        if (!FProc.waitForStarted(10000))
            return;
        QByteArray out;
        for (int i = 0; i < 100 && !out.contains("ready"); ++i) {
            FProc.waitForReadyRead(200);
            out += FProc.readAllStandardOutput();
        }
        for (const QByteArray &line : out.split('\n'))
            if (line.startsWith("serial: "))
                FsPath = QString::fromLocal8Bit(line.mid(8).trimmed());
    }
    ~TSerialSim()
    {
        FProc.terminate();
        if (!FProc.waitForFinished(5000))
            FProc.kill();
        FProc.waitForFinished(5000);
    }
    QString Path() const { return FsPath; }

private:
    QProcess FProc;
    QString FsPath;
};

TrOpenCom Settings(const QString &AsPort, quint32 ABaud)
{
    TrOpenCom param;
    param.sComName = AsPort.toLocal8Bit();
    param.BaudRate = ABaud;
    return param;
}

// What the module sent back, kept beside the reply matching.
void RecordRaw(TUartTrx &ATrx, QByteArray *AOut)
{
    TCommCtrl *comm = ATrx.Comm();
    TReceiveDataEvent parse = comm->OnMyRcvData();
    comm->SetOnMyRcvData([AOut, parse](QObject *ASender, const char *ABuf, quint16 ALen) {
        AOut->append(ABuf, ALen);
        parse(ASender, ABuf, ALen);
    });
}

} // namespace

class TstSerialSim : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void configStateCatalogueAndSave();
    void answersCutIntoPieces();
    void lateHandshakeIsIgnored();
    void companionOverSerial();
};

void TstSerialSim::configStateCatalogueAndSave()
{
    TSerialSim sim({});
    QVERIFY2(!sim.Path().isEmpty(), "the simulator did not report its serial port");
    TDataModuleSql catalogue;
    QString error;
    QVERIFY2(catalogue.SetDatabase(BinDir() + QStringLiteral("/Cmdbase.db"), &error), qPrintable(error));

    TUartTrx trx;
    QByteArray raw;
    RecordRaw(trx, &raw);
    trx.SetTrxParam(Settings(sim.Path(), 115200));
    QVERIFY(trx.SetIsActive(true));
    TDevice *dev = trx.GetCurrentDev();

    // In transparent mode the module does not answer AT commands.
    QVERIFY(trx.SendStrToDev(dev, QStringLiteral("AT+VER\r")));
    DelayPumping(200);
    QCOMPARE(raw, QByteArray());

    // The window's handshake: "+++", 300 ms, "a".
    QVERIFY(trx.SendStrToDev(nullptr, QStringLiteral("+++")));
    DelayPumping(300);
    QVERIFY(trx.SendStrToDev(nullptr, QStringLiteral("a")));
    QTRY_COMPARE_WITH_TIMEOUT(raw, QByteArray("a+ok"), 5000);

    // Read the whole catalogue in packets of four orders.
    QVERIFY2(catalogue.DefQueryOrders(dev->Orders(), &error), qPrintable(error));
    TOrders *orders = dev->Orders();
    QVERIFY(orders->Count() > 10);
    for (int i = 0; i < orders->Count(); ++i)
        OrderAs<TQueryOrder>(orders->GetItem(i))->SetExpand(true);
    int answered = 0;
    trx.RegisterOnRcvQuery([&](TDevice *, TQueryOrder *) { ++answered; });
    QVERIFY(trx.SendStrToDev(dev, QStringLiteral("AT+E=ON\r")));
    QVERIFY(trx.SendOrdersToDev(dev, orders, 4, 80));
    QTRY_COMPARE_WITH_TIMEOUT(answered, orders->Count(), 10000);
    for (int i = 0; i < orders->Count(); ++i) {
        const TQueryOrder *q = OrderAs<TQueryOrder>(orders->GetItem(i));
        QVERIFY2(q->OrderStatus() == osSuccess, qPrintable(q->sCmdWord()));
    }
    const TQueryOrder *uart = orders->FindQueryCmd(QStringLiteral("UART"));
    QVERIFY(uart);
    QCOMPARE(uart->Params()->sParamsQueried(), QStringLiteral("115200,8,NONE,1,NFC"));

    // Save, then read back.
    TSaveOrder *save = orders->AddSave(QStringLiteral("UART"), QStringLiteral("9600,8,EVEN,1,NFC"));
    TSaveOrder *saved = nullptr;
    trx.RegisterOnRcvSave([&](TDevice *, TSaveOrder *AOrder) { saved = AOrder; });
    QVERIFY(trx.SendOrderToDev(dev, save));
    QTRY_COMPARE_WITH_TIMEOUT(saved, save, 5000);
    QCOMPARE(save->OrderStatus(), osSuccess);
    TQueryOrder *again = const_cast<TQueryOrder *>(uart);
    QVERIFY(trx.SendOrderToDev(dev, again));
    QTRY_COMPARE_WITH_TIMEOUT(again->Params()->sParamsQueried(), QStringLiteral("9600,8,EVEN,1,NFC"), 5000);

    // Back to transparent mode: AT commands go unanswered again.
    raw.clear();
    QVERIFY(trx.SendStrToDev(nullptr, QStringLiteral("AT+ENTM\r")));
    QTRY_COMPARE_WITH_TIMEOUT(raw, QByteArray("AT+ENTM\r\n+OK\r\n"), 5000);
    raw.clear();
    QVERIFY(trx.SendStrToDev(dev, QStringLiteral("AT+VER\r")));
    DelayPumping(300);
    QCOMPARE(raw, QByteArray());
    QVERIFY(trx.SetIsActive(false));
}

void TstSerialSim::answersCutIntoPieces()
{
    // At 9600 baud the read interval is 148 ms: pauses of 250 ms cut every answer into
    // chunks of 6 bytes, so echo and reply lines arrive split in the middle.
    TSerialSim sim({"--serial-config", "--serial-chunk", "6", "--serial-pause", "250"});
    QVERIFY2(!sim.Path().isEmpty(), "the simulator did not report its serial port");
    TUartTrx trx;
    QList<QByteArray> chunks;
    TCommCtrl *comm = trx.Comm();
    TReceiveDataEvent parse = comm->OnMyRcvData();
    comm->SetOnMyRcvData([&](QObject *ASender, const char *ABuf, quint16 ALen) {
        chunks << QByteArray(ABuf, ALen);
        parse(ASender, ABuf, ALen);
    });
    trx.SetTrxParam(Settings(sim.Path(), 9600));
    QVERIFY(trx.SetIsActive(true));
    TDevice *dev = trx.GetCurrentDev();
    TQueryOrder *ver = dev->Orders()->AddQuery(QStringLiteral("VER"));
    ver->Params()->Add();
    QVERIFY(trx.SendOrderToDev(dev, ver));
    QTRY_COMPARE_WITH_TIMEOUT(ver->OrderStatus(), osSuccess, 10000);
    QCOMPARE(ver->Params()->sParamsQueried(), QStringLiteral("V2.1.7"));
    QVERIFY2(chunks.size() >= 3, qPrintable(QString::number(chunks.size())));
    QCOMPARE(chunks.join(), QByteArray("AT+VER\r\n+OK=V2.1.7\r\n"));
}

void TstSerialSim::lateHandshakeIsIgnored()
{
    // The window's "a" comes 500 ms after "+++" (200 ms send wait, 300 ms pause): a module
    // that allows only 100 ms stays in transparent mode.
    TSerialSim sim({"--serial-handshake", "100"});
    QVERIFY2(!sim.Path().isEmpty(), "the simulator did not report its serial port");
    TUartTrx trx;
    QByteArray raw;
    RecordRaw(trx, &raw);
    trx.SetTrxParam(Settings(sim.Path(), 115200));
    QVERIFY(trx.SetIsActive(true));
    QVERIFY(trx.SendStrToDev(nullptr, QStringLiteral("+++")));
    DelayPumping(300);
    QVERIFY(trx.SendStrToDev(nullptr, QStringLiteral("a")));
    QVERIFY(trx.SendStrToDev(nullptr, QStringLiteral("AT+VER\r")));
    DelayPumping(200);
    QCOMPARE(raw, QByteArray("a")); // only the answer to "+++"
}

namespace {

struct TCliRun
{
    int iExit = -1;
    QString sOut;
    QString sErr;
};

// The companion reads an empty settings file of the test's own (all defaults), never a
// Cfg.ini lying beside the programs.
QString CliCfgFile()
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Cfg.ini"));
    QFile f(path);
    if (!f.exists() && f.open(QIODevice::WriteOnly))
        f.close();
    return path;
}

TCliRun RunCli(const QStringList &AArgs)
{
    QStringList args = AArgs;
    if (!args.isEmpty())
        args.insert(1, QStringLiteral("--config=") + CliCfgFile());
    QProcess proc;
    proc.start(BinDir() + QStringLiteral("/vireo-cli"), args);
    TCliRun run;
    if (!proc.waitForFinished(30000)) {
        proc.kill();
        proc.waitForFinished();
        return run;
    }
    run.iExit = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
    run.sOut = QString::fromUtf8(proc.readAllStandardOutput());
    run.sErr = QString::fromUtf8(proc.readAllStandardError());
    return run;
}

} // namespace

void TstSerialSim::companionOverSerial()
{
    TSerialSim sim({});
    QVERIFY2(!sim.Path().isEmpty(), "the simulator did not report its serial port");
    const QString port = sim.Path();

    // Transparent mode: nothing answers.
    TCliRun run = RunCli({"get", "--serial", port, "--timeout", "300", "VER"});
    QCOMPARE(run.iExit, 3);
    QVERIFY2(run.sOut.contains("VER no reply"), qPrintable(run.sOut));

    run = RunCli({"enter-config", "--serial", port});
    QVERIFY2(run.iExit == 0, qPrintable(run.sErr));
    QVERIFY2(run.sOut.contains("a+ok"), qPrintable(run.sOut));

    run = RunCli({"set", "--serial", port, "--baud", "9600", "UART=9600,8,ODD,1,NFC"});
    QVERIFY2(run.iExit == 0, qPrintable(run.sErr));
    run = RunCli({"get", "--serial", port, "UART", "VER"});
    QVERIFY2(run.iExit == 0, qPrintable(run.sErr));
    QCOMPARE(run.sOut.split('\n', Qt::SkipEmptyParts),
             (QStringList {"VER ok V2.1.7", "UART ok 9600,8,ODD,1,NFC"}));
    run = RunCli({"send", "--serial", port, "AT+MAC\\r"});
    QVERIFY2(run.iExit == 0, qPrintable(run.sErr));
    QVERIFY2(run.sOut.contains("+OK=02567F000A01"), qPrintable(run.sOut));

    run = RunCli({"leave-config", "--serial", port});
    QVERIFY2(run.iExit == 0, qPrintable(run.sErr));
    run = RunCli({"send", "--serial", port, "--timeout", "300", "AT+VER\\r"});
    QCOMPARE(run.iExit, 3);

    // Bad line settings are usage errors; a missing port fails.
    run = RunCli({"get", "--serial", port, "--parity", "Strange"});
    QCOMPARE(run.iExit, 2);
    run = RunCli({"enter-config", "--serial", port, "--stop-bits", "3"});
    QCOMPARE(run.iExit, 2);
    run = RunCli({"get", "--serial", "/dev/vireo-no-such-port"});
    QCOMPARE(run.iExit, 3);
    QVERIFY2(run.sErr.contains("Open Failure"), qPrintable(run.sErr));
}

QTEST_GUILESS_MAIN(TstSerialSim)
#include "tst_serialsim.moc"
