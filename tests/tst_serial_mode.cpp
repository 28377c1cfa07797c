// Serial mode of the main window: the settings drop-down (defaults, stored texts, the record
// handed to the transceiver), the port switch and the three commands following the port, the
// configuration handshake on the wire, and a port that vanishes while open.
#include "PtyPair.h"
#include "Screenshot.h"
#include "SimLauncher.h"
#include "ui/app/uSoftCfg.h"

#include "support/uHostUtils.h"
#include "trx/uUartTrx.h"
#include "ui/app/uDropDownCombo.h"
#include "ui/serial/uSerialMode.h"
#include "ui/serial/uSerialSettings.h"

#include <QAction>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

class TstSerialMode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstRunDefaults();
    void storedTexts_data();
    void storedTexts();
    void settingsReachTheTransceiver();
    void switchFollowsThePort();
    void configHandshakeOnTheWire();
    void againstTheSimulator();
};

void TstSerialMode::firstRunDefaults()
{
    TSerialSettings s;
    QCOMPARE(s.ComboCommName()->currentText(), QString());
    QCOMPARE(s.ComboBaud()->currentText(), QStringLiteral("115200"));
    QCOMPARE(s.ComboBaud()->count(), 12);
    QCOMPARE(s.ComboParity()->currentIndex(), 0);
    QCOMPARE(s.ComboByteSize()->currentText(), ByteSizeToStr(TByteSize::_8));
    QCOMPARE(s.ComboStopBits()->currentText(), StopBitsToStr(TStopBits::_1));
    QCOMPARE(s.ComboFC()->currentText(), QStringLiteral("NFC"));
    // Every box is named by its caption and reachable by keyboard.
    const QStringList captions{"串口号", "波特率", "校验位", "数据位", "停止位", "流   控"};
    for (int i = 0; i < captions.size(); ++i) {
        QCOMPARE(s.Combos().at(i)->accessibleName(), captions.at(i));
        QVERIFY(s.Combos().at(i)->focusPolicy() & Qt::TabFocus);
    }
    // No stored settings at all is the same as a first run.
    TSoftCfg none{QString()};
    s.RegisterTexts(&none);
    QCOMPARE(s.ComboBaud()->currentText(), QStringLiteral("115200"));
    QCOMPARE(s.ComboFC()->currentText(), QStringLiteral("NFC"));
}

void TstSerialMode::storedTexts_data()
{
    QTest::addColumn<QString>("parity");
    QTest::addColumn<QString>("byteSize");
    QTest::addColumn<QString>("stopBits");
    QTest::addColumn<QString>("fc");
    QTest::addColumn<QString>("expected");   // parity|bytes|stop|fc after restoring

    QTest::newRow("all valid") << "Even" << "_7" << "_2" << "FC" << "Even|_7|_2|FC";
    QTest::newRow("bad parity") << "even" << "_7" << "_2" << "FC" << "None|_7|_2|FC";
    QTest::newRow("bad data bits") << "Odd" << "8" << "_1_5" << "NFC" << "Odd|_8|_1_5|NFC";
    QTest::newRow("bad stop bits and flow") << "Mark" << "_5" << "1" << "RTS" << "Mark|_5|_1|NFC";
}

