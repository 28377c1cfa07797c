// Sequential addressing before anything is written: the plan (which module gets which address,
// what is passed over and why, and every refusal), and the catalogue's address command with its
// restart.
#include "catalogue/uAddressCommand.h"
#include "catalogue/uDmSql.h"
#include "model/uAddressPlan.h"
#include "model/uOrder.h"
#include "model/uParam.h"

#include <QtTest>

Q_DECLARE_METATYPE(TeAddrPlanError)

namespace {

// Three modules found at the factory address, listed as the search answered: A, B, C.
std::vector<TrAddrModule> Factory3()
{
    return {{"02FA00000003", "A", "198.18.1.7"}, {"02FA00000001", "B", "198.18.1.7"}, {"02FA00000002", "C", "198.18.1.7"}};
}

// "NAME>IP" per row, "*" after an address the module keeps.
QString RowsText(const TrAddrPlan &APlan)
{
    QStringList out;
    for (const TrAddrPlanRow &r : APlan.Rows)
        out << r.sName + u'>' + r.sNewIp + (r.bKeeps ? QStringLiteral("*") : QString());
    return out.join(u' ');
}

// "IP:why" per passed-over address, why being taken, gateway or module.
QString SkippedText(const TrAddrPlan &APlan)
{
    QStringList out;
    for (const TrAddrSkipped &s : APlan.Skipped)
        out << s.sIp + u':' + (s.eWhy == akTaken ? "taken" : s.eWhy == akGateway ? "gateway" : "module");
    return out.join(u' ');
}

TOdrParam *AddParam(TQueryOrder *AOrder, const QString &AsName, const QString &AsOptions, const QString &AsDef)
{
    TOdrParam *p = AOrder->Params()->Add();
    p->SetParamName(AsName);
    p->SetParamOptional(AsOptions);
    p->SetParamDef(AsDef);
    return p;
}

} // namespace

class TstAddressPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plan_data();
    void plan();
    void refusalTexts();
    void skippedAddressesBelongToTheirRow();
    void addressCommandOfShippedCatalogue();
    void addressCommandByParameterNames();
};

void TstAddressPlan::plan_data()
{
    QTest::addColumn<std::vector<TrAddrModule>>("modules");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<bool>("macOrder");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<TeAddrPlanError>("error");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("skipped");

    const QString m24 = "255.255.255.0";
    const QString gw = "198.18.1.1";
    const std::vector<TrAddrModule> f3 = Factory3();
    QTest::newRow("list order") << f3 << "198.18.1.10" << m24 << gw << false << QStringList() << apOk
                                << "A>198.18.1.10 B>198.18.1.11 C>198.18.1.12" << "";
    QTest::newRow("MAC order") << f3 << "198.18.1.10" << m24 << gw << true << QStringList() << apOk
                               << "B>198.18.1.10 C>198.18.1.11 A>198.18.1.12" << "";
    QTest::newRow("taken address passed over")
        << f3 << "198.18.1.10" << m24 << gw << false << QStringList{"198.18.1.11", "198.18.1.99", "junk"} << apOk
        << "A>198.18.1.10 B>198.18.1.12 C>198.18.1.13" << "198.18.1.11:taken";
    QTest::newRow("gateway passed over") << f3 << "198.18.1.10" << m24 << "198.18.1.11" << false << QStringList()
                                         << apOk << "A>198.18.1.10 B>198.18.1.12 C>198.18.1.13"
                                         << "198.18.1.11:gateway";
    // The factory address is held by all three until each one's turn: never handed out.
    QTest::newRow("shared present address passed over")
        << f3 << "198.18.1.6" << m24 << gw << false << QStringList() << apOk
        << "A>198.18.1.6 B>198.18.1.8 C>198.18.1.9" << "198.18.1.7:module";
    QTest::newRow("own address kept")
        << std::vector<TrAddrModule>{{"02FA0000000A", "X", "198.18.1.10"}, {"02FA0000000B", "Y", "198.18.1.50"}}
        << "198.18.1.10" << m24 << gw << false << QStringList() << apOk << "X>198.18.1.10* Y>198.18.1.11" << "";
    // X comes first: Y still answers at .10 then, so X does not get it; X keeps its own .11.
    QTest::newRow("a later module's address is not given away")
        << std::vector<TrAddrModule>{{"02FA0000000A", "X", "198.18.1.11"}, {"02FA0000000B", "Y", "198.18.1.10"}}
        << "198.18.1.10" << m24 << gw << false << QStringList() << apOk << "X>198.18.1.11* Y>198.18.1.12"
        << "198.18.1.10:module";
    QTest::newRow("module listed twice planned once")
        << std::vector<TrAddrModule>{{"02FA00000001", "B", "198.18.1.7"}, {"02fa00000001", "B2", "198.18.2.7"},
                                     {"02FA00000002", "C", "198.18.1.7"}}
        << "198.18.1.10" << m24 << gw << false << QStringList() << apOk << "B>198.18.1.10 C>198.18.1.11" << "";
    // In a /16 the .255 and .0 of an inner /24 are host addresses like any other.
    QTest::newRow("/16 goes on across the third octet")
        << f3 << "10.1.0.254" << "255.255.0.0" << "10.1.0.1" << false << QStringList() << apOk
        << "A>10.1.0.254 B>10.1.0.255 C>10.1.1.0" << "";
    QTest::newRow("last host address used, not the broadcast")
        << std::vector<TrAddrModule>{f3[0], f3[1]} << "198.18.1.253" << m24 << gw << false << QStringList() << apOk
        << "A>198.18.1.253 B>198.18.1.254" << "";

    QTest::newRow("runs out at the broadcast address")
        << f3 << "198.18.1.253" << m24 << gw << false << QStringList() << apRangeRunsOut << "" << "";
    QTest::newRow("runs out because of a taken address")
        << std::vector<TrAddrModule>{f3[0], f3[1]} << "198.18.1.253" << m24 << gw << false
        << QStringList{"198.18.1.254"} << apRangeRunsOut << "" << "";
    QTest::newRow("start is the network address")
        << f3 << "198.18.1.0" << m24 << gw << false << QStringList() << apStartNotHost << "" << "";
    QTest::newRow("start is the broadcast address")
        << f3 << "198.18.1.255" << m24 << gw << false << QStringList() << apStartNotHost << "" << "";
    QTest::newRow("gateway outside the subnet")
        << f3 << "198.18.1.10" << m24 << "198.18.2.1" << false << QStringList() << apGatewayOutside << "" << "";
    QTest::newRow("gateway is the broadcast address")
        << f3 << "198.18.1.10" << m24 << "198.18.1.255" << false << QStringList() << apGatewayNotHost << "" << "";
    QTest::newRow("mask with a hole") << f3 << "198.18.1.10" << "255.0.255.0" << gw << false << QStringList()
                                      << apBadMask << "" << "";
    QTest::newRow("mask /31") << f3 << "198.18.1.10" << "255.255.255.254" << gw << false << QStringList()
                              << apBadMask << "" << "";
    QTest::newRow("mask /0") << f3 << "198.18.1.10" << "0.0.0.0" << gw << false << QStringList() << apBadMask << ""
                             << "";
    QTest::newRow("start not dotted") << f3 << "198.18.1" << m24 << gw << false << QStringList() << apBadStart << ""
                                      << "";
    QTest::newRow("start with a leading zero") << f3 << "198.18.1.010" << m24 << gw << false << QStringList()
                                               << apBadStart << "" << "";
    QTest::newRow("no gateway") << f3 << "198.18.1.10" << m24 << "" << false << QStringList() << apBadGateway << ""
                                << "";
    QTest::newRow("no module") << std::vector<TrAddrModule>() << "198.18.1.10" << m24 << gw << false
                               << QStringList() << apNoModules << "" << "";
    QTest::newRow("bad MAC") << std::vector<TrAddrModule>{{"02-FA-00-00-00-01", "A", "198.18.1.7"}} << "198.18.1.10"
                             << m24 << gw << false << QStringList() << apBadMac << "" << "";
}

