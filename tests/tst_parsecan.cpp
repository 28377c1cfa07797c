// CAN status packets among received texts.
#include "parse/uParseCan.h"

#include <QtTest>

#include <memory>

class TestParseCan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void packets_data();
    void packets();
};

void TestParseCan::packets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<quint32>("value");
    QTest::newRow("spaced") << "AA 00 10 00 00 00 01 55" << true << 0x10 << 1u;
    QTest::newRow("lower case, space inside") << "aa0010000000 0155" << true << 0x10 << 1u;
    QTest::newRow("unsigned value") << "AA 00 25 80 00 00 00 55" << true << 0x25 << 2147483648u;
    QTest::newRow("all value bytes") << "AA00FF12345678 55" << true << 0xFF << 0x12345678u;
    QTest::newRow("odd LF ignored") << "AA00100000000155\n" << true << 0x10 << 1u;
    QTest::newRow("CR LF after") << "AA00100000000155\r\n" << false << 0 << 0u;
    QTest::newRow("byte 1 not zero") << "AA 01 10 00 00 00 01 55" << false << 0 << 0u;
    QTest::newRow("bad start") << "AB 00 10 00 00 00 01 55" << false << 0 << 0u;
    QTest::newRow("bad end") << "AA 00 10 00 00 00 01 56" << false << 0 << 0u;
    QTest::newRow("seven bytes") << "AA 00 10 00 00 01 55" << false << 0 << 0u;
    QTest::newRow("nine bytes") << "AA 00 10 00 00 00 00 01 55" << false << 0 << 0u;
    QTest::newRow("AT reply") << "+OK" << false << 0 << 0u;
    QTest::newRow("AT reply of 16 characters") << "+OK=1234567890AB" << false << 0 << 0u;
    QTest::newRow("empty") << "" << false << 0 << 0u;
    QTest::newRow("long text") << QString(2000, QLatin1Char('A')) << false << 0 << 0u;
}

void TestParseCan::packets()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, cmd);
    QFETCH(quint32, value);
    QCOMPARE(TCanStatusParse::IsCanPacket(text), valid);
    std::shared_ptr<IParseCan> AParse = std::make_shared<TCanStatusParse>();
    const TrCanStatus AStatus = AParse->GetCanStatus(text);
    QCOMPARE(AStatus.bValid, valid);
    if (valid) {
        QCOMPARE(int(AStatus.CanCmd), cmd);
        QCOMPARE(AStatus.CanValue, value);
    }
}

QTEST_GUILESS_MAIN(TestParseCan)
#include "tst_parsecan.moc"