void TstSerialMode::storedTexts()
{
    QFETCH(QString, parity);
    QFETCH(QString, byteSize);
    QFETCH(QString, stopBits);
    QFETCH(QString, fc);
    QFETCH(QString, expected);
    TSerialSettings s;
    QSignalSpy changed(&s, &TSerialSettings::paramsChanged);
    // The window's store of control texts holds them from the last run.
    TSoftCfg cfg{QString()};
    const QMap<QString, QString> seed{{"dxBarComboCommName", "/dev/pts/7"}, {"dxBarComboBaud", "9600"},
                                      {"dxBarComboParity", parity},         {"dxBarComboByteSize", byteSize},
                                      {"dxBarComboStopBits", stopBits},     {"dxBarComboFC", fc}};
    for (auto it = seed.begin(); it != seed.end(); ++it)
        cfg.SetText(it.key(), it.value());
    s.RegisterTexts(&cfg);
    QVERIFY(!changed.isEmpty());
    QCOMPARE(s.ComboCommName()->currentText(), QStringLiteral("/dev/pts/7"));
    QCOMPARE(s.ComboBaud()->currentText(), QStringLiteral("9600"));
    QCOMPARE(QStringList({s.ComboParity()->currentText(), s.ComboByteSize()->currentText(),
                          s.ComboStopBits()->currentText(), s.ComboFC()->currentText()})
                 .join('|'),
             expected);
    // What is stored is what is shown.
    QMap<QString, QString> stored;
    for (const QString &name : cfg.Names())
        stored.insert(name, cfg.Text(name));
    QCOMPARE(stored.value("dxBarComboCommName"), QStringLiteral("/dev/pts/7"));
    QCOMPARE(stored.value("dxBarComboParity"), expected.section('|', 0, 0));
    QCOMPARE(stored.value("dxBarComboFC"), expected.section('|', 3, 3));
    if (QByteArray(QTest::currentDataTag()) == "all valid") {
        s.show();
        SaveShot(&s, QStringLiteral("serial-settings"));
    }
    // The port box is refilled with the system's ports when it drops down; the typed text stays.
    s.ComboCommName()->Refill();
    QCOMPARE(s.ComboCommName()->currentText(), QStringLiteral("/dev/pts/7"));
    QCOMPARE(s.ComboCommName()->count(), GetSerialPortList().size());
}

void TstSerialMode::settingsReachTheTransceiver()
{
    TSerialSettings s;
    TUartTrx trx;
    TSerialMode mode(&s);
    mode.SetTrx(&trx);
    s.ComboCommName()->setEditText(QStringLiteral("/dev/ttyUSB3"));
    s.ComboBaud()->setCurrentText(QStringLiteral("9600"));
    s.ComboParity()->setCurrentText(QStringLiteral("Odd"));
    s.ComboStopBits()->setCurrentText(QStringLiteral("_2"));
    s.ComboFC()->setCurrentText(QStringLiteral("FC"));
    // Each change is applied at once.
    QCOMPARE(trx.Comm()->CommName(), QStringLiteral("/dev/ttyUSB3"));
    QCOMPARE(trx.Comm()->BaudRate(), 9600u);
    QCOMPARE(trx.Comm()->Parity(), TParity::Odd);
    QCOMPARE(trx.Comm()->StopBits(), TStopBits::_2);
    QVERIFY(trx.Comm()->Outx_CtsFlow());
    // A baud text that is no number is used as 115200.
    s.ComboBaud()->setCurrentText(QStringLiteral("fast"));
    QCOMPARE(s.OpenComParams().BaudRate, 115200u);
    QCOMPARE(trx.Comm()->BaudRate(), 115200u);
    QCOMPARE(s.OpenComParams().iReadIntervalTimeout, 20);
    // A fresh serial transceiver gets the settings on the switch.
    TUartTrx fresh;
    mode.SetTrx(&fresh);
    QCOMPARE(fresh.Comm()->CommName(), QStringLiteral("/dev/ttyUSB3"));
}

void TstSerialMode::switchFollowsThePort()
{
    NEED_PTY(pty);
    TSerialSettings s;
    TSerialMode mode(&s);
    QList<QAction *> commands{mode.ActionEnCfg(), mode.ActionUartQuery(), mode.ActionEntm()};
    auto enabled = [&] {
        QString e;
        for (QAction *a : commands)
            e += a->isEnabled() ? '1' : '0';
        return e;
    };
    // No serial transceiver (network mode): nothing to switch.
    QVERIFY(!mode.ActionUartOpen()->isEnabled());
    TUartTrx trx;
    mode.SetTrx(&trx);
    QCOMPARE(mode.ActionUartOpen()->text(), QStringLiteral("打开串口"));
    QCOMPARE(enabled(), QStringLiteral("000"));

    // A port that cannot be opened leaves the switch up.
    s.ComboCommName()->setEditText(QStringLiteral("/dev/vireo-no-such-port"));
    mode.ActionUartOpen()->trigger();
    QCOMPARE(mode.ActionUartOpen()->text(), QStringLiteral("打开串口"));
    QVERIFY(!mode.ActionUartOpen()->isChecked());
    QCOMPARE(enabled(), QStringLiteral("000"));

    s.ComboCommName()->setEditText(pty.SlavePath());
    mode.ActionUartOpen()->trigger();
    QVERIFY(trx.GetIsActive());
    QCOMPARE(mode.ActionUartOpen()->text(), QStringLiteral("关闭串口"));
    QVERIFY(mode.ActionUartOpen()->isChecked());
    QCOMPARE(enabled(), QStringLiteral("111"));
    QSignalSpy read(&mode, &TSerialMode::readParamsRequested);
    mode.ActionUartQuery()->trigger();
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.at(0).at(0).value<TDevice *>(), trx.GetCurrentDev());

    mode.ActionUartOpen()->trigger();
    QVERIFY(!trx.GetIsActive());
    QCOMPARE(mode.ActionUartOpen()->text(), QStringLiteral("打开串口"));
    QCOMPARE(enabled(), QStringLiteral("000"));

    // The far end goes away while the port is open: the next idle update turns the switch back.
    mode.ActionUartOpen()->trigger();
    QCOMPARE(enabled(), QStringLiteral("111"));
    pty.HangUp();
    QTRY_COMPARE_WITH_TIMEOUT(mode.ActionUartOpen()->text(), QStringLiteral("打开串口"), 3000);
    QVERIFY(!mode.ActionUartOpen()->isChecked());
    QCOMPARE(enabled(), QStringLiteral("000"));
}