void TstAddressPlan::plan()
{
    QFETCH(std::vector<TrAddrModule>, modules);
    QFETCH(QString, start);
    QFETCH(QString, mask);
    QFETCH(QString, gateway);
    QFETCH(bool, macOrder);
    QFETCH(QStringList, taken);
    QFETCH(TeAddrPlanError, error);
    QFETCH(QString, rows);
    QFETCH(QString, skipped);

    TrAddrPlanInput in;
    in.Modules = modules;
    in.sStart = start;
    in.sMask = mask;
    in.sGateway = gateway;
    in.Order = macOrder ? aoMac : aoList;
    in.Taken = taken;
    const TrAddrPlan plan = MakeAddressPlan(in);
    QCOMPARE(plan.eError, error);
    QCOMPARE(plan.Ok(), error == apOk);
    if (error != apOk) {
        QVERIFY(!plan.sError.isEmpty());
        QVERIFY(plan.Rows.empty());   // refused as a whole
        return;
    }
    QVERIFY(plan.sError.isEmpty());
    QCOMPARE(RowsText(plan), rows);
    QCOMPARE(SkippedText(plan), skipped);
    QCOMPARE(plan.sMask, mask);
    QCOMPARE(plan.sGateway, gateway);
}

void TstAddressPlan::refusalTexts()
{
    TrAddrPlanInput in;
    in.Modules = Factory3();
    in.sStart = "198.18.1.253";
    in.sMask = "255.255.255.0";
    in.sGateway = "198.18.1.1";
    const TrAddrPlan out = MakeAddressPlan(in);
    QCOMPARE(out.sError, QStringLiteral("地址不够: 子网 198.18.1.0/24 中从 198.18.1.253 起可分配的地址只够 2 个设备, 选中了 3 个"));
    in.sStart = "198.18.1.10";
    in.sGateway = "198.18.2.1";
    QCOMPARE(MakeAddressPlan(in).sError, QStringLiteral("网关 198.18.2.1 不在起始IP的子网 198.18.1.0/24 内"));
    in.sStart = "198.18.1.0";
    QCOMPARE(MakeAddressPlan(in).sError,
             QStringLiteral("起始IP 198.18.1.0 是子网 198.18.1.0/24 的网络地址或广播地址, 不能分配给设备"));
}

