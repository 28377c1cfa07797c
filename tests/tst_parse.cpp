// Search answers into devices; received text into lines matched to orders; reply judging.
#include "parse/uParseImpl.h"

#include <QtTest>

#include <memory>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Local address and port, peer address and port, index.
TrSocketBinding PeerBinding()
{
    return {QStringLiteral("198.18.0.1"), 48899, QStringLiteral("198.18.0.7"), 48899, 0};
}

}  // namespace

class TestParse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchFields_data();
    void searchFields();
    void addNewDev_data();
    void addNewDev();
    void cutLines_data();
    void cutLines();
    void matchInOnePacket();
    void matchAcrossPackets();
    void replyCutAcrossPackets();
    void noEchoNoMatch();
    void echoFollowedByEcho();
    void sameTextGoesToFirst();
    void repeatedReplyListedTwice();
    void emptyTextChangesNothing();
    void queryReply_data();
    void queryReply();
    void saveReply_data();
    void saveReply();
    void throughInterfaces();
};

void TestParse::searchFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("plain with CR LF") << "1.2.3.4,MAC,N,V\r\n" << QStringList{"1.2.3.4", "MAC", "N", "V"};
    QTest::newRow("space splits") << "a,M 1,b" << QStringList{"a", "M", "1", "b"};
    QTest::newRow("quoted keeps space") << "a,\"M 1\",b" << QStringList{"a", "M 1", "b"};
    QTest::newRow("doubled quote") << "\"x\"\"y\",z" << QStringList{"x\"y", "z"};
    QTest::newRow("unterminated quote") << "a,\"b,c" << QStringList{"a", "b,c"};
    QTest::newRow("two commas") << "a,,b" << QStringList{"a", "", "b"};
    QTest::newRow("leading comma") << ",a" << QStringList{"", "a"};
    QTest::newRow("trailing comma") << "a,b," << QStringList{"a", "b", ""};
    QTest::newRow("comma then space at end") << "a, " << QStringList{"a"};
    QTest::newRow("blanks around commas") << " \ta , b\r\n" << QStringList{"a", "b"};
    QTest::newRow("NUL ends the text") << QString::fromLatin1("a,b\0,c", 6) << QStringList{"a", "b"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("blanks only") << " \r\n" << QStringList{};
}

void TestParse::searchFields()
{
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    QCOMPARE(TMultiOrderParse::SplitSearchFields(text), fields);
}

void TestParse::addNewDev_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");  // empty: no device expected
    QTest::newRow("answer with CR LF") << "192.168.0.7,A1B2C3D4E5F6,M1,V1.0\r\n" << "M1";
    QTest::newRow("quoted name with space") << "192.168.0.7,A1B2C3D4E5F6,\"M 1\",V1.0" << "M 1";
    QTest::newRow("padded with NULs") << QString::fromLatin1("192.168.0.7,A1B2C3D4E5F6,M1,V1.0\0\0", 35) << "M1";
    QTest::newRow("unquoted space: five fields") << "192.168.0.7,A1B2C3D4E5F6,M 1,V1.0" << "";
    QTest::newRow("five fields") << "192.168.0.7,A1B2C3D4E5F6,M1,V1.0,x" << "";
    QTest::newRow("three fields") << "192.168.0.7,A1B2C3D4E5F6,M1" << "";
    QTest::newRow("trailing comma") << "192.168.0.7,A1B2C3D4E5F6,M1,V1.0," << "";
    QTest::newRow("bad IP") << "192.168.0.300,A1B2C3D4E5F6,M1,V1.0" << "";
    QTest::newRow("MAC with colons") << "192.168.0.7,A1:B2:C3:D4:E5:F6,M1,V1.0" << "";
    QTest::newRow("fields swapped") << "A1B2C3D4E5F6,192.168.0.7,M1,V1.0" << "";
    QTest::newRow("empty") << "" << "";
}

