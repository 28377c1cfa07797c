// AT orders, their texts and parameters, and the order collection.
#include "model/uOrder.h"
#include "model/uParam.h"

#include <QtTest>

class TestOrders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paramIndexedValues();
    void paramIsChanged_data();
    void paramIsChanged();
    void joinValues_data();
    void joinValues();
    void splitValuesIntoParams_data();
    void splitValuesIntoParams();
    void replyValuesRoundTrip_data();
    void replyValuesRoundTrip();
    void looseReplyValuesKeepTheirValues_data();
    void looseReplyValuesKeepTheirValues();
    void queryOrderText();
    void saveOrderText();
    void managerAndSearchText();
    void addExCreatesKind();
    void orderClassIndex();
    void findQueryCmd();
    void clearKeepsPriorRcv();
};

void TestOrders::paramIndexedValues()
{
    TOdrParam AParam;
    AParam.SetByIndex(-1, "d");
    AParam.SetByIndex(0, "q");
    AParam.SetByIndex(1, "c");
    AParam.SetByIndex(2, "ignored");
    AParam.SetByIndex(-2, "ignored");
    QCOMPARE(AParam.sParamDef(), QStringLiteral("d"));
    QCOMPARE(AParam.sParamQueried(), QStringLiteral("q"));
    QCOMPARE(AParam.sParamChanged(), QStringLiteral("c"));
    // Any other index reads the default value.
    QCOMPARE(AParam.GetByIndex(5), QStringLiteral("d"));
    QCOMPARE(AParam.GetByIndex(-7), QStringLiteral("d"));
}

void TestOrders::paramIsChanged_data()
{
    QTest::addColumn<QString>("queried");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<bool>("isChanged");
    QTest::newRow("both empty") << "" << "" << false;
    QTest::newRow("only queried") << "1" << "" << true;
    QTest::newRow("only changed") << "" << "1" << true;
    QTest::newRow("equal") << "ON" << "ON" << false;
    QTest::newRow("case differs") << "ON" << "on" << true;
}

void TestOrders::paramIsChanged()
{
    QFETCH(QString, queried);
    QFETCH(QString, changed);
    QFETCH(bool, isChanged);
    TOdrParams AParams;
    AParams.Add();
    TOdrParam *AParam = AParams.Add();
    AParam->SetParamQueried(queried);
    AParam->SetParamChanged(changed);
    QCOMPARE(AParam->bIsChanged(), isChanged);
    QCOMPARE(AParams.bIsParamsChanged(), isChanged);
}

void TestOrders::joinValues_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("joined");
    QTest::newRow("no parameters") << QStringList{} << "";
    QTest::newRow("one empty value") << QStringList{""} << "\"\"";
    QTest::newRow("plain") << QStringList{"1", "2"} << "1,2";
    QTest::newRow("space quoted, empty last") << QStringList{"a", "b c", ""} << "a,\"b c\",";
    QTest::newRow("empty middle") << QStringList{"a", "", "b"} << "a,,b";
    QTest::newRow("comma quoted") << QStringList{"x,y"} << "\"x,y\"";
    QTest::newRow("quote doubled") << QStringList{"say \"hi\""} << "\"say \"\"hi\"\"\"";
    QTest::newRow("control char quoted") << QStringList{"a\tb"} << "\"a\tb\"";
    QTest::newRow("single quote not quoted") << QStringList{"it's"} << "it's";
}

void TestOrders::joinValues()
{
    QFETCH(QStringList, values);
    QFETCH(QString, joined);
    TOdrParams AParams;
    for (const QString &sValue : values)
        AParams.Add()->SetParamQueried(sValue);
    QCOMPARE(AParams.sParamsQueried(), joined);
    QCOMPARE(AParams.GetByIndex(0), joined);
}

void TestOrders::splitValuesIntoParams_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("result");
    QTest::addColumn<int>("taken");  // parameters that took a value
    // Three parameters that start with the values p0, p1, p2.
    QTest::newRow("fewer items") << "1,2" << QStringList{"1", "2", "p2"} << 2;
    QTest::newRow("surplus ignored") << "1,2,3,4" << QStringList{"1", "2", "3"} << 3;
    QTest::newRow("empty item keeps its place") << "1,,3" << QStringList{"1", "", "3"} << 3;
    QTest::newRow("quotes removed") << "\"b c\",x" << QStringList{"b c", "x", "p2"} << 2;
    QTest::newRow("empty text is one empty value") << "" << QStringList{"", "p1", "p2"} << 1;
}

