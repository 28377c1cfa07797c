// The search beyond the local segment: range texts (CIDR, first-last, one address) and their
// refusals, the pacing of the sender (counted against a clock of the test's own, never timed),
// and, in a test network with a router, modules behind it that a broadcast search never finds
// but a range search does, joining the registry like broadcast answers.
#include "trx/uIpRange.h"
#include "trx/uRangeSearch.h"
#include "trx/uTokenBucket.h"
#include "trx/uUdpTrx.h"

#include "SimLauncher.h"
#include "TestNet.h"
#include "support/uIpv4.h"
#include "support/uPublic.h"

#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(TeIpRangeError)

namespace {

quint32 Ip(const char *AText)
{
    quint32 ip = 0;
    ParseIpv4(QString::fromLatin1(AText), ip);
    return ip;
}

QStringList DeviceIps(TDevices *ADevs)
{
    QStringList out;
    for (int i = 0; i < ADevs->Count(); ++i)
        out << ADevs->GetItem(i)->DsIp();
    out.sort();
    return out;
}

// A UDP server on loopback only, on a port of the system's choice: the range search's sends go
// to loopback addresses nobody listens at, inside a namespace of the test's own (a range search
// runs in test namespaces only, even on loopback).
struct TLoopbackSvr
{
    TUdpSvr svr;
    TLoopbackSvr()
    {
        svr.SetLocalIpSource([](QStringList &AList) {
            AList = QStringList{QStringLiteral("127.0.0.1")};
            return 1;
        });
    }
};

} // namespace

class TstRangeSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseRange_data();
    void parseRange();
    void parseSeveralRanges();
    void tokenBucket();
    void pacedByTheClock();
    void refusals();
    void cancel();
    void routerHidesModulesFromBroadcast();
};

void TstRangeSearch::parseRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TeIpRangeError>("error");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    QTest::newRow("/24") << "198.18.3.0/24" << reNone << "198.18.3.0" << "198.18.3.255";
    QTest::newRow("host bits ignored") << "198.18.3.77/24" << reNone << "198.18.3.0" << "198.18.3.255";
    QTest::newRow("/16 is the largest") << "10.1.2.3/16" << reNone << "10.1.0.0" << "10.1.255.255";
    QTest::newRow("/32") << "198.18.3.9/32" << reNone << "198.18.3.9" << "198.18.3.9";
    QTest::newRow("blanks") << "  198.18.3.0 / 30 " << reNone << "198.18.3.0" << "198.18.3.3";
    QTest::newRow("first-last") << "198.18.3.10-198.18.4.20" << reNone << "198.18.3.10" << "198.18.4.20";
    QTest::newRow("first-last with blanks") << "198.18.3.10 - 198.18.3.10" << reNone << "198.18.3.10"
                                            << "198.18.3.10";
    QTest::newRow("one address") << "198.19.16.5" << reNone << "198.19.16.5" << "198.19.16.5";
    QTest::newRow("65,536 by first-last") << "10.0.0.0-10.0.255.255" << reNone << "10.0.0.0" << "10.0.255.255";

    QTest::newRow("/15 too large") << "10.0.0.0/15" << reTooLarge << "" << "";
    QTest::newRow("65,537 too large") << "10.0.0.0-10.1.0.0" << reTooLarge << "" << "";
    QTest::newRow("/0 too large") << "0.0.0.0/0" << reTooLarge << "" << "";
    QTest::newRow("reversed") << "198.18.3.20-198.18.3.10" << reReversed << "" << "";
    QTest::newRow("prefix 33") << "198.18.3.0/33" << reBadPrefix << "" << "";
    QTest::newRow("prefix empty") << "198.18.3.0/" << reBadPrefix << "" << "";
    QTest::newRow("prefix signed") << "198.18.3.0/+24" << reBadPrefix << "" << "";
    QTest::newRow("prefix not a number") << "198.18.3.0/x" << reBadPrefix << "" << "";
    QTest::newRow("octet 256") << "198.18.3.256" << reBadAddress << "" << "";
    QTest::newRow("three octets") << "198.18.3/24" << reBadAddress << "" << "";
    QTest::newRow("leading zero") << "198.18.3.010-198.18.3.20" << reBadAddress << "" << "";
    QTest::newRow("name") << "modules.local" << reBadAddress << "" << "";
    QTest::newRow("word") << "all" << reSyntax << "" << "";
    QTest::newRow("both forms") << "198.18.3.0/24-198.18.4.0" << reSyntax << "" << "";
    QTest::newRow("two dashes") << "1.1.1.1-1.1.1.2-1.1.1.3" << reSyntax << "" << "";
    QTest::newRow("empty") << "   " << reEmpty << "" << "";
}