void TstSerialMode::configHandshakeOnTheWire()
{
    NEED_PTY(pty);
    TSerialSettings s;
    TSerialMode mode(&s);
    TUartTrx trx;
    mode.SetTrx(&trx);
    s.ComboCommName()->setEditText(pty.SlavePath());
    QVERIFY(mode.ActionUartOpenExecute());

    // Watch the far end while the handshake runs: "+++" first, "a" at least 300 ms later.
    QByteArray seen;
    qint64 plusAt = -1, aAt = -1;
    QElapsedTimer clock;
    clock.start();
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, this, [&] {
        seen += pty.Take();
        if (plusAt < 0 && seen.contains("+++"))
            plusAt = clock.elapsed();
        if (aAt < 0 && seen.endsWith('a'))
            aAt = clock.elapsed();
    });
    watch.start();
    QVERIFY(mode.ActionEnCfgExecute());
    QTRY_VERIFY(aAt >= 0);
    watch.stop();
    QCOMPARE(seen, QByteArray("+++a"));
    QVERIFY2(aAt - plusAt >= TSerialMode::cEnCfgWaitMs - 10, qPrintable(QString::number(aAt - plusAt)));

    QVERIFY(mode.ActionEntmExecute());
    QTRY_COMPARE(pty.Received(), QByteArray("AT+ENTM\r"));
    pty.Take();

    // A transport switch during the wait: the "a" goes nowhere and nothing breaks.
    QVERIFY(mode.ActionUartCloseExecute());
    auto *gone = new TUartTrx;
    mode.SetTrx(gone);
    gone->SetTrxParam(std::any(s.OpenComParams()));
    QVERIFY(gone->SetIsActive(true));
    QTimer::singleShot(400, gone, [&] { delete gone; mode.SetTrx(nullptr); });
    QVERIFY(!mode.ActionEnCfgExecute());
    QTest::qWait(100);
    QCOMPARE(pty.Received(), QByteArray("+++"));
}

void TstSerialMode::againstTheSimulator()
{
    QProcess sim;
    const QString path = StartSerialSimulator(sim);
    QVERIFY2(!path.isEmpty(), qPrintable(SimulatorError()));

    TSerialSettings s;
    TSerialMode mode(&s);
    TUartTrx trx;
    QByteArray raw;
    TCommCtrl *comm = trx.Comm();
    const TReceiveDataEvent parse = comm->OnMyRcvData();
    comm->SetOnMyRcvData([&](QObject *ASender, const char *ABuf, quint16 ALen) {
        raw.append(ABuf, ALen);
        parse(ASender, ABuf, ALen);
    });
    mode.SetTrx(&trx);
    s.ComboCommName()->setEditText(path);
    mode.ActionUartOpen()->trigger();
    QVERIFY(trx.GetIsActive());
    mode.ActionEnCfg()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(raw, QByteArray("a+ok"), 5000);
    raw.clear();
    mode.ActionEntm()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(raw, QByteArray("AT+ENTM\r\n+OK\r\n"), 5000);
    mode.ActionUartOpen()->trigger();
    QVERIFY(!trx.GetIsActive());
    sim.terminate();
    sim.waitForFinished(5000);
}

QTEST_MAIN(TstSerialMode)
#include "tst_serial_mode.moc"