void TstAddressPlan::skippedAddressesBelongToTheirRow()
{
    TrAddrPlanInput in;
    in.Modules = Factory3();
    in.sStart = "198.18.1.10";
    in.sMask = "255.255.255.0";
    in.sGateway = "198.18.1.12";
    in.Taken = {"198.18.1.11", "198.18.1.13"};
    const TrAddrPlan plan = MakeAddressPlan(in);
    QVERIFY(plan.Ok());
    QCOMPARE(RowsText(plan), QStringLiteral("A>198.18.1.10 B>198.18.1.14 C>198.18.1.15"));
    QCOMPARE(plan.Rows[0].Skipped.size(), size_t(0));
    QCOMPARE(plan.Rows[1].Skipped.size(), size_t(3));   // .11 taken, .12 gateway, .13 taken
    QCOMPARE(plan.Rows[1].Skipped[1].eWhy, akGateway);
    QCOMPARE(AddrSkipText(akTaken), QStringLiteral("已被占用"));
}

void TstAddressPlan::addressCommandOfShippedCatalogue()
{
    TDataModuleSql sql;
    QString error;
    QVERIFY2(sql.SetDatabase(QStringLiteral(VIREO_BIN_DIR "/Cmdbase.db"), &error), qPrintable(error));
    const TrAddressCommand c = TAddressCommand::FromCatalogue(sql, &error);
    QVERIFY2(c.Found(), qPrintable(error));
    QCOMPARE(c.sCmdWord, QStringLiteral("NETIP"));
    QCOMPARE(c.iParamCount, 4);
    QCOMPARE(c.iMode, 0);
    QCOMPARE(c.iIp, 1);
    QCOMPARE(c.iMask, 2);
    QCOMPARE(c.iGateway, 3);
    QCOMPARE(c.sStaticMode, QStringLiteral("STATIC"));
    // The catalogue records no restart flag: an address change always ends with the restart.
    QVERIFY(c.bNeedsRestart);
    QCOMPARE(c.RestartText(), QStringLiteral("AT+Z\r"));
    const QStringList values =
        c.SaveValues({"DHCP", "192.168.0.7", "255.255.0.0", "192.168.0.1"}, "198.18.1.10", "255.255.255.0", "198.18.1.1");
    QCOMPARE(c.SaveText(values), QStringLiteral("AT+NETIP=STATIC,198.18.1.10,255.255.255.0,198.18.1.1\r"));
    // Nothing read from the module: the catalogue's defaults fill what the plan does not set.
    QCOMPARE(c.SaveValues({}, "10.0.0.5", "255.0.0.0", "10.0.0.1"),
             (QStringList{"STATIC", "10.0.0.5", "255.0.0.0", "10.0.0.1"}));
}

void TstAddressPlan::addressCommandByParameterNames()
{
    {
        // Another catalogue: other words, letter case, an extra parameter, no mode, no gateway.
        TOrders orders;
        AddParam(orders.AddQuery("NAME"), "name", "", "X");
        TQueryOrder *lan = orders.AddQuery("LANCFG");
        AddParam(lan, "dhcp", "ON,OFF", "OFF");
        AddParam(lan, "IP", "", "10.0.0.7");
        AddParam(lan, "Mask", "", "255.0.0.0");
        TQueryOrder *second = orders.AddQuery("LAN2");
        AddParam(second, "ip", "", "");
        AddParam(second, "mask", "", "");
        QString why;
        const TrAddressCommand c = TAddressCommand::Find(orders, &why);
        QVERIFY2(c.Found(), qPrintable(why));
        QCOMPARE(c.sCmdWord, QStringLiteral("LANCFG"));   // the first such command
        QCOMPARE(c.iMode, -1);
        QCOMPARE(c.iGateway, -1);
        QCOMPARE(c.SaveText(c.SaveValues({"ON", "10.0.0.7", "255.0.0.0"}, "10.0.0.9", "255.255.0.0", "10.0.0.1")),
                 QStringLiteral("AT+LANCFG=ON,10.0.0.9,255.255.0.0\r"));
    }
    {
        // A mode without a fixed-address option cannot be used.
        TOrders orders;
        TQueryOrder *q = orders.AddQuery("NETIP");
        AddParam(q, "mode", "DHCP,BOOTP", "DHCP");
        AddParam(q, "ip", "", "");
        AddParam(q, "mask", "", "");
        QString why;
        QVERIFY(!TAddressCommand::Find(orders, &why).Found());
        QVERIFY2(why.contains("STATIC") && why.contains("NETIP"), qPrintable(why));
    }
    {
        TOrders orders;
        AddParam(orders.AddQuery("IPONLY"), "ip", "", "");
        QString why;
        QVERIFY(!TAddressCommand::Find(orders, &why).Found());
        QCOMPARE(why, QStringLiteral("参数目录中没有设置IP地址的命令(参数ip与mask)"));
    }
}

QTEST_GUILESS_MAIN(TstAddressPlan)
#include "tst_address_plan.moc"
