// The test network with a router (TTestNet::AddRouter, netns.sh --router): a second network
// that only a unicast reaches. A broadcast, limited or directed, from the workbench's namespace
// stops at the router; a unicast crosses it and the answer comes back.
#include "TestNet.h"

#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>
#include <QtTest>

namespace {

constexpr quint16 cPort = 48899;

// What a socket received within AiMs.
QList<QByteArray> Received(QUdpSocket &ASocket, int AiMs)
{
    QList<QByteArray> out;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < AiMs) {
        ASocket.waitForReadyRead(20);
        while (ASocket.hasPendingDatagrams())
            out << ASocket.receiveDatagram().data();
    }
    return out;
}

} // namespace

class TstNetnsRouter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void broadcastsStopAtTheRouter();
    void script();
};

void TstNetnsRouter::broadcastsStopAtTheRouter()
{
    TTestNet net;
    net.BuildStandard(1);
    net.AddRouter();
    VIREO_REQUIRE_TESTNET(net);

    QString error;
    QUdpSocket far, local, wb;
    QVERIFY2(BindInNs(far, net.Ns("far"), QHostAddress::AnyIPv4, cPort, &error), qPrintable(error));
    QVERIFY2(BindInNs(local, net.Ns("mod"), QHostAddress::AnyIPv4, cPort, &error), qPrintable(error));
    QVERIFY2(BindInNs(wb, net.Ns("wb"), QHostAddress(TTestNet::cWbIp1), cPort, &error), qPrintable(error));

    // A limited and a directed broadcast: the local subnet hears the first, the far side neither.
    QVERIFY(wb.writeDatagram("limited", QHostAddress::Broadcast, cPort) > 0);
    QVERIFY(wb.writeDatagram("directed", QHostAddress(TTestNet::cFarBroadcast), cPort) > 0);
    QCOMPARE(Received(local, 300), QList<QByteArray>{"limited"});
    QVERIFY(Received(far, 300).isEmpty());

    // A unicast crosses the router, and the answer finds its way back.
    QVERIFY(wb.writeDatagram("unicast", QHostAddress(TTestNet::cFarIp), cPort) > 0);
    QTRY_VERIFY(far.hasPendingDatagrams());
    const QNetworkDatagram d = far.receiveDatagram();
    QCOMPARE(d.data(), QByteArray("unicast"));
    QCOMPARE(d.senderAddress().toIPv4Address(), QHostAddress(TTestNet::cWbIp1).toIPv4Address());
    QVERIFY(far.writeDatagram("answer", d.senderAddress(), d.senderPort()) > 0);
    QCOMPARE(Received(wb, 500), QList<QByteArray>{"answer"});

    // More addresses behind the router, in one go.
    QVERIFY2(net.AddAddresses(net.Ns("far"), "net", "198.19.16.250", 10), qPrintable(net.Error()));
    QUdpSocket far2;
    // .255 and .0 are skipped: the tenth address is 198.19.17.5.
    QVERIFY2(BindInNs(far2, net.Ns("far"), QHostAddress("198.19.17.5"), cPort + 1, &error), qPrintable(error));
    QVERIFY(wb.writeDatagram("tenth", QHostAddress("198.19.17.5"), cPort + 1) > 0);
    QCOMPARE(Received(far2, 500), QList<QByteArray>{"tenth"});
}

void TstNetnsRouter::script()
{
    TTestNet probe;
    VIREO_REQUIRE_TESTNET(probe);
    const QString inner = QStringLiteral(
        "set -e\n"
        "echo PREFIX=$VIREO_NS_PREFIX FAR=$VIREO_NS_FAR RT=$VIREO_NS_RT\n"
        "ip -n \"$VIREO_NS_WB\" route | grep '198.19.0.0/16 via 198.18.1.254'\n"
        "ip -n \"$VIREO_NS_FAR\" -br addr show net | grep -q 198.19.0.2/24\n"
        "ip netns exec \"$VIREO_NS_RT\" sysctl -n net.ipv4.ip_forward\n"
        "exit 4\n");
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(VIREO_SOURCE_DIR "/scripts/netns.sh"),
              {"with", "--subnets", "1", "--router", "--", "bash", "-c", inner});
    QVERIFY(run.waitForFinished(60000));
    const QByteArray out = run.readAll();
    QVERIFY2(run.exitCode() == 4, out.constData());
    QVERIFY2(out.contains("198.19.0.0/16 via 198.18.1.254"), out.constData());
    QVERIFY2(out.contains("\n1\n"), out.constData());
    const int at = out.indexOf("PREFIX=");
    const QString prefix = QString::fromLatin1(out.mid(at + 7, out.indexOf(' ', at) - at - 7));
    QVERIFY2(prefix.startsWith("vireo-") && out.contains(("FAR=" + prefix + "far").toLatin1()), out.constData());
    QVERIFY(TTestNet::ExistingNamespaces(prefix).isEmpty());   // all five gone
}

QTEST_GUILESS_MAIN(TstNetnsRouter)
#include "tst_netns_router.moc"