void TestOrders::splitValuesIntoParams()
{
    QFETCH(QString, text);
    QFETCH(QStringList, result);
    QFETCH(int, taken);
    TOdrParams AParams;
    for (int i = 0; i < 3; ++i) {
        TOdrParam *AParam = AParams.Add();
        AParam->SetParamChanged(QStringLiteral("p%1").arg(i));
        AParam->SetParamDef(QStringLiteral("d"));
    }
    QCOMPARE(AParams.SetByIndex(piChanged, text), taken);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(AParams.GetItem(i)->sParamChanged(), result.at(i));
        QCOMPARE(AParams.GetItem(i)->sParamDef(), QStringLiteral("d"));  // other kinds untouched
    }
    QVERIFY(!AParams.GetItem(3));
    QVERIFY(!AParams.GetItem(-1));
    // Written as queried values, exactly the parameters that took one count as read.
    TOdrParams AFresh;
    for (int i = 0; i < 3; ++i)
        AFresh.Add()->SetParamDef(QStringLiteral("d"));
    AFresh.SetByIndex(piQueried, text);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(AFresh.GetItem(i)->bQueried(), i < taken);
}

void TestOrders::replyValuesRoundTrip_data()
{
    // Value texts as a module writes them, and the values they hold.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("plain") << "1,2,3" << QStringList{"1", "2", "3"};
    QTest::newRow("empty at start") << ",2,3" << QStringList{"", "2", "3"};
    QTest::newRow("empty in the middle") << "1,,3" << QStringList{"1", "", "3"};
    QTest::newRow("empty at the end") << "1,2," << QStringList{"1", "2", ""};
    QTest::newRow("only empties") << ",," << QStringList{"", "", ""};
    QTest::newRow("a lone pair of quotes") << "\"\"" << QStringList{""};
    QTest::newRow("blank quoted") << "\"b c\",d" << QStringList{"b c", "d"};
    QTest::newRow("leading blank quoted") << "\" a\"" << QStringList{" a"};
    QTest::newRow("comma inside quotes") << "\"x,y\",z" << QStringList{"x,y", "z"};
    QTest::newRow("quotes inside") << "\"say \"\"hi\"\"\",1" << QStringList{"say \"hi\"", "1"};
    QTest::newRow("a quote alone") << "\"\"\"\"" << QStringList{"\""};
    QTest::newRow("quoted empty among others") << "a,\"\"\"\",," << QStringList{"a", "\"", "", ""};
    QTest::newRow("tab quoted") << "\"a\tb\"" << QStringList{"a\tb"};
    QTest::newRow("single quotes are text") << "it's,'x,y'" << QStringList{"it's", "'x", "y'"};
    QTest::newRow("bytes above 0x7F") << QStringLiteral("Caf\u00e9,\u00ff\u0080") << QStringList{"Caf\u00e9", "\u00ff\u0080"};
}

void TestOrders::replyValuesRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QStringList, values);
    QCOMPARE(TOdrParams::SplitCommaText(text), values);
    // Read into parameters and joined for a save: the very text the module sent.
    TOdrParams AParams;
    for (int i = 0; i < values.size(); ++i)
        AParams.Add();
    QCOMPARE(AParams.SetByIndex(piQueried, text), int(values.size()));
    QCOMPARE(AParams.GetByIndex(piQueried), text);
}

void TestOrders::looseReplyValuesKeepTheirValues_data()
{
    // Texts no join writes: taken as they stand, so saving them back keeps the values.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("blank unquoted") << "a b,c" << QStringList{"a b", "c"};
    QTest::newRow("unterminated quote") << "\"abc" << QStringList{"\"abc"};
    QTest::newRow("unterminated quote with comma") << "\"a,b" << QStringList{"\"a", "b"};
    QTest::newRow("text after the closing quote") << "\"a\"b,c" << QStringList{"\"a\"b", "c"};
    QTest::newRow("quote inside a plain value") << "a\"b" << QStringList{"a\"b"};
    QTest::newRow("needless quotes") << "\"abc\"" << QStringList{"abc"};
}

void TestOrders::looseReplyValuesKeepTheirValues()
{
    QFETCH(QString, text);
    QFETCH(QStringList, values);
    QCOMPARE(TOdrParams::SplitCommaText(text), values);
    const QString joined = TOdrParams::JoinCommaText(std::vector<QString>(values.begin(), values.end()));
    QCOMPARE(TOdrParams::SplitCommaText(joined), values);
}

void TestOrders::queryOrderText()
{
    TOrders AOrders;
    TQueryOrder *AOrder = AOrders.AddQuery("VER");
    QCOMPARE(AOrder->sToSendText(), QStringLiteral("AT+VER\r"));
    QCOMPARE(AOrder->sToSendText().size(), 7);
    QCOMPARE(AOrder->OrderStatus(), osUnExecuted);
    QCOMPARE(AOrder->OrderClass(), TQueryOrder::Class());
    QCOMPARE(AOrder->Collection(), &AOrders);
    QCOMPARE(TQueryOrder::GetCmdRowName("VER"), QStringLiteral("cxGrid_Cmd_VER"));
    // The word goes in as it stands.
    AOrder->SetCmdWord(" uart ");
    QCOMPARE(AOrder->sToSendText(), QStringLiteral("AT+ uart \r"));
}

