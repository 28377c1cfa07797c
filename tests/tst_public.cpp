// Text, hexadecimal and address helpers.
#include "support/uPublic.h"

#include <QCoreApplication>
#include <QDir>
#include <QtTest>

class TestPublic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void processValues();
    void cfgFileName();
    void strFunctions();
    void splitComma_data();
    void splitComma();
    void splitStrOtherSeparator();
    void tryStrToInt32_data();
    void tryStrToInt32();
    void isIp_data();
    void isIp();
    void isMac_data();
    void isMac();
    void hexStrToBytes_data();
    void hexStrToBytes();
    void hexRoundTrip();
    void bytesTextRoundTrip();
};

void TestPublic::processValues()
{
    QCOMPARE(gsDefSearchWord.size(), 10);
    QCOMPARE(gsBroadcastIp, QStringLiteral("255.255.255.255"));
    QCOMPARE(giDefSearchPort, quint16(48899));
    QCOMPARE(giDefSendOrdersDelayMs, 80);
    QVERIFY(!gbDebug);
}

void TestPublic::cfgFileName()
{
    const QString sName = GetCfgFileName();
    QCOMPARE(sName, QCoreApplication::applicationDirPath() + QStringLiteral("/Cfg.ini"));
    // A chosen file, relative to the working folder of the moment, until reset.
    SetCfgFileName(QStringLiteral("sub/Other.ini"));
    QCOMPARE(GetCfgFileName(), QDir::currentPath() + QStringLiteral("/sub/Other.ini"));
    SetCfgFileName(QString());
    QCOMPARE(GetCfgFileName(), sName);
}

void TestPublic::strFunctions()
{
    QVERIFY(StrContains("AT+VER", "VER"));
    QVERIFY(!StrContains("AT+VER", "ver"));
    QVERIFY(!StrContains("AT+VER", ""));

    // Left to right without overlaps: "aaa" minus "aa" leaves "a".
    QCOMPARE(StrRemove("aaa", "aa"), QStringLiteral("a"));
    QCOMPARE(StrRemove("abc", ""), QStringLiteral("abc"));
    // Each removal works on the result of the previous one.
    QCOMPARE(StrRemoveAll("+OK=1\r,+OK=2\r\n", {"+OK=", "\r", "\n"}), QStringLiteral("1,2"));
    QCOMPARE(StrRemoveAll("a+O+OK=K=b", {"+OK="}), QStringLiteral("a+OK=b"));

    QVERIFY(StrStartsWith("", ""));
    QVERIFY(StrStartsWith("+OK=1", ""));
    QVERIFY(StrStartsWith("+OK=1", "+OK"));
    QVERIFY(!StrStartsWith("+ok=1", "+OK"));
    QVERIFY(!StrStartsWith("+O", "+OK"));
    QVERIFY(StrEndsWith("AT+E\r", "\r"));
    QVERIFY(!StrEndsWith("\r", "E\r"));
    QVERIFY(StrEndsWith("", ""));
}

void TestPublic::splitComma_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("empty pieces dropped") << "1,2,,3" << QStringList{"1", "2", "3"};
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("only commas") << ",,," << QStringList{};
    QTest::newRow("trailing comma") << "a,b," << QStringList{"a", "b"};
    QTest::newRow("single quotes keep commas") << "a,'b,c',d" << QStringList{"a", "'b,c'", "d"};
    QTest::newRow("double quotes keep commas") << "\"x,y\",z" << QStringList{"\"x,y\"", "z"};
    QTest::newRow("unclosed quote runs to end") << "a,'b,c" << QStringList{"a", "'b,c"};
    QTest::newRow("other quote inside") << "'a\"b',c" << QStringList{"'a\"b'", "c"};
    QTest::newRow("spaces stay") << " a , b" << QStringList{" a ", " b"};
    QTest::newRow("CR LF cut and skipped") << "1,2\r\n3\r\n" << QStringList{"1", "2", "3"};
    QTest::newRow("lone CR ends piece") << "5\r" << QStringList{"5"};
    QTest::newRow("CR LF inside quotes kept") << "'a\r\nb'" << QStringList{"'a\r\nb'"};
}

void TestPublic::splitComma()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    QCOMPARE(SplitComma(text), pieces);
}

void TestPublic::splitStrOtherSeparator()
{
    QCOMPARE(SplitStr("1..2.3.4", '.'), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(SplitStr("a,b", '.'), (QStringList{"a,b"}));
}

void TestPublic::tryStrToInt32_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "192" << true << 192;
    QTest::newRow("leading spaces") << "  7" << true << 7;
    QTest::newRow("plus") << "+7" << true << 7;
    QTest::newRow("minus") << "-7" << true << -7;
    QTest::newRow("dollar hex") << "$FF" << true << 255;
    QTest::newRow("x hex lower") << "xff" << true << 255;
    QTest::newRow("X hex") << "X1a" << true << 26;
    QTest::newRow("0x hex") << "0x10" << true << 16;
    QTest::newRow("0X hex") << "0XaB" << true << 171;
    QTest::newRow("signed hex") << "-$10" << true << -16;
    QTest::newRow("max") << "2147483647" << true << 2147483647;
    QTest::newRow("min") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("hex max") << "$7FFFFFFF" << true << 2147483647;
    QTest::newRow("leading zeros") << "000000000000012" << true << 12;
    QTest::newRow("overflow") << "2147483648" << false << 0;
    QTest::newRow("negative overflow") << "-2147483649" << false << 0;
    QTest::newRow("hex overflow") << "$100000000" << false << 0;
    QTest::newRow("long overflow") << "99999999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("spaces only") << "   " << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("prefix only") << "0x" << false << 0;
    QTest::newRow("dollar only") << "$" << false << 0;
    QTest::newRow("trailing space") << "7 " << false << 0;
    QTest::newRow("trailing letter") << "7a" << false << 0;
    QTest::newRow("hex digit in decimal") << "1F" << false << 0;
    QTest::newRow("double sign") << "--1" << false << 0;
    QTest::newRow("tab not skipped") << "\t1" << false << 0;
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("\xd9\xa3") << false << 0;
}

