// CAN status packets among received texts.
#include "parse/uCanStatusText.h"
#include "parse/uParseCan.h"

#include <QtTest>

#include <memory>

class TestParseCan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void packets_data();
    void packets();
    void monitorRows();
    void reports_data();
    void reports();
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

void TestParseCan::monitorRows()
{
    const QVector<TrCanRow> &rows = TCanStatusText::Rows();
    QCOMPARE(rows.size(), 22);
    QStringList names;
    int hidden = 0;
    for (const TrCanRow &r : rows) {
        names << TCanStatusText::RowName(r.CanCmd);
        QCOMPARE(TCanStatusText::FindRow(r.CanCmd), &r);
        QCOMPARE(r.sCaption.isEmpty(), r.Kind == ckHidden);
        hidden += r.Kind == ckHidden;
    }
    QCOMPARE(hidden, 2);
    QCOMPARE(names.first(), QStringLiteral("cxdtrw_01"));
    QCOMPARE(names.at(4), QStringLiteral("cxdtrw_0A"));
    QCOMPARE(names.last(), QStringLiteral("cxdtrw_13"));
    QCOMPARE(TCanStatusText::FindRow(0x10)->sCaption, QStringLiteral("CAN1 socketA连接状态"));
    QCOMPARE(TCanStatusText::FindRow(0x0D)->sCaption, QStringLiteral("串口接收数据长度"));
    QCOMPARE(TCanStatusText::InitialText(ckBuffer), QStringLiteral("正常"));
    QCOMPARE(TCanStatusText::InitialText(ckCounter), QStringLiteral("0"));
    QCOMPARE(TCanStatusText::InitialText(ckConnection), QStringLiteral("未连接"));
    QCOMPARE(TCanStatusText::InitialMark(ckConnection), cmNotConnected);
    for (int cmd : {0x05, 0x08, 0x0F, 0x14, 0x1F, 0x23, 0x24, 0x29, 0xFF})
        QVERIFY(!TCanStatusText::FindRow(quint8(cmd)));
}

void TestParseCan::reports_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mark");
    QTest::addColumn<QString>("warning");
    QTest::newRow("socket A connected") << 0x10 << 1u << true << "已连接" << int(cmConnected) << "";
    QTest::newRow("socket A value 0") << 0x10 << 0u << true << "未连接" << int(cmNotConnected) << "";
    QTest::newRow("socket A value 2") << 0x10 << 2u << true << "未连接" << int(cmNotConnected) << "";
    QTest::newRow("buffer, value 0 still overflow") << 0x01 << 0u << true << "溢出" << int(cmOverflow) << "";
    QTest::newRow("serial buffer") << 0x00 << 7u << true << "溢出" << int(cmOverflow) << "";
    QTest::newRow("counter read as signed") << 0x0B << 4294967295u << true << "-1" << int(cmNone) << "";
    QTest::newRow("counter") << 0x26 << 123456u << true << "123456" << int(cmNone) << "";
    QTest::newRow("hidden row: nothing, no warning") << 0x09 << 5u << true << "" << int(cmNone) << "";
    QTest::newRow("unknown 07") << 0x07 << 5u << false << "" << int(cmNone) << "收到未知CAN状态上报, CMD:7, Value:5";
    QTest::newRow("unknown 2A") << 0x2A << 12u << false << "" << int(cmNone) << "收到未知CAN状态上报, CMD:2A, Value:12";
    QTest::newRow("unknown, signed value") << 0xFF << 0xFFFFFFFEu << false << "" << int(cmNone)
                                           << "收到未知CAN状态上报, CMD:FF, Value:-2";
}

void TestParseCan::reports()
{
    QFETCH(int, cmd);
    QFETCH(quint32, value);
    QFETCH(bool, known);
    QFETCH(QString, text);
    QFETCH(int, mark);
    QFETCH(QString, warning);
    const TrCanReportView v = TCanStatusText::Describe(quint8(cmd), value);
    QCOMPARE(v.bKnown, known);
    QCOMPARE(v.Row != nullptr, known);
    QCOMPARE(v.sText, text);
    QCOMPARE(int(v.Mark), mark);
    QCOMPARE(v.sWarning, warning);
}

QTEST_GUILESS_MAIN(TestParseCan)
#include "tst_parsecan.moc"
