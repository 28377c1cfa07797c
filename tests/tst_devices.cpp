// The device registry: adding from search answers, selection, lookups and captions.
#include "model/uDevice.h"

#include <QtTest>

namespace {

TrSocketBinding MakeBinding(const QString &sPeerIP, quint16 iPeerPort, int iIndex = 1)
{
    return {QStringLiteral("198.18.0.1"), 48899, sPeerIP, iPeerPort, iIndex};
}

const QString csTail = QStringLiteral(",操作会对所有选中的设备生效。修改参数后需重启。");

}  // namespace

class TestDevices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addEx();
    void addExRejects_data();
    void addExRejects();
    void duplicatesAreKept();
    void findSameAndDropLast();
    void selection();
    void captions();
    void getDevByPeer();
    void clear();
};

void TestDevices::addEx()
{
    TDevices ADevs;
    TDevice *ADev = ADevs.AddEx("192.168.0.7", "M1", "A1B2C3D4E5F6", "V1.0",
                                MakeBinding("192.168.0.7", 48899, 2));
    QVERIFY(ADev);
    QCOMPARE(ADevs.Count(), 1);
    QCOMPARE(ADevs.GetItem(0), ADev);
    QCOMPARE(ADev->Collection(), &ADevs);
    QCOMPARE(ADev->DsIp(), QStringLiteral("192.168.0.7"));
    QCOMPARE(ADev->DsName(), QStringLiteral("M1"));
    QCOMPARE(ADev->DsMac(), QStringLiteral("A1B2C3D4E5F6"));
    QCOMPARE(ADev->DsVer(), QStringLiteral("V1.0"));
    QCOMPARE(ADev->BindIP(), QStringLiteral("198.18.0.1"));
    QCOMPARE(ADev->BindPort(), quint16(48899));
    QCOMPARE(ADev->BindPeerIP(), QStringLiteral("192.168.0.7"));
    QCOMPARE(ADev->BindPeerPort(), quint16(48899));
    QCOMPARE(ADev->BindIndex(), 2);
    QVERIFY(!ADev->DbChecked());
    QVERIFY(ADev->PingReply());
    QCOMPARE(ADev->Orders()->Count(), 0);
    QCOMPARE(ADev->Orders()->ItemClass(), TOrder::Class());
    QVERIFY(ADevs.AddEx("192.168.0.8", "", "a1b2c3d4e5f6", "", MakeBinding("x", 1)));
    QVERIFY(!ADevs.GetItem(2));
}

void TestDevices::addExRejects_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("good") << "192.168.0.7" << "A1B2C3D4E5F6" << true;
    QTest::newRow("empty IP piece dropped") << "1..2.3.4" << "A1B2C3D4E5F6" << true;
    QTest::newRow("dashed MAC") << "192.168.0.7" << "A1-B2-C3-D4-E5-F6" << false;
    QTest::newRow("11-digit MAC") << "192.168.0.7" << "A1B2C3D4E5F" << false;
    QTest::newRow("IP 256") << "192.168.0.256" << "A1B2C3D4E5F6" << false;
    QTest::newRow("three pieces") << "192.168.0" << "A1B2C3D4E5F6" << false;
    QTest::newRow("five pieces") << "1.2.3.4.5" << "A1B2C3D4E5F6" << false;
}

void TestDevices::addExRejects()
{
    QFETCH(QString, ip);
    QFETCH(QString, mac);
    QFETCH(bool, accepted);
    TDevices ADevs;
    TDevice *ADev = ADevs.AddEx(ip, "n", mac, "v", MakeBinding("1.1.1.1", 1));
    QCOMPARE(ADev != nullptr, accepted);
    QCOMPARE(ADevs.Count(), accepted ? 1 : 0);
}

void TestDevices::duplicatesAreKept()
{
    TDevices ADevs;
    TDevice *AFirst = ADevs.AddEx("192.168.0.7", "M1", "A1B2C3D4E5F6", "V1", MakeBinding("192.168.0.7", 48899, 0));
    TDevice *ASecond = ADevs.AddEx("192.168.0.7", "M1", "A1B2C3D4E5F6", "V1", MakeBinding("192.168.0.7", 48899, 1));
    QVERIFY(AFirst && ASecond && AFirst != ASecond);
    QCOMPARE(ADevs.Count(), 2);
    QCOMPARE(ADevs.GetDevByMac("A1B2C3D4E5F6"), AFirst);
    QCOMPARE(ADevs.GetDevByPeer(MakeBinding("192.168.0.7", 48899)), AFirst);
    QVERIFY(!ADevs.GetDevByMac("a1b2c3d4e5f6"));  // case-sensitive
}