void TestPublic::tryStrToInt32()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    qint32 iValue = 12345;
    QCOMPARE(TryStrToInt32(text, iValue), ok);
    QCOMPARE(iValue, ok ? value : 12345);  // untouched on failure
}

void TestPublic::isIp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("dotted"); // the plain dotted-decimal form (IsDottedIpv4)
    QTest::newRow("plain") << "192.168.0.7" << true << true;
    QTest::newRow("broadcast") << "255.255.255.255" << true << true;
    QTest::newRow("zeros") << "0.0.0.0" << true << true;
    QTest::newRow("empty piece dropped") << "1..2.3.4" << true << false;
    QTest::newRow("hex piece") << "$FF.0.0.1" << true << false;
    QTest::newRow("0x piece") << "1.2.3.0x10" << true << false;
    QTest::newRow("leading zero") << "010.2.3.4" << true << false;
    QTest::newRow("four digits") << "1.2.3.0255" << true << false;
    QTest::newRow("plus sign") << "+1.2.3.4" << true << false;
    QTest::newRow("leading space") << " 1.2.3.4" << true << false;
    QTest::newRow("three pieces") << "1.2.3" << false << false;
    QTest::newRow("five pieces") << "1.2.3.4.5" << false << false;
    QTest::newRow("256") << "1.2.3.256" << false << false;
    QTest::newRow("negative") << "-1.2.3.4" << false << false;
    QTest::newRow("letter") << "1.2.3.x" << false << false;
    QTest::newRow("trailing space") << "1.2.3.4 " << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("١.2.3.4") << false << false;
}

void TestPublic::isIp()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(bool, dotted);
    QCOMPARE(IsIp(text), ok);
    QCOMPARE(IsDottedIpv4(text), dotted);
}

void TestPublic::isMac_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("ok");
    QTest::newRow("upper") << "A1B2C3D4E5F6" << "" << true;
    QTest::newRow("lower") << "a1b2c3d4e5f6" << "" << true;
    QTest::newRow("dashes") << "A1-B2-C3-D4-E5-F6" << "" << false;
    QTest::newRow("11 digits") << "A1B2C3D4E5F" << "" << false;
    QTest::newRow("13 digits") << "A1B2C3D4E5F60" << "" << false;
    QTest::newRow("non-hex") << "A1B2C3D4E5G6" << "" << false;
    QTest::newRow("colon") << "A1B2C3D4E5:6" << "" << false;
    QTest::newRow("prefix ok") << "A1B2C3D4E5F6" << "A1B2" << true;
    QTest::newRow("prefix other case") << "A1B2C3D4E5F6" << "a1" << false;
    QTest::newRow("empty") << "" << "" << false;
}

void TestPublic::isMac()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(bool, ok);
    QCOMPARE(IsMac(text, prefix), ok);
}

void TestPublic::hexStrToBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("spaced") << "41 54 0D" << QByteArray("\x41\x54\x0D");
    QTest::newRow("lower case") << "0a0B" << QByteArray("\x0A\x0B");
    QTest::newRow("bad pair") << "4154G0" << QByteArray();
    QTest::newRow("odd length") << "415" << QByteArray("\x41");
    QTest::newRow("odd bad last ignored") << "41Z" << QByteArray("\x41");
    QTest::newRow("space inside a pair") << "4 1" << QByteArray("\x41");
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("spaces only") << "   " << QByteArray();
    QTest::newRow("CR is not hex") << "41\r\n" << QByteArray();
    QTest::newRow("high bytes") << "FF80" << QByteArray("\xFF\x80");
    QTest::newRow("fullwidth digit") << QString::fromUtf8("4\xef\xbc\x91") << QByteArray();
}

void TestPublic::hexStrToBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(HexStrToBytes(text), bytes);
}

void TestPublic::hexRoundTrip()
{
    const QByteArray AData("\x41\x54\x0D", 3);
    QCOMPARE(BufToHexStr(AData.constData(), 3, " "), QStringLiteral("41 54 0D "));
    QCOMPARE(BytesToHexStr(AData, ""), QStringLiteral("41540D"));
    QCOMPARE(BufToHexStr(AData.constData(), 0, " "), QString());

    QByteArray AAll;
    for (int i = 0; i < 256; ++i)
        AAll.append(char(i));
    QCOMPARE(HexStrToBytes(BytesToHexStr(AAll, " ")), AAll);
    QCOMPARE(HexStrToBytes(BytesToHexStr(AAll, "")), AAll);
}

void TestPublic::bytesTextRoundTrip()
{
    QByteArray AAll;
    for (int i = 0; i < 256; ++i)
        AAll.append(char(i));
    const QString sText = BufToStr(AAll.constData(), int(AAll.size()));
    QCOMPARE(sText.size(), 256);
    QCOMPARE(sText.at(0xB5).unicode(), ushort(0xB5));
    QCOMPARE(BytesToStr(AAll), sText);
    QCOMPARE(StrToBytes(sText), AAll);
    QCOMPARE(StrToBytes(QString(QChar(0x4E2D))), QByteArray("?"));
}

QTEST_GUILESS_MAIN(TestPublic)
#include "tst_public.moc"