void TestOrders::saveOrderText()
{
    TOrders AOrders;
    TSaveOrder *ASave = AOrders.AddSave("E", "ON");
    QCOMPARE(ASave->sToSendText(), QStringLiteral("AT+E=ON\r"));
    QCOMPARE(ASave->sCmdWord(), QStringLiteral("E"));
    QCOMPARE(ASave->Params()->Count(), 0);
    QCOMPARE(AOrders.AddSave("UART", "1,2")->sToSendText(), QStringLiteral("AT+UART=1,2\r"));

    // Values go to the parameters already in the list, as changed values.
    ASave->Params()->Add();
    ASave->Params()->Add();
    ASave->SetCmdParams("WANN", "STATIC,192.168.0.7");
    QCOMPARE(ASave->Params()->GetItem(0)->sParamChanged(), QStringLiteral("STATIC"));
    QCOMPARE(ASave->Params()->GetItem(1)->sParamChanged(), QStringLiteral("192.168.0.7"));
    QCOMPARE(ASave->sToSendText(), QStringLiteral("AT+WANN=STATIC,192.168.0.7\r"));
}

void TestOrders::managerAndSearchText()
{
    QCOMPARE(TManagerOrder::EncodeToSend("Z"), QStringLiteral("AT+Z\r"));
    QCOMPARE(TSearchOrder::EncodeToSend("VIREO-SCAN"), QStringLiteral("VIREO-SCAN"));
    TOrders AOrders;
    auto *AManager = OrderAs<TManagerOrder>(AOrders.AddEx(TManagerOrder::Class()));
    QVERIFY(AManager);
    AManager->SetCmdWord("RELD");
    QCOMPARE(AManager->sToSendText(), QStringLiteral("AT+RELD\r"));
    auto *ASearch = OrderAs<TSearchOrder>(AOrders.AddEx(TSearchOrder::Class()));
    QVERIFY(ASearch);
    ASearch->SetSearchWord("abc");
    QCOMPARE(ASearch->sToSendText(), QStringLiteral("abc"));
}

void TestOrders::addExCreatesKind()
{
    TOrders AOrders;
    const TOrderClass AKinds[] = {TOrder::Class(), TQueryOrder::Class(), TSaveOrder::Class(),
                                  TManagerOrder::Class(), TSearchOrder::Class()};
    for (TOrderClass AKind : AKinds) {
        TOrder *AOrder = AOrders.AddEx(AKind);
        QVERIFY(AOrder);
        QCOMPARE(AOrder->OrderClass(), AKind);
        QCOMPARE(AOrders.GetItem(AOrders.Count() - 1), AOrder);  // appended last
    }
    // Each order is really of its kind, so the typed views work.
    QVERIFY(dynamic_cast<TQueryOrder *>(AOrders.GetItem(1)));
    QVERIFY(dynamic_cast<TSaveOrder *>(AOrders.GetItem(2)));
    QVERIFY(!OrderAs<TQueryOrder>(AOrders.GetItem(2)));
    QVERIFY(!OrderAs<TQueryOrder>(static_cast<TOrder *>(nullptr)));
    QVERIFY(!AOrders.AddEx(nullptr));
    QCOMPARE(AOrders.Count(), 5);
    QVERIFY(!AOrders.GetItem(5));
}

void TestOrders::orderClassIndex()
{
    QCOMPARE(OrderClassIndex(TQueryOrder::Class()), 0);
    QCOMPARE(OrderClassIndex(TSaveOrder::Class()), 1);
    QCOMPARE(OrderClassIndex(TManagerOrder::Class()), 2);
    QCOMPARE(OrderClassIndex(TSearchOrder::Class()), 3);
    QCOMPARE(OrderClassIndex(TOrder::Class()), -1);
    QCOMPARE(OrderClassIndex(nullptr), -1);
}

void TestOrders::findQueryCmd()
{
    TOrders AOrders;
    AOrders.AddSave("VER", "x");
    TQueryOrder *AFirst = AOrders.AddQuery("VER");
    AOrders.AddQuery("VER");
    AOrders.AddQuery("MAC");
    QCOMPARE(AOrders.FindQueryCmd("VER"), AFirst);   // the first, save order skipped
    QVERIFY(!AOrders.FindQueryCmd("ver"));             // case-sensitive
    QVERIFY(!AOrders.FindQueryCmd("NONE"));
    TOrders AOnlySaves;
    AOnlySaves.AddSave("VER", "1");
    QVERIFY(!AOnlySaves.FindQueryCmd("VER"));
}

void TestOrders::clearKeepsPriorRcv()
{
    TOrders AOrders;
    QVERIFY(AOrders.sPriorRcv().isEmpty());
    AOrders.AddQuery("A");
    AOrders.SetPriorRcv("AT+A");
    AOrders.Clear();
    QCOMPARE(AOrders.Count(), 0);
    QCOMPARE(AOrders.sPriorRcv(), QStringLiteral("AT+A"));
}

QTEST_GUILESS_MAIN(TestOrders)
#include "tst_orders.moc"
