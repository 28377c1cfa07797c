#include "sim_udp.h"

#include "sim_module.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>
#include <cstdio>

namespace {
const auto kBindMode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
}

SimUdpNetwork::SimUdpNetwork(std::vector<std::unique_ptr<SimModule>> &modules, SimUdpOptions options,
                             QObject *parent)
    : QObject(parent), m_modules(modules), m_opt(std::move(options)), m_rng(m_opt.seed)
{
    if (m_opt.misbehave.canBetween)
        m_opt.misbehave.split = true;
}

SimUdpNetwork::~SimUdpNetwork() = default;

bool SimUdpNetwork::start(QString *error)
{
    m_searchSocket = new QUdpSocket(this);
    if (!m_searchSocket->bind(QHostAddress::AnyIPv4, m_opt.port, kBindMode)) {
        *error = QStringLiteral("cannot bind 0.0.0.0:%1 for the search: %2")
                     .arg(m_opt.port).arg(m_searchSocket->errorString());
        return false;
    }
    // Search answers of many modules leave at once; give the socket room.
    connect(m_searchSocket, &QUdpSocket::readyRead, this, &SimUdpNetwork::readSearchSocket);
    m_lastPeer.resize(m_modules.size());
    for (size_t i = 0; i < m_modules.size(); ++i) {
        auto *s = new QUdpSocket(this);
        const QHostAddress ip = m_modules[i]->identity().ip;
        if (!s->bind(ip, m_opt.port, kBindMode)) {
            *error = QStringLiteral("cannot bind module address %1:%2: %3 "
                                    "(is the address assigned to an interface here?)")
                         .arg(ip.toString()).arg(m_opt.port).arg(s->errorString());
            return false;
        }
        connect(s, &QUdpSocket::readyRead, this, [this, i] { readModuleSocket(i); });
        m_sockets.push_back(s);
    }
    if (m_opt.canIntervalMs > 0) {
        m_canTimer = new QTimer(this);
        m_canTimer->setInterval(m_opt.canIntervalMs);
        connect(m_canTimer, &QTimer::timeout, this, &SimUdpNetwork::sendCanReports);
        m_canTimer->start();
    }
    return true;
}

void SimUdpNetwork::readSearchSocket()
{
    while (m_searchSocket->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_searchSocket->receiveDatagram(65536);
        if (!d.isValid())
            continue;
        if (m_opt.verbose)
            std::fprintf(stderr, "search from %s:%d: %s\n", qPrintable(d.senderAddress().toString()),
                         d.senderPort(), d.data().constData());
        if (d.data() != m_opt.searchWord)
            continue;
        const Peer from{QHostAddress(d.senderAddress().toIPv4Address()), quint16(d.senderPort())};
        for (size_t i = 0; i < m_modules.size(); ++i)
            answerSearch(i, from);
    }
}

void SimUdpNetwork::readModuleSocket(size_t index)
{
    QUdpSocket *s = m_sockets[index];
    while (s->hasPendingDatagrams()) {
        const QNetworkDatagram d = s->receiveDatagram(65536);
        if (!d.isValid())
            continue;
        const Peer from{QHostAddress(d.senderAddress().toIPv4Address()), quint16(d.senderPort())};
        if (m_opt.verbose)
            std::fprintf(stderr, "%s <- %s:%d: %s\n", qPrintable(m_modules[index]->identity().ip.toString()),
                         qPrintable(from.addr.toString()), from.port, d.data().toPercentEncoding("=+,").constData());
        if (d.data() == m_opt.searchWord)
            answerSearch(index, from);
        else
            answerCommands(index, d.data(), from);
    }
}

void SimUdpNetwork::answerSearch(size_t index, const Peer &to)
{
    m_lastPeer[index] = to;
    const int spread = m_opt.misbehave.answerSpreadMs;
    const int delay = spread > 0 ? int(m_rng.bounded(spread + 1)) : 0;
    sendLater(index, {m_modules[index]->searchAnswer()}, to, delay);
}

void SimUdpNetwork::answerCommands(size_t index, const QByteArray &text, const Peer &to)
{
    m_lastPeer[index] = to;
    const SimMisbehaviour &mb = m_opt.misbehave;
    std::vector<QByteArray> out;
    QByteArray joined;
    std::vector<SimExchange> exchanges = m_modules[index]->handle(text);
    if (mb.muteAfter >= 0) {
        // A module that stops answering: the lines beyond its budget get no answer.
        if (m_answered.size() < m_modules.size())
            m_answered.resize(m_modules.size(), 0);
        const int left = qMax(0, mb.muteAfter - m_answered[index]);
        if (int(exchanges.size()) > left)
            exchanges.resize(size_t(left));
        m_answered[index] += int(exchanges.size());
    }
    for (const SimExchange &ex : exchanges) {
        if (mb.garbageShare > 0 && m_rng.generateDouble() < mb.garbageShare)
            out.push_back(garbage());
        if (mb.split && !ex.echo.isEmpty()) {
            out.push_back(ex.echo);
            if (mb.canBetween)
                out.push_back(m_modules[index]->nextCanPacket());
            out.push_back(ex.reply);
        } else if (mb.split || mb.garbageShare > 0) {
            out.push_back(ex.echo + ex.reply);
        } else {
            joined += ex.echo + ex.reply;
        }
    }
    if (!joined.isEmpty())
        out.push_back(joined);
    sendLater(index, std::move(out), to, mb.delayMs);
}

void SimUdpNetwork::sendLater(size_t index, std::vector<QByteArray> datagrams, const Peer &to, int delayMs)
{
    if (delayMs <= 0) {
        for (const QByteArray &d : datagrams)
            sendNow(index, d, to);
        return;
    }
    QTimer::singleShot(delayMs, this, [this, index, datagrams = std::move(datagrams), to] {
        for (const QByteArray &d : datagrams)
            sendNow(index, d, to);
    });
}

void SimUdpNetwork::sendNow(size_t index, const QByteArray &datagram, const Peer &to)
{
    if (m_opt.misbehave.dropShare > 0 && m_rng.generateDouble() < m_opt.misbehave.dropShare) {
        if (m_opt.verbose)
            std::fprintf(stderr, "dropped a datagram for %s\n", qPrintable(to.addr.toString()));
        return;
    }
    if (m_sockets[index]->writeDatagram(datagram, to.addr, to.port) < 0)
        std::fprintf(stderr, "vireo-sim: send from %s to %s:%d failed: %s\n",
                     qPrintable(m_modules[index]->identity().ip.toString()), qPrintable(to.addr.toString()),
                     to.port, qPrintable(m_sockets[index]->errorString()));
}

void SimUdpNetwork::sendCanReports()
{
    for (size_t i = 0; i < m_modules.size(); ++i)
        if (m_lastPeer[i].port != 0)
            sendNow(i, m_modules[i]->nextCanPacket(), m_lastPeer[i]);
}

QByteArray SimUdpNetwork::garbage()
{
    QByteArray g(int(m_rng.bounded(1, 48)), Qt::Uninitialized);
    for (char &c : g)
        c = char(m_rng.bounded(256));
    return g;
}
