#include "sim_udp.h"

#include "sim_module.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimer>
#include <QVariant>
#include <QUdpSocket>
#include <algorithm>
#include <cstdio>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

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

void SimUdpNetwork::report(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString SimUdpNetwork::deviceOf(size_t index) const
{
    return index < size_t(m_opt.devices.size()) ? m_opt.devices.at(int(index)) : QString();
}

bool SimUdpNetwork::start(QString *error)
{
    m_searchSocket = new QUdpSocket(this);
    if (!m_searchSocket->bind(QHostAddress::AnyIPv4, m_opt.port, kBindMode)) {
        *error = QStringLiteral("cannot bind 0.0.0.0:%1 for the search: %2")
                     .arg(m_opt.port).arg(m_searchSocket->errorString());
        return false;
    }
    connect(m_searchSocket, &QUdpSocket::readyRead, this, &SimUdpNetwork::readSearchSocket);
    m_lastPeer.resize(m_modules.size());
    m_at.assign(m_modules.size(), nullptr);
    for (size_t i = 0; i < m_modules.size(); ++i)
        if (!attach(i, m_modules[i]->identity().ip, error))
            return false;
    if (m_opt.canIntervalMs > 0) {
        m_canTimer = new QTimer(this);
        m_canTimer->setInterval(m_opt.canIntervalMs);
        connect(m_canTimer, &QTimer::timeout, this, &SimUdpNetwork::sendCanReports);
        m_canTimer->start();
    }
    return true;
}

QUdpSocket *SimUdpNetwork::bindSocket(const QHostAddress &ip, const QString &device, QString *error)
{
    auto *s = new QUdpSocket(this);
    if (device.isEmpty()) {
        if (s->bind(ip, m_opt.port, kBindMode))
            return s;
        *error = QStringLiteral("cannot bind module address %1:%2: %3 "
                                "(is the address assigned to an interface here?)")
                     .arg(ip.toString()).arg(m_opt.port).arg(s->errorString());
        delete s;
        return nullptr;
    }
#ifdef Q_OS_LINUX
    // Bound to its interface before the address, so that modules of one address on several
    // interfaces each have a socket of their own.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const QByteArray dev = device.toLocal8Bit();
    const int on = 1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(m_opt.port);
    a.sin_addr.s_addr = htonl(ip.toIPv4Address());
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, dev.constData(), socklen_t(dev.size())) != 0
        || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0
        || ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0
        || ::bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) {
        *error = QStringLiteral("cannot bind module address %1:%2 on %3: %4")
                     .arg(ip.toString()).arg(m_opt.port).arg(device, QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        delete s;
        return nullptr;
    }
    if (!s->setSocketDescriptor(fd, QAbstractSocket::BoundState, QIODevice::ReadWrite)) {
        *error = QStringLiteral("socket of %1 on %2: %3").arg(ip.toString(), device, s->errorString());
        ::close(fd);
        delete s;
        return nullptr;
    }
    return s;
#else
    *error = QStringLiteral("--devices needs Linux (SO_BINDTODEVICE)");
    delete s;
    return nullptr;
#endif
}

bool SimUdpNetwork::attach(size_t index, const QHostAddress &ip, QString *error)
{
    const QString device = deviceOf(index);
    for (auto &ep : m_endpoints) {
        if (ep->ip == ip && ep->device == device) {
            ep->modules.push_back(index);
            std::sort(ep->modules.begin(), ep->modules.end());
            m_at[index] = ep.get();
            return true;
        }
    }
    QUdpSocket *s = bindSocket(ip, device, error);
    if (!s)
        return false;
    s->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(1 << 20));
    auto ep = std::make_unique<Endpoint>();
    ep->ip = ip;
    ep->device = device;
    ep->ifIndex = device.isEmpty() ? 0 : QNetworkInterface::interfaceIndexFromName(device);
    ep->socket = s;
    ep->modules.push_back(index);
    Endpoint *raw = ep.get();
    connect(s, &QUdpSocket::readyRead, this, [this, raw] { readEndpoint(raw); });
    m_at[index] = raw;
    m_endpoints.push_back(std::move(ep));
    return true;
}

void SimUdpNetwork::detach(size_t index)
{
    Endpoint *ep = m_at[index];
    if (!ep)
        return;
    m_at[index] = nullptr;
    ep->modules.erase(std::remove(ep->modules.begin(), ep->modules.end(), index), ep->modules.end());
    if (!ep->modules.empty())
        return;
    ep->socket->disconnect(this);
    ep->socket->close();
    ep->socket->deleteLater();
    m_endpoints.erase(std::remove_if(m_endpoints.begin(), m_endpoints.end(),
                                     [ep](const std::unique_ptr<Endpoint> &e) { return e.get() == ep; }),
                      m_endpoints.end());
}