void TstRangeSearch::parseRange()
{
    QFETCH(QString, text);
    QFETCH(TeIpRangeError, error);
    QFETCH(QString, first);
    QFETCH(QString, last);
    TrIpRange r{1, 1};
    QCOMPARE(ParseIpRange(text, r), error);
    if (error != reNone) {
        QCOMPARE(r, (TrIpRange{1, 1}));   // untouched
        QVERIFY(!IpRangeErrorText(error, text).isEmpty());
        return;
    }
    QCOMPARE(Ipv4Text(r.uiFirst), first);
    QCOMPARE(Ipv4Text(r.uiLast), last);
}

void TstRangeSearch::parseSeveralRanges()
{
    std::vector<TrIpRange> ranges;
    int bad = -2;
    // Overlapping and adjoining ranges are joined: no address is asked twice.
    QCOMPARE(ParseIpRanges({"198.18.3.0/24", "", "198.18.3.200-198.18.4.10", "198.18.4.11", "198.18.9.1"}, ranges,
                           &bad),
             reNone);
    QCOMPARE(bad, -1);
    QCOMPARE(ranges.size(), size_t(2));
    QCOMPARE(ranges[0].Text(), QStringLiteral("198.18.3.0-198.18.4.11"));
    QCOMPARE(ranges[1].Text(), QStringLiteral("198.18.9.1"));
    QCOMPARE(AddressCount(ranges), quint64(256 + 12 + 1));

    QCOMPARE(ParseIpRanges({"198.18.3.0/24", "198.18.3.300"}, ranges, &bad), reBadAddress);
    QCOMPARE(bad, 1);
    QVERIFY(ranges.empty());
    // Two /16s are each allowed, not together; the same /16 twice is one.
    QCOMPARE(ParseIpRanges({"10.1.0.0/16", "10.2.0.0/16"}, ranges, &bad), reTooLarge);
    QCOMPARE(bad, -1);
    QCOMPARE(ParseIpRanges({"10.1.0.0/16", "10.1.0.0-10.1.255.255"}, ranges, &bad), reNone);
    QCOMPARE(AddressCount(ranges), quint64(65536));
    QCOMPARE(ParseIpRanges({"", " "}, ranges, &bad), reEmpty);
    QCOMPARE(IpRangeErrorText(reTooLarge, "10.0.0.0/15"),
             QStringLiteral("地址范围 \"10.0.0.0/15\" 太大: 一次最多搜索 65536 个地址(/16)"));
}

void TstRangeSearch::tokenBucket()
{
    qint64 now = 0;
    TTokenBucket b(2000, 100, [&] { return now; });
    QCOMPARE(b.Take(1000), 1);   // starts with one
    QCOMPARE(b.Take(1000), 0);
    QCOMPARE(b.UsUntilNext(), qint64(500));
    now += 250;
    QCOMPARE(b.Take(1000), 0);   // half a token
    now += 250;
    QCOMPARE(b.Take(1000), 1);
    // Over one second in steps of a millisecond: exactly the rate.
    int sent = 0;
    for (int i = 0; i < 1000; ++i) {
        now += 1000;
        sent += b.Take(1000);
    }
    QCOMPARE(sent, 2000);
    // A stall of ten seconds gives one burst, not 20,000 at once.
    now += 10000000;
    QCOMPARE(b.Take(100000), 100);
    // A clock that goes back changes nothing.
    now -= 5000000;
    QCOMPARE(b.Take(100000), 0);
}

