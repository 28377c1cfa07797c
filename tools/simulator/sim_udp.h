// The UDP side of the simulator: the modules' sockets on the module port (commands and
// answers), one wildcard socket on the same port that hears the search broadcast, a CAN status
// report timer and the configured misbehaviour.
//
// Addresses. Each module answers from its address; modules at the same address (a fleet fresh
// from the factory) share one socket there. A broadcast search reaches every module, and each
// answers with its own MAC. A datagram sent to a shared address reaches one module only, as on a
// real network, where the sender's neighbour (ARP) table decides which: here, without a
// link layer of its own, the first module (in module order) at that address takes it. A search
// sent to an address that no module holds at the moment (one restarting, say) goes unanswered.
//
// With a device per module (--devices), each module's socket is bound to its own interface
// (SO_BINDTODEVICE, Linux), typically a macvlan carrying the module's MAC: then a datagram to a
// shared address reaches exactly the module whose MAC the sender addressed, and a module
// answers the broadcast search only as it arrives on its own interface. The interface must hold
// the module's address (and, for an address change, the new one).
//
// Address change. A module keeps its address command's values (NETIP) as saved; its restart
// command (AT+Z, after the reply has left, and after --restart-ms of silence) moves it to the
// saved static address. The new address must be one of the namespace's (of the module's
// interface with --devices; tests add it beforehand): the module then answers from it and its
// search answers carry it ("address-changed MAC OLD NEW" on standard output). A real module
// always takes the address it was given; one that the simulator cannot hold is an address the
// test network cannot reach, so the module goes silent there for good, like a real module
// moved out of the workbench's reach ("address-unavailable MAC NEW REASON"). In DHCP mode it
// keeps its address (no DHCP server is played).
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QRandomGenerator>
#include <QStringList>
#include <memory>
#include <vector>

class QUdpSocket;
class QTimer;
class SimModule;

struct SimMisbehaviour
{
    double dropShare = 0;      // share of outgoing datagrams silently dropped
    double garbageShare = 0;   // share of replies preceded by a garbage datagram
    int delayMs = 0;           // every reply waits this long
    int answerSpreadMs = 0;    // search answers spread at random over this time
    bool split = false;        // echo and reply travel in separate datagrams
    bool canBetween = false;   // a CAN status report between echo and reply (implies split)
    int muteAfter = -1;        // each module answers this many command lines, then none (-1: no limit)
};

struct SimUdpOptions
{
    quint16 port = 48899;
    QByteArray searchWord;
    int canIntervalMs = 0; // 0: no periodic CAN status reports
    int restartMs = 0;     // a restarting module is silent this long
    QStringList devices;   // interface of each module (same order), empty: none
    bool verbose = false;
    quint64 seed = 1;
    SimMisbehaviour misbehave;
};

class SimUdpNetwork : public QObject
{
    Q_OBJECT
public:
    SimUdpNetwork(std::vector<std::unique_ptr<SimModule>> &modules, SimUdpOptions options,
                  QObject *parent = nullptr);
    ~SimUdpNetwork() override;

    // Binds every socket; false with the first failure's reason.
    bool start(QString *error);

private:
    struct Peer
    {
        QHostAddress addr;
        quint16 port = 0;
    };
    // One socket: an address (on one interface, with --devices) and the modules answering there.
    struct Endpoint
    {
        QHostAddress ip;
        QString device;
        int ifIndex = 0;
        QUdpSocket *socket = nullptr;
        std::vector<size_t> modules;   // module order
    };
    QString deviceOf(size_t index) const;
    bool attach(size_t index, const QHostAddress &ip, QString *error);
    void detach(size_t index);
    QUdpSocket *bindSocket(const QHostAddress &ip, const QString &device, QString *error);
    void restart(size_t index);
    void moveTo(size_t index, const QHostAddress &ip);
    void readSearchSocket();
    bool isBroadcastTo(const QHostAddress &ATo);
    void readEndpoint(Endpoint *ep);
    void answerSearch(size_t index, const Peer &to);
    void answerCommands(size_t index, const QByteArray &text, const Peer &to);
    void sendLater(size_t index, std::vector<QByteArray> datagrams, const Peer &to, int delayMs);
    void sendNow(size_t index, const QByteArray &datagram, const Peer &to);
    void sendCanReports();
    QByteArray garbage();
    void report(const QString &line);

    std::vector<std::unique_ptr<SimModule>> &m_modules;
    SimUdpOptions m_opt;
    QUdpSocket *m_searchSocket = nullptr;
    std::vector<std::unique_ptr<Endpoint>> m_endpoints;
    std::vector<Endpoint *> m_at;        // each module's endpoint, null while silent
    QSet<quint32> m_broadcasts;          // this host's directed broadcast addresses
    QElapsedTimer m_broadcastsAge;
    std::vector<Peer> m_lastPeer;        // where a module's CAN status reports go
    std::vector<int> m_answered;         // command lines each module answered (for muteAfter)
    QTimer *m_canTimer = nullptr;
    QRandomGenerator m_rng;
};