void TestParse::addNewDev()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    TDevices ADevs;
    TMultiOrderParse AParse("VIREO-SCAN");
    TDevice *ADev = AParse.AddNewDev(&ADevs, text, PeerBinding());
    if (name.isEmpty()) {
        QVERIFY(!ADev);
        QCOMPARE(ADevs.Count(), 0);
        return;
    }
    QVERIFY(ADev);
    QCOMPARE(ADevs.Count(), 1);
    QCOMPARE(ADev->DsIp(), QStringLiteral("192.168.0.7"));
    QCOMPARE(ADev->DsMac(), QStringLiteral("A1B2C3D4E5F6"));
    QCOMPARE(ADev->DsName(), name);
    QCOMPARE(ADev->DsVer(), QStringLiteral("V1.0"));
    QCOMPARE(ADev->BindPeerIP(), QStringLiteral("198.18.0.7"));
    QCOMPARE(ADev->BindIP(), QStringLiteral("198.18.0.1"));
    QVERIFY(!AParse.AddNewDev(nullptr, text, PeerBinding()));
}

void TestParse::cutLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one line with CR LF") << "a\r\n" << QStringList{"a", ""};
    QTest::newRow("no CR LF") << "abc" << QStringList{"abc"};
    QTest::newRow("lone CR and LF do not cut") << "a\rb\nc\r\nd" << QStringList{"a\rb\nc", "d"};
    QTest::newRow("empty lines kept") << "\r\n\r\nx" << QStringList{"", "", "x"};
    QTest::newRow("stray CR before CR LF") << "+OK=5\r\r\n" << QStringList{"+OK=5\r", ""};
}

void TestParse::cutLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(TMultiOrderParse::CutLines(text), lines);
}

void TestParse::matchInOnePacket()
{
    TOrders AOrders;
    TQueryOrder *A = AOrders.AddQuery("A");
    TQueryOrder *B = AOrders.AddQuery("B");
    TMultiOrderParse AParse;
    const TOrderArray AResult = AParse.GetArrOrder(
        &AOrders, "AT+A" + CRLF + "+OK=1" + CRLF + "AT+B" + CRLF + "+OK=2" + CRLF);
    QCOMPARE(AResult, (TOrderArray{A, B}));
    QCOMPARE(A->sNewRcv(), QStringLiteral("+OK=1"));
    QCOMPARE(B->sNewRcv(), QStringLiteral("+OK=2"));
    QCOMPARE(AOrders.sPriorRcv(), QStringLiteral("+OK=2"));
    // Matching does not judge.
    QCOMPARE(A->OrderStatus(), osUnExecuted);
}

void TestParse::matchAcrossPackets()
{
    TOrders AOrders;
    TQueryOrder *A = AOrders.AddQuery("A");
    TMultiOrderParse AParse;
    QVERIFY(AParse.GetArrOrder(&AOrders, "AT+A" + CRLF).empty());
    QCOMPARE(AOrders.sPriorRcv(), QStringLiteral("AT+A"));
    QCOMPARE(AParse.GetArrOrder(&AOrders, "+OK=1" + CRLF), (TOrderArray{A}));
    QCOMPARE(A->sNewRcv(), QStringLiteral("+OK=1"));
}

void TestParse::replyCutAcrossPackets()
{
    TOrders AOrders;
    TQueryOrder *A = AOrders.AddQuery("A");
    A->Params()->Add()->SetParamQueried("old");
    TMultiOrderParse AParse;
    QCOMPARE(AParse.GetArrOrder(&AOrders, "AT+A" + CRLF + "+O"), (TOrderArray{A}));
    QCOMPARE(A->sNewRcv(), QStringLiteral("+O"));
    QCOMPARE(AParse.GetQueryOrder(A, A->Params(), A->sNewRcv()), osFailure);
    QCOMPARE(A->Params()->GetItem(0)->sParamQueried(), QStringLiteral("old"));
    QVERIFY(AParse.GetArrOrder(&AOrders, "K=1" + CRLF).empty());
    QCOMPARE(AOrders.sPriorRcv(), QStringLiteral("K=1"));
}

