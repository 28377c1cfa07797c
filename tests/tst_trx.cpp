// Transceiver base: batch send, sends to selected devices, received text turned into
// events, and the rule that nothing in use is freed while a batch pumps messages.
#include "trx/uTRX.h"

#include "parse/uParseImpl.h"

#include <QPointer>
#include <QtTest>

namespace {

// A transport that records what would go on the wire and counts the pauses.
class TRecordingTrx : public TTrx
{
public:
    TRecordingTrx()
    {
        SetDelayFunc([this](int AiMs) {
            Pauses << AiMs;
            if (OnPause)
                OnPause();
        });
    }
    QStringList Packets;
    QList<TDevice *> Targets;
    QList<int> Pauses;
    QStringList Warnings;
    std::function<void()> OnPause;
    int Searches = 0;

    TDevice *GetCurrentDev() override { return nullptr; }
    void SetCurrentDev(TDevice *) override {}
    TDevices *GetDevices() override { return &FDevices; }
    QString GetDevsRowCaption() override { return TDevices::GetDevsRowCaption(&FDevices); }
    void SetTrxParam(const std::any &) override {}
    bool GetIsActive() override { return true; }
    bool SetIsActive(bool) override { return true; }
    bool Search() override
    {
        if (RefusedWhileBusy(QStringLiteral("搜索设备")))
            return false;
        ++Searches;
        FDevices.Clear();
        return true;
    }
    TRichEditCtrl *CreatLogCtrl(TLogPane *) override { return nullptr; }
    void RegisterOnCanStatus(TRcvCanStatusEvent) override {}

protected:
    bool DoSendStrToDev(TDevice *ADev, const QString &AsStr) override
    {
        Targets << ADev;
        Packets << AsStr;
        return true;
    }
    void DoLogWarn(const QString &AsMsg) override { Warnings << AsMsg; }
};

TDevice *AddDevice(TTrx &ATrx, const QString &AsMac, bool AbChecked = true)
{
    const TrSocketBinding b{QStringLiteral("198.18.0.1"), 48899, QStringLiteral("198.18.0.7"), 48899, 0};
    TDevice *dev = ATrx.Devices()->AddEx(QStringLiteral("198.18.0.7"), QStringLiteral("M"), AsMac,
                                         QStringLiteral("V1"), b);
    dev->SetDbChecked(AbChecked);
    return dev;
}

// Orders from a pattern: Q = expanded query, q = query not expanded, S = save, M = manager.
void FillOrders(TOrders *AOrders, const QString &APattern)
{
    for (int i = 0; i < APattern.size(); ++i) {
        const QString word = QStringLiteral("C%1").arg(i + 1);
        switch (APattern.at(i).toLatin1()) {
        case 'Q':
        case 'q':
            AOrders->AddQuery(word)->SetExpand(APattern.at(i) == u'Q');
            break;
        case 'S':
            AOrders->AddSave(word, QStringLiteral("1"));
            break;
        case 'M':
            static_cast<TManagerOrder *>(AOrders->AddEx(TManagerOrder::Class()))->SetCmdWord(word);
            break;
        }
    }
}

} // namespace

class TestTrx : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void batchSend_data();
    void batchSend();
    void singleSendsKeepStatus();
    void sendToSelectedDevices();
    void batchToSelectedDevices();
    void repliesRaiseEvents();
    void repliesJudgedWithoutHandlers();
    void searchAnswerRaisesNewDev();
    void nothingFreedWhileBatchRuns();
    void transceiverFreedDuringPause();
};

void TestTrx::batchSend_data()
{
    QTest::addColumn<QString>("orders");
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QList<int>>("packetSizes"); // orders per packet, in sending order
    QTest::addColumn<QString>("waiting");        // 'W' for each order left osWaitResult

    QTest::newRow("seven by three") << "QQQQQQQ" << 3 << 80 << QList<int>{3, 3, 1} << "WWWWWWW";
    QTest::newRow("seven, count 0: one packet") << "QQQQQQQ" << 0 << 80 << QList<int>{7} << "WWWWWWW";
    QTest::newRow("one per packet") << "QQQ" << 1 << 80 << QList<int>{1, 1, 1} << "WWW";
    QTest::newRow("hidden queries at the end") << "QQQqq" << 10 << 80 << QList<int>{3} << "WWW--";
    QTest::newRow("hidden query in the middle") << "QqQ" << 2 << 80 << QList<int>{2} << "W-W";
    QTest::newRow("saves and manager orders always go") << "SqMQ" << 2 << 80 << QList<int>{2, 1} << "W-WW";
    QTest::newRow("all hidden") << "qqq" << 1 << 80 << QList<int>{} << "---";
    QTest::newRow("empty collection") << "" << 1 << 80 << QList<int>{} << "";
    QTest::newRow("no pause when delay is 0") << "QQ" << 1 << 0 << QList<int>{1, 1} << "WW";
    QTest::newRow("no pause when delay is negative") << "QQ" << 1 << -5 << QList<int>{1, 1} << "WW";
}