void SimUdpNetwork::restart(size_t index)
{
    const QHostAddress target = m_modules[index]->configuredIp();
    if (m_opt.restartMs <= 0) {
        moveTo(index, target);
        return;
    }
    // Silent while it restarts, then at its (possibly new) address.
    const QHostAddress was = m_modules[index]->identity().ip;
    detach(index);
    QTimer::singleShot(m_opt.restartMs, this, [this, index, target, was] {
        if (m_at[index])
            return;   // restarted again meanwhile and already back
        QString error;
        if (target == was) {
            if (!attach(index, target, &error))
                report(QStringLiteral("address-unavailable %1 %2 %3")
                           .arg(m_modules[index]->identity().mac, target.toString(), error));
            return;
        }
        moveTo(index, target);
    });
}

void SimUdpNetwork::moveTo(size_t index, const QHostAddress &ip)
{
    SimModule &m = *m_modules[index];
    const QHostAddress old = m.identity().ip;
    if (m_at[index] && m_at[index]->ip == ip)
        return;
    detach(index);
    m.setIp(ip);
    QString error;
    if (!attach(index, ip, &error)) {
        report(QStringLiteral("address-unavailable %1 %2 %3").arg(m.identity().mac, ip.toString(), error));
        return;
    }
    report(QStringLiteral("address-changed %1 %2 %3").arg(m.identity().mac, old.toString(), ip.toString()));
}

bool SimUdpNetwork::isBroadcastTo(const QHostAddress &ATo)
{
    if (ATo == QHostAddress::Broadcast)
        return true;
    // A directed broadcast: the broadcast address of one of this host's networks (looked up
    // again at most once a second: a fleet's worth of interfaces is slow to list).
    if (!m_broadcastsAge.isValid() || m_broadcastsAge.elapsed() > 1000) {
        m_broadcasts.clear();
        for (const QNetworkInterface &nif : QNetworkInterface::allInterfaces())
            for (const QNetworkAddressEntry &e : nif.addressEntries())
                if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && e.prefixLength() < 31)
                    m_broadcasts.insert(e.broadcast().toIPv4Address());
        m_broadcastsAge.start();
    }
    return m_broadcasts.contains(ATo.toIPv4Address());
}

void SimUdpNetwork::readSearchSocket()
{
    while (m_searchSocket->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_searchSocket->receiveDatagram(65536);
        if (!d.isValid())
            continue;
        if (m_opt.verbose)
            std::fprintf(stderr, "search from %s:%d to %s on interface %u: %s\n", qPrintable(d.senderAddress().toString()),
                         d.senderPort(), qPrintable(d.destinationAddress().toString()), d.interfaceIndex(),
                         d.data().constData());
        if (d.data() != m_opt.searchWord)
            continue;
        const Peer from{QHostAddress(d.senderAddress().toIPv4Address()), quint16(d.senderPort())};
        // A search sent to one address lands here when no module holds that address at the
        // moment (one that is restarting, or not there at all): nobody answers it, as on a real
        // network. Only a broadcast reaches every module.
        const QHostAddress to(d.destinationAddress().toIPv4Address());
        if (!to.isNull() && !isBroadcastTo(to))
            continue;
        for (size_t i = 0; i < m_modules.size(); ++i) {
            const Endpoint *ep = m_at[i];
            // A module on an interface of its own hears the broadcast that arrived there.
            if (ep && ep->ifIndex != 0 && int(d.interfaceIndex()) != ep->ifIndex)
                continue;
            answerSearch(i, from);
        }
    }
}

void SimUdpNetwork::readEndpoint(Endpoint *ep)
{
    QUdpSocket *s = ep->socket;
    while (s->hasPendingDatagrams()) {
        const QNetworkDatagram d = s->receiveDatagram(65536);
        if (!d.isValid() || ep->modules.empty())
            continue;
        // The one module the datagram reached (see sim_udp.h).
        const size_t index = ep->modules.front();
        const Peer from{QHostAddress(d.senderAddress().toIPv4Address()), quint16(d.senderPort())};
        if (m_opt.verbose)
            std::fprintf(stderr, "%s <- %s:%d: %s\n", qPrintable(ep->ip.toString()),
                         qPrintable(from.addr.toString()), from.port, d.data().toPercentEncoding("=+,").constData());
        if (d.data() == m_opt.searchWord)
            answerSearch(index, from);
        else
            answerCommands(index, d.data(), from);
        if (m_at[index] != ep)
            return;   // the endpoint may be gone (the module moved)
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
    // A restart takes effect once its reply has left.
    if (m_modules[index]->takeRestart())
        QTimer::singleShot(mb.delayMs, this, [this, index] { restart(index); });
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
    const Endpoint *ep = m_at[index];
    if (!ep)
        return;   // silent: restarting, or at an address it cannot have
    if (m_opt.misbehave.dropShare > 0 && m_rng.generateDouble() < m_opt.misbehave.dropShare) {
        if (m_opt.verbose)
            std::fprintf(stderr, "dropped a datagram for %s\n", qPrintable(to.addr.toString()));
        return;
    }
    if (ep->socket->writeDatagram(datagram, to.addr, to.port) < 0)
        std::fprintf(stderr, "vireo-sim: send from %s to %s:%d failed: %s\n",
                     qPrintable(ep->ip.toString()), qPrintable(to.addr.toString()),
                     to.port, qPrintable(ep->socket->errorString()));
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