void TestParse::noEchoNoMatch()
{
    TOrders AOrders;
    AOrders.AddQuery("A");
    AOrders.SetPriorRcv("something else");
    TMultiOrderParse AParse;
    QVERIFY(AParse.GetArrOrder(&AOrders, "+OK=1" + CRLF).empty());
    QCOMPARE(AOrders.sPriorRcv(), QStringLiteral("+OK=1"));
}

void TestParse::echoFollowedByEcho()
{
    TOrders AOrders;
    TQueryOrder *A = AOrders.AddQuery("A");
    TQueryOrder *B = AOrders.AddQuery("B");
    TMultiOrderParse AParse;
    const TOrderArray AResult =
        AParse.GetArrOrder(&AOrders, "AT+A" + CRLF + "AT+B" + CRLF + "+OK=2" + CRLF);
    QCOMPARE(AResult, (TOrderArray{A, B}));
    QCOMPARE(A->sNewRcv(), QStringLiteral("AT+B"));
    QCOMPARE(AParse.GetQueryOrder(A, A->Params(), A->sNewRcv()), osFailure);
    QCOMPARE(B->sNewRcv(), QStringLiteral("+OK=2"));
}

void TestParse::sameTextGoesToFirst()
{
    TOrders AOrders;
    TQueryOrder *AFirst = AOrders.AddQuery("A");
    AOrders.AddQuery("A");
    // A save order's text can equal an echo too; kind plays no part.
    TSaveOrder *ASave = AOrders.AddSave("E", "ON");
    TMultiOrderParse AParse;
    const TOrderArray AResult = AParse.GetArrOrder(
        &AOrders, "AT+A" + CRLF + "+OK=1" + CRLF + "AT+E=ON" + CRLF + "+OK" + CRLF);
    QCOMPARE(AResult, (TOrderArray{AFirst, ASave}));
    QCOMPARE(ASave->sNewRcv(), QStringLiteral("+OK"));
    QVERIFY(AOrders.GetItem(1)->sNewRcv().isEmpty());
}

void TestParse::repeatedReplyListedTwice()
{
    TOrders AOrders;
    TQueryOrder *A = AOrders.AddQuery("A");
    TMultiOrderParse AParse;
    const TOrderArray AResult = AParse.GetArrOrder(
        &AOrders, "AT+A" + CRLF + "+OK=1" + CRLF + "AT+A" + CRLF + "+OK=2" + CRLF);
    QCOMPARE(AResult, (TOrderArray{A, A}));
    QCOMPARE(A->sNewRcv(), QStringLiteral("+OK=2"));
}

void TestParse::emptyTextChangesNothing()
{
    TOrders AOrders;
    AOrders.AddQuery("A");
    AOrders.SetPriorRcv("AT+A");
    TMultiOrderParse AParse;
    QVERIFY(AParse.GetArrOrder(&AOrders, "").empty());
    QVERIFY(AParse.GetArrOrder(&AOrders, CRLF + CRLF).empty());
    QCOMPARE(AOrders.sPriorRcv(), QStringLiteral("AT+A"));
    QVERIFY(AParse.GetArrOrder(nullptr, "AT+A" + CRLF).empty());
}