void TstRangeSearch::pacedByTheClock()
{
    TTestNet net;
    net.AddNamespace("lo");
    VIREO_REQUIRE_TESTNET(net);
    VIREO_ENTER_NS(scope, net.Ns("lo"));
    TLoopbackSvr lo;
    QVERIFY2(lo.svr.F5Bindings(0), qPrintable(lo.svr.LastError()));
    qint64 now = 0;
    TRangeSearch rs(&lo.svr);
    rs.SetClock([&] { return now; });
    rs.SetRate(2000);
    rs.SetAnswerWaitMs(0);
    QSignalSpy finished(&rs, &TRangeSearch::finished);
    std::vector<TrIpRange> ranges{{Ip("127.0.10.0"), Ip("127.0.11.255")}};   // 512 addresses
    QVERIFY2(rs.Start(ranges, {}, gsDefSearchWord, 9), qPrintable(rs.LastError()));
    QCOMPARE(rs.Total(), quint64(512));
    QCOMPARE(rs.Sent(), quint64(1));   // the first at once
    // 100 turns a millisecond apart: two datagrams each.
    for (int i = 0; i < 100; ++i) {
        now += 1000;
        rs.Turn();
    }
    QCOMPARE(rs.Sent(), quint64(201));
    // Held up for a second: one burst of 50 ms worth, not a flood.
    now += 1000000;
    rs.Turn();
    QCOMPARE(rs.Sent(), quint64(301));
    // At a high rate a turn of the event loop still sends no more than its share.
    rs.Cancel();
    rs.SetRate(100000);
    QVERIFY(rs.Start(ranges, {}, gsDefSearchWord, 9));
    now += 50000;
    rs.Turn();
    QCOMPARE(rs.Sent(), quint64(1 + TRangeSearch::ciMaxPerTurn));
    // The rest, turn by turn, then the end.
    while (rs.IsRunning() && rs.Done() < rs.Total()) {
        now += 50000;
        rs.Turn();
    }
    QCOMPARE(rs.Sent(), quint64(512));
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(finished.last().at(0).toBool(), false);
    QCOMPARE(rs.SendErrors(), quint64(0));
}

void TstRangeSearch::refusals()
{
    TTestNet net;
    net.AddNamespace("lo");
    VIREO_REQUIRE_TESTNET(net);
    VIREO_ENTER_NS(scope, net.Ns("lo"));
    TLoopbackSvr lo;
    QVERIFY(lo.svr.F5Bindings(0));
    TRangeSearch rs(&lo.svr);
    const std::vector<TrIpRange> one{{Ip("127.0.10.1"), Ip("127.0.10.1")}};
    QVERIFY(!rs.Start({}, {}, gsDefSearchWord, 9));
    QCOMPARE(rs.LastError(), QStringLiteral("没有指定搜索的地址范围"));
    QVERIFY(!rs.Start(one, {"127.0.10.300"}, gsDefSearchWord, 9));
    QVERIFY(rs.LastError().contains("127.0.10.300"));
    QVERIFY(!rs.Start({{Ip("10.1.0.0"), Ip("10.1.255.255")}}, {"127.0.10.255"}, gsDefSearchWord, 9));
    QVERIFY(rs.LastError().contains("65537"));
    QVERIFY(!rs.Start(one, {}, QStringLiteral("VIREO\u4e2d"), 9));
    QVERIFY(!rs.IsRunning());
    QCOMPARE(rs.Sent(), quint64(0));
    rs.SetRate(1);
    QVERIFY(rs.Start({{Ip("127.0.10.1"), Ip("127.0.10.3")}}, {}, gsDefSearchWord, 9));
    QVERIFY(!rs.Start(one, {}, gsDefSearchWord, 9));   // one at a time
    QCOMPARE(rs.LastError(), QStringLiteral("范围搜索正在进行"));
    // The transport switched away under it: the search ends and says why.
    QSignalSpy finished(&rs, &TRangeSearch::finished);
    lo.svr.SetActive(false);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(rs.LastError(), QStringLiteral("UDP服务已关闭, 范围搜索中止"));
}

void TstRangeSearch::cancel()
{
    TTestNet net;
    net.AddNamespace("lo");
    VIREO_REQUIRE_TESTNET(net);
    VIREO_ENTER_NS(scope, net.Ns("lo"));
    TLoopbackSvr lo;
    QVERIFY(lo.svr.F5Bindings(0));
    TRangeSearch rs(&lo.svr);
    rs.SetRate(100);
    QSignalSpy finished(&rs, &TRangeSearch::finished);
    QVERIFY(rs.Start({{Ip("127.0.10.0"), Ip("127.0.13.255")}}, {}, gsDefSearchWord, 9));
    QTest::qWait(50);
    rs.Cancel();
    QCOMPARE(finished.size(), 1);   // before Cancel returns
    QCOMPARE(finished.first().at(0).toBool(), true);
    const quint64 sent = rs.Sent();
    QVERIFY(sent < rs.Total());
    QTest::qWait(100);
    QCOMPARE(rs.Sent(), sent);   // nothing after the cancel
    QCOMPARE(finished.size(), 1);
}