void TestTrx::batchSend()
{
    QFETCH(QString, orders);
    QFETCH(int, maxCount);
    QFETCH(int, delayMs);
    QFETCH(QList<int>, packetSizes);
    QFETCH(QString, waiting);

    TRecordingTrx trx;
    TDevice *dev = AddDevice(trx, QStringLiteral("A1B2C3D4E5F6"));
    TOrders *list = dev->Orders();
    FillOrders(list, orders);
    QVERIFY(trx.SendOrdersToDev(dev, list, quint16(maxCount), delayMs));

    // Rebuild the expected packets from the orders that take part, in collection order.
    QStringList sent;
    for (int i = 0; i < list->Count(); ++i)
        if (waiting.at(i) == u'W')
            sent << list->GetItem(i)->sToSendText();
    QStringList expected;
    int at = 0;
    for (int size : packetSizes) {
        expected << sent.mid(at, size).join(QString());
        at += size;
    }
    QCOMPARE(at, sent.size());
    QCOMPARE(trx.Packets, expected);
    QCOMPARE(trx.Pauses.size(), delayMs > 0 ? packetSizes.size() : 0);
    for (int p : trx.Pauses)
        QCOMPARE(p, delayMs);
    for (int i = 0; i < list->Count(); ++i)
        QCOMPARE(list->GetItem(i)->OrderStatus(), waiting.at(i) == u'W' ? osWaitResult : osUnExecuted);
    QVERIFY(!trx.GetIsBusy());
}

void TestTrx::singleSendsKeepStatus()
{
    TRecordingTrx trx;
    TDevice *dev = AddDevice(trx, QStringLiteral("A1B2C3D4E5F6"));
    TQueryOrder *q = dev->Orders()->AddQuery(QStringLiteral("VER"));
    QVERIFY(trx.SendOrderToDev(dev, q));
    QCOMPARE(trx.Packets, QStringList{QStringLiteral("AT+VER\r")});
    QCOMPARE(q->OrderStatus(), osUnExecuted);
    QVERIFY(trx.Pauses.isEmpty());
}

void TestTrx::sendToSelectedDevices()
{
    TRecordingTrx trx;
    TDevice *a = AddDevice(trx, QStringLiteral("AAAAAAAAAAAA"), true);
    AddDevice(trx, QStringLiteral("BBBBBBBBBBBB"), false);
    TDevice *c = AddDevice(trx, QStringLiteral("CCCCCCCCCCCC"), true);
    QVERIFY(trx.SendStrToDevs(QStringLiteral("AT+Z\r")));
    QCOMPARE(trx.Targets, (QList<TDevice *>{a, c}));

    trx.Targets.clear();
    a->SetDbChecked(false);
    c->SetDbChecked(false);
    QVERIFY(trx.SendStrToDevs(QStringLiteral("AT+Z\r")));
    QVERIFY(trx.Targets.isEmpty());
}

void TestTrx::batchToSelectedDevices()
{
    TRecordingTrx trx;
    TDevice *a = AddDevice(trx, QStringLiteral("AAAAAAAAAAAA"), true);
    AddDevice(trx, QStringLiteral("BBBBBBBBBBBB"), false);
    TDevice *c = AddDevice(trx, QStringLiteral("CCCCCCCCCCCC"), true);
    TOrders shared;
    FillOrders(&shared, QStringLiteral("QQQ"));
    QVERIFY(trx.SendOrdersToDevs(&shared, 2, 10));
    QCOMPARE(trx.Targets, (QList<TDevice *>{a, a, c, c}));
    QCOMPARE(trx.Pauses.size(), 4);
}

void TestTrx::repliesRaiseEvents()
{
    TRecordingTrx trx;
    TDevice *dev = AddDevice(trx, QStringLiteral("A1B2C3D4E5F6"));
    TOrders *list = dev->Orders();
    TQueryOrder *query = list->AddQuery(QStringLiteral("UART"));
    query->Params()->Add();
    query->Params()->Add();
    TSaveOrder *save = list->AddSave(QStringLiteral("NAME"), QStringLiteral("X"));
    auto *manager = static_cast<TManagerOrder *>(list->AddEx(TManagerOrder::Class()));
    manager->SetCmdWord(QStringLiteral("Z"));

    QList<TOrder *> seen;
    QList<TOrderStatus> statusAtEvent;
    trx.RegisterOnRcvQuery([&](TDevice *ADev, TQueryOrder *AOrder) {
        QCOMPARE(ADev, dev);
        seen << AOrder;
        statusAtEvent << AOrder->OrderStatus();
    });
    trx.RegisterOnRcvSave([&](TDevice *ADev, TSaveOrder *AOrder) {
        QCOMPARE(ADev, dev);
        seen << AOrder;
        statusAtEvent << AOrder->OrderStatus();
    });
    // The echo of the save arrives in one datagram, its reply in the next.
    trx.PerformParseOrder(dev, QStringLiteral("AT+UART\r\n+OK=115200,8N1\r\nAT+NAME=X\r\n"));
    trx.PerformParseOrder(dev, QStringLiteral("+OK\r\nAT+Z\r\n+OK\r\n"));
    QCOMPARE(seen, (QList<TOrder *>{query, save}));
    QCOMPARE(statusAtEvent, (QList<TOrderStatus>{osSuccess, osSuccess}));
    QCOMPARE(query->Params()->GetByIndex(piQueried), QStringLiteral("115200,8N1"));
    QCOMPARE(manager->OrderStatus(), osUnExecuted);

    // An error reply is judged a failure and still raises the event.
    seen.clear();
    trx.PerformParseOrder(dev, QStringLiteral("AT+UART\r\nERR=-2\r\n"));
    QCOMPARE(seen, QList<TOrder *>{query});
    QCOMPARE(query->OrderStatus(), osFailure);
    QCOMPARE(query->Params()->GetByIndex(piQueried), QStringLiteral("115200,8N1"));
}

