// The UDP side of the simulator: one socket per module address on the module port
// (commands and answers), one wildcard socket on the same port that hears the search
// broadcast, a CAN status report timer and the configured misbehaviour.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QRandomGenerator>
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
    void readSearchSocket();
    void readModuleSocket(size_t index);
    void answerSearch(size_t index, const Peer &to);
    void answerCommands(size_t index, const QByteArray &text, const Peer &to);
    void sendLater(size_t index, std::vector<QByteArray> datagrams, const Peer &to, int delayMs);
    void sendNow(size_t index, const QByteArray &datagram, const Peer &to);
    void sendCanReports();
    QByteArray garbage();

    std::vector<std::unique_ptr<SimModule>> &m_modules;
    SimUdpOptions m_opt;
    QUdpSocket *m_searchSocket = nullptr;
    std::vector<QUdpSocket *> m_sockets; // one per module, same order
    std::vector<Peer> m_lastPeer;        // where a module's CAN status reports go
    std::vector<int> m_answered;         // command lines each module answered (for muteAfter)
    QTimer *m_canTimer = nullptr;
    QRandomGenerator m_rng;
};