// The registry tells a repeated answer (same MAC and IP on the same binding) from another
// module, and takes back the device it appended last.
void TestDevices::findSameAndDropLast()
{
    TDevices ADevs;
    TDevice *AFirst = ADevs.AddEx("192.168.0.7", "M1", "A1B2C3D4E5F6", "V1", MakeBinding("192.168.0.7", 48899, 0));
    QVERIFY(!ADevs.FindSame(AFirst));  // the first with its key
    struct TrCase { const char *ip, *mac; int index; bool same; };
    const TrCase cases[] = {
        {"192.168.0.7", "A1B2C3D4E5F6", 0, true},   // the same answer again (another source port)
        {"192.168.0.7", "A1B2C3D4E5F6", 1, false},  // through another interface
        {"192.168.0.8", "A1B2C3D4E5F6", 0, false},  // another module sharing the MAC
        {"192.168.0.7", "A1B2C3D4E5F7", 0, false},  // another MAC at that address
    };
    for (const TrCase &c : cases) {
        TDevice *ANew = ADevs.AddEx(c.ip, "M2", c.mac, "V2", MakeBinding(c.ip, 5000, c.index));
        QVERIFY(ANew);
        QCOMPARE(ADevs.FindSame(ANew), c.same ? AFirst : nullptr);
        ADevs.DropLast();
        QCOMPARE(ADevs.Count(), 1);
    }
    // A dropped device leaves no trace in the lookup: the same key appended afresh (after the
    // first device's texts changed) is told by the registry's present content.
    AFirst->SetDsIp("192.168.0.9");
    TDevice *AThird = ADevs.AddEx("192.168.0.7", "M3", "A1B2C3D4E5F6", "V3", MakeBinding("192.168.0.7", 5000, 0));
    QVERIFY(!ADevs.FindSame(AThird));
    TDevice *AFourth = ADevs.AddEx("192.168.0.9", "M4", "A1B2C3D4E5F6", "V4", MakeBinding("192.168.0.9", 5000, 0));
    QCOMPARE(ADevs.FindSame(AFourth), AFirst);
    ADevs.Clear();
    ADevs.DropLast();  // nothing to take back
    QCOMPARE(ADevs.Count(), 0);
}

void TestDevices::selection()
{
    TDevices ADevs;
    TDevice *A = ADevs.AddEx("10.0.0.1", "A", "AAAAAAAAAAAA", "", MakeBinding("10.0.0.1", 1));
    ADevs.AddEx("10.0.0.2", "B", "BBBBBBBBBBBB", "", MakeBinding("10.0.0.2", 1));
    TDevice *C = ADevs.AddEx("10.0.0.3", "C", "CCCCCCCCCCCC", "", MakeBinding("10.0.0.3", 1));
    QCOMPARE(ADevs.SelectedCount(), 0);
    QVERIFY(!ADevs.GetSelectedItem(0));
    A->SetDbChecked(true);
    C->SetDbChecked(true);
    QCOMPARE(ADevs.SelectedCount(), 2);
    QCOMPARE(ADevs.GetSelectedItem(0), A);
    QCOMPARE(ADevs.GetSelectedItem(1), C);
    QVERIFY(!ADevs.GetSelectedItem(2));
    QVERIFY(!ADevs.GetSelectedItem(-1));
}

void TestDevices::captions()
{
    QCOMPARE(TDevice::GetDevRowName("A1B2C3D4E5F6"), QStringLiteral("cxGrid_Dev_A1B2C3D4E5F6"));
    QCOMPARE(TDevice::GetDevRowCaption("A1B2C3D4E5F6"),
             QStringLiteral("从设备[ A1B2C3D4E5F6 ]读取到的参数 : "));

    TDevices ADevs;
    QCOMPARE(TDevices::GetDevsRowName(&ADevs), QStringLiteral("cxGrid_Devs_SelectedCount"));
    QCOMPARE(TDevices::GetDevsRowCaption(&ADevs), QStringLiteral("没有选中设备") + csTail);
    TDevice *A = ADevs.AddEx("10.0.0.1", "A", "AAAAAAAAAAAA", "", MakeBinding("10.0.0.1", 1));
    ADevs.AddEx("10.0.0.2", "B", "BBBBBBBBBBBB", "", MakeBinding("10.0.0.2", 1));
    TDevice *C = ADevs.AddEx("10.0.0.3", "C", "CCCCCCCCCCCC", "", MakeBinding("10.0.0.3", 1));
    A->SetDbChecked(true);
    QCOMPARE(TDevices::GetDevsRowCaption(&ADevs),
             QStringLiteral("选中 [ AAAAAAAAAAAA ] 共 1 个设备") + csTail);
    C->SetDbChecked(true);
    QCOMPARE(TDevices::GetDevsRowCaption(&ADevs),
             QStringLiteral("选中 [ AAAAAAAAAAAA .. CCCCCCCCCCCC ] 共 2 个设备") + csTail);
}

void TestDevices::getDevByPeer()
{
    TDevices ADevs;
    TDevice *ADev = ADevs.AddEx("10.0.0.1", "A", "AAAAAAAAAAAA", "", MakeBinding("10.0.0.1", 48899));
    // The local side of the binding plays no part.
    TrSocketBinding AOther = MakeBinding("10.0.0.1", 48899, 7);
    AOther.sIP = QStringLiteral("198.18.9.9");
    QCOMPARE(ADevs.GetDevByPeer(AOther), ADev);
    QVERIFY(!ADevs.GetDevByPeer(MakeBinding("10.0.0.1", 5000)));
    QVERIFY(!ADevs.GetDevByPeer(MakeBinding("10.0.0.2", 48899)));
}

void TestDevices::clear()
{
    TDevices ADevs;
    ADevs.AddEx("10.0.0.1", "A", "AAAAAAAAAAAA", "", MakeBinding("10.0.0.1", 1))->Orders()->AddQuery("VER");
    ADevs.Clear();
    QCOMPARE(ADevs.Count(), 0);
    QVERIFY(!ADevs.GetDevByMac("AAAAAAAAAAAA"));
}

QTEST_GUILESS_MAIN(TestDevices)
#include "tst_devices.moc"