void TestParse::queryReply_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("values");  // queried values of three parameters after
    const QStringList AOld{"q0", "q1", "q2"};
    QTest::newRow("two values") << "+OK=1,2" << int(osSuccess) << QStringList{"1", "2", "q2"};
    QTest::newRow("stray CR") << "+OK=5\r" << int(osSuccess) << QStringList{"5", "q1", "q2"};
    // Only the head is the reply's mark; a value keeps whatever it holds.
    QTest::newRow("+OK= inside a value") << "+OK=a,+OK=b" << int(osSuccess) << QStringList{"a", "+OK=b", "q2"};
    QTest::newRow("value ending in +OK=") << "+OK=x+OK=" << int(osSuccess) << QStringList{"x+OK=", "q1", "q2"};
    QTest::newRow("empty value keeps its place") << "+OK=1,,3" << int(osSuccess) << QStringList{"1", "", "3"};
    QTest::newRow("quoted value") << "+OK=\"b c\",x" << int(osSuccess) << QStringList{"b c", "x", "q2"};
    QTest::newRow("no values: one empty value") << "+OK=" << int(osSuccess) << QStringList{"", "q1", "q2"};
    QTest::newRow("error answer") << "+ERR=-2" << int(osFailure) << AOld;
    QTest::newRow("echo") << "AT+A" << int(osFailure) << AOld;
    QTest::newRow("lower case") << "+ok=1" << int(osFailure) << AOld;
    QTest::newRow("save-style reply") << "+OK" << int(osFailure) << AOld;
    QTest::newRow("leading space") << " +OK=1" << int(osFailure) << AOld;
}

void TestParse::queryReply()
{
    QFETCH(QString, line);
    QFETCH(int, status);
    QFETCH(QStringList, values);
    TOrders AOrders;
    TQueryOrder *A = AOrders.AddQuery("A");
    for (int i = 0; i < 3; ++i)
        A->Params()->Add()->SetParamQueried(QStringLiteral("q%1").arg(i));
    A->SetOrderStatus(osWaitResult);
    TMultiOrderParse AParse;
    QCOMPARE(int(AParse.GetQueryOrder(A, A->Params(), line)), status);
    QCOMPARE(int(A->OrderStatus()), status);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(A->Params()->GetItem(i)->sParamQueried(), values.at(i));
    // Missing order or parameter list: judged all the same, nothing crashes.
    QCOMPARE(int(AParse.GetQueryOrder(nullptr, nullptr, line)), status);
}

void TestParse::saveReply_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("status");
    QTest::newRow("+OK") << "+OK" << int(osSuccess);
    QTest::newRow("+OK=1") << "+OK=1" << int(osSuccess);
    QTest::newRow("+ok") << "+ok" << int(osFailure);
    QTest::newRow("+ERR") << "+ERR=-1" << int(osFailure);
    QTest::newRow("empty") << "" << int(osFailure);
}

void TestParse::saveReply()
{
    QFETCH(QString, line);
    QFETCH(int, status);
    TOrders AOrders;
    TSaveOrder *ASave = AOrders.AddSave("E", "ON");
    TMultiOrderParse AParse;
    QCOMPARE(int(AParse.GetSaveOrder(ASave, line)), status);
    QCOMPARE(int(ASave->OrderStatus()), status);
}

void TestParse::throughInterfaces()
{
    // The transceivers hold one instance per face through shared pointers.
    std::shared_ptr<IParseSearch> ASearch = std::make_shared<TMultiOrderParse>("VIREO-SCAN");
    std::shared_ptr<IParseOrder> AOrderParse = std::make_shared<TMultiOrderParse>("VIREO-SCAN");
    TDevices ADevs;
    TDevice *ADev = ASearch->AddNewDev(&ADevs, "198.18.0.7,A1B2C3D4E5F6,M1,V1", PeerBinding());
    QVERIFY(ADev);
    TQueryOrder *AVer = ADev->Orders()->AddQuery("VER");
    AVer->Params()->Add();
    const TOrderArray AResult = AOrderParse->GetArrOrder(ADev->Orders(), "AT+VER" + CRLF + "+OK=2.1" + CRLF);
    QCOMPARE(AResult, (TOrderArray{AVer}));
    QCOMPARE(AOrderParse->GetQueryOrder(AVer, AVer->Params(), AVer->sNewRcv()), osSuccess);
    QCOMPARE(AVer->Params()->GetItem(0)->sParamQueried(), QStringLiteral("2.1"));
}

QTEST_GUILESS_MAIN(TestParse)
#include "tst_parse.moc"