void TstRangeSearch::routerHidesModulesFromBroadcast()
{
    TTestNet net;
    net.BuildStandard(1);
    net.AddRouter();
    net.AddAddresses(net.Ns("far"), "net", "198.19.16.1", 20);
    VIREO_REQUIRE_TESTNET(net);
    QVERIFY2(StartSimulator(net, net.Ns("mod"), {"--ip", TTestNet::cModIp1}), qPrintable(SimulatorError()));
    QVERIFY2(StartSimulator(net, net.Ns("far"), {"--ip", "198.19.16.1", "--modules", "20"}),
             qPrintable(SimulatorError()));

    VIREO_ENTER_NS(scope, net.Ns("wb"));
    TUdpTrx trx;
    QList<TDevice *> announced;
    trx.RegisterOnNewDev([&](TDevice *ADev) { announced << ADev; });
    QVERIFY(trx.Search());
    QTest::qWait(700);
    // The broadcast stops at the router: only the module of the local subnet answers.
    QCOMPARE(DeviceIps(trx.GetDevices()), QStringList{TTestNet::cModIp1});

    TRangeSearch rs(trx.UdpSvr());
    QSignalSpy finished(&rs, &TRangeSearch::finished);
    QSignalSpy progress(&rs, &TRangeSearch::progress);
    std::vector<TrIpRange> ranges;
    QCOMPARE(ParseIpRanges({"198.19.16.0/24"}, ranges), reNone);
    // A directed broadcast to the far subnet is not forwarded either.
    QVERIFY2(rs.Start(ranges, {TTestNet::cFarBroadcast}, trx.sSearchWord(), trx.iSearchPort()), qPrintable(rs.LastError()));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(rs.Sent(), quint64(257));
    QCOMPARE(rs.NoRoute(), quint64(0));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toULongLong(), quint64(257));
    QTRY_COMPARE(trx.GetDevices()->Count(), 21);
    // They joined the list as broadcast answers do: announced, on the binding they came in on.
    QCOMPARE(announced.size(), 21);
    for (int i = 0; i < trx.GetDevices()->Count(); ++i) {
        const TDevice *d = trx.GetDevices()->GetItem(i);
        QCOMPARE(d->BindIP(), QString(TTestNet::cWbIp1));
        QCOMPARE(d->BindIndex(), 0);
        QCOMPARE(d->BindPeerIP(), d->DsIp());
    }
    const TDevice *far5 = trx.GetDevices()->GetItem(1 + 4);
    QVERIFY(far5->DsIp().startsWith("198.19.16."));
    QVERIFY(!far5->DsMac().isEmpty());

    // "Add device" by one address: a range of one, after a fresh search.
    QVERIFY(trx.Search());
    QTest::qWait(300);
    QCOMPARE(trx.GetDevices()->Count(), 1);
    QVERIFY(rs.Start({{Ip("198.19.16.7"), Ip("198.19.16.7")}}, {}, trx.sSearchWord(), trx.iSearchPort()));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 5000);
    QTRY_COMPARE(DeviceIps(trx.GetDevices()), (QStringList{TTestNet::cModIp1, "198.19.16.7"}));
    // An address of this host is not asked; one without a route is counted.
    QVERIFY(rs.Start({{Ip("198.18.1.1"), Ip("198.18.1.1")}, {Ip("203.0.113.9"), Ip("203.0.113.9")}}, {},
                     trx.sSearchWord(), trx.iSearchPort()));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, 5000);
    QCOMPARE(rs.Sent(), quint64(0));
    QCOMPARE(rs.Skipped(), quint64(2));
    QCOMPARE(rs.NoRoute(), quint64(1));
}

QTEST_GUILESS_MAIN(TstRangeSearch)
#include "tst_rangesearch.moc"