void TestTrx::repliesJudgedWithoutHandlers()
{
    TRecordingTrx trx;
    TDevice *dev = AddDevice(trx, QStringLiteral("A1B2C3D4E5F6"));
    TQueryOrder *query = dev->Orders()->AddQuery(QStringLiteral("VER"));
    query->Params()->Add();
    // characters beyond one byte pass through the code page as '?'
    trx.PerformParseOrder(dev, QStringLiteral("AT+VER\r\n+OK=V1\u4E2D\r\n"));
    QCOMPARE(query->OrderStatus(), osSuccess);
    QCOMPARE(query->Params()->GetByIndex(piQueried), QStringLiteral("V1?"));
}

void TestTrx::searchAnswerRaisesNewDev()
{
    TRecordingTrx trx;
    QList<TDevice *> found;
    trx.RegisterOnNewDev([&](TDevice *ADev) { found << ADev; });
    const TrSocketBinding b{QStringLiteral("198.18.0.1"), 0, QStringLiteral("198.18.0.7"), 48899, 1};
    trx.PerformParseSearch(QStringLiteral("198.18.0.7,A1B2C3D4E5F6,M1,V1.0\r\n"), b);
    trx.PerformParseSearch(QStringLiteral("not an answer"), b);
    QCOMPARE(found.size(), 1);
    QCOMPARE(trx.Devices()->Count(), 1);
    QCOMPARE(found.first()->DsMac(), QStringLiteral("A1B2C3D4E5F6"));
    QCOMPARE(found.first()->BindIndex(), 1);
}

void TestTrx::nothingFreedWhileBatchRuns()
{
    // During the pauses of a batch, replies run their handlers; a handler that searches
    // or starts another batch (a new read) is refused, so the device and the orders the
    // batch walks stay alive and unchanged.
    TRecordingTrx trx;
    TDevice *dev = AddDevice(trx, QStringLiteral("A1B2C3D4E5F6"));
    TOrders *list = dev->Orders();
    FillOrders(list, QStringLiteral("QQQQ"));
    int pause = 0;
    bool searchResult = true;
    bool nestedResult = true;
    trx.OnPause = [&] {
        ++pause;
        const QString word = QStringLiteral("C%1").arg(pause);
        trx.PerformParseOrder(dev, QStringLiteral("AT+%1\r\n+OK=%2\r\n").arg(word).arg(pause));
        QVERIFY(trx.GetIsBusy());
    };
    trx.RegisterOnRcvQuery([&](TDevice *, TQueryOrder *AOrder) {
        if (AOrder->sCmdWord() == QLatin1String("C2")) {
            searchResult = trx.Search();
            nestedResult = trx.SendOrdersToDev(dev, list, 1, 0);
        }
    });
    QVERIFY(trx.SendOrdersToDev(dev, list, 1, 50));
    QVERIFY(!searchResult);
    QVERIFY(!nestedResult);
    QCOMPARE(trx.Searches, 0);
    QCOMPARE(trx.Devices()->Count(), 1);
    QCOMPARE(trx.Packets.size(), 4);
    QCOMPARE(trx.Warnings.size(), 2);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(list->GetItem(i)->OrderStatus(), osSuccess);

    // Once the batch is over, a search goes ahead.
    QVERIFY(!trx.GetIsBusy());
    QVERIFY(trx.Search());
    QCOMPARE(trx.Devices()->Count(), 0);
}

void TestTrx::transceiverFreedDuringPause()
{
    auto *trx = new TRecordingTrx;
    TDevice *dev = AddDevice(*trx, QStringLiteral("A1B2C3D4E5F6"));
    FillOrders(dev->Orders(), QStringLiteral("QQQ"));
    QPointer<TTrx> watch(trx);
    trx->OnPause = [trx] { delete trx; };
    QVERIFY(!trx->SendOrdersToDev(dev, dev->Orders(), 1, 10));
    QVERIFY(watch.isNull());
}

QTEST_GUILESS_MAIN(TestTrx)
#include "tst_trx.moc"
