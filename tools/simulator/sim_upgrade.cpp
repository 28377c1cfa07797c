#include "sim_upgrade.h"

#include "fwup/bootp.h"
#include "fwup/uRawBootp.h"
#include "fwup/uTftpClient.h"
#include "sim_module.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUdpSocket>
#include <cstdio>
#include <cstring>
#include <thread>


namespace {

constexpr auto kBindMode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;

QString IpText(const quint8 *p) { return QStringLiteral("%1.%2.%3.%4").arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]); }

} // namespace

SimUpgrade::SimUpgrade(std::vector<std::unique_ptr<SimModule>> &modules, SimUpgradeOptions options, QObject *parent)
    : QObject(parent), m_modules(modules), m_opt(std::move(options)), m_state(modules.size())
{
}

SimUpgrade::~SimUpgrade() = default;

bool SimUpgrade::start(QString *error)
{
    m_bootpClient = new QUdpSocket(this);
    if (!m_bootpClient->bind(QHostAddress::AnyIPv4, m_opt.bootpClientPort, kBindMode)) {
        *error = QStringLiteral("cannot bind 0.0.0.0:%1 for BOOTP answers: %2")
                     .arg(m_opt.bootpClientPort).arg(m_bootpClient->errorString());
        return false;
    }
    connect(m_bootpClient, &QUdpSocket::readyRead, this, &SimUpgrade::readBootpAnswers);
    for (size_t i = 0; i < m_modules.size(); ++i) {
        auto *s = new QUdpSocket(this);
        if (!s->bind(m_modules[i]->identity().ip, m_opt.upModePort, kBindMode)) {
            *error = QStringLiteral("cannot bind %1:%2 for the upgrade-mode packet: %3")
                         .arg(m_modules[i]->identity().ip.toString()).arg(m_opt.upModePort).arg(s->errorString());
            return false;
        }
        connect(s, &QUdpSocket::readyRead, this, [this, i] { readUpMode(i); });
        m_state[i].upSocket = s;
        m_state[i].retry = new QTimer(this);
        m_state[i].retry->setInterval(m_opt.bootpRetryMs);
        connect(m_state[i].retry, &QTimer::timeout, this, [this, i] { sendBootpRequest(i); });
    }
    return true;
}

SimUpgradeFault SimUpgrade::faultOf(size_t index) const
{
    return m_opt.faultOf.value(m_modules[index]->identity().mac, m_opt.fault);
}

void SimUpgrade::report(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void SimUpgrade::readUpMode(size_t index)
{
    State &st = m_state[index];
    while (st.upSocket->hasPendingDatagrams()) {
        const QByteArray d = st.upSocket->receiveDatagram().data();
        const QByteArray mac = QByteArray::fromHex(m_modules[index]->identity().mac.toLatin1());
        QByteArray expected(6, static_cast<char>(0xAA));
        for (int i = 0; i < 4; ++i)
            expected.append(mac);
        if (d != expected || st.booting || st.fetching)
            continue;   // not for this module, or already upgrading
        report(QStringLiteral("upgrade-mode %1").arg(m_modules[index]->identity().mac));
        if (faultOf(index) == SimUpgradeFault::silent)
            continue;
        st.booting = true;
        st.tries = 0;
        st.xid = QRandomGenerator::global()->generate();
        QTimer::singleShot(m_opt.bootpDelayMs, this, [this, index] {
            sendBootpRequest(index);
            m_state[index].retry->start();
        });
    }
}

void SimUpgrade::sendBootpRequest(size_t index)
{
    State &st = m_state[index];
    if (!st.booting) {
        st.retry->stop();
        return;
    }
    if (++st.tries > m_opt.bootpTries) {
        st.booting = false;
        st.retry->stop();
        report(QStringLiteral("upgrade-failed %1 no BOOTP answer").arg(m_modules[index]->identity().mac));
        return;
    }
    const SimIdentity &id = m_modules[index]->identity();
    const QByteArray mac = QByteArray::fromHex(id.mac.toLatin1());
    TBootpPacket p = TBootpPacket::Zeroed();
    p.ucOp = 1;
    p.ucHType = 1;
    p.ucHLen = 6;
    p.ulXID = st.xid;
    std::memcpy(p.pucCHAddr, mac.constData(), 6);
    const QByteArray ident = faultOf(index) == SimUpgradeFault::wrongId ? QByteArray("XXXX") : m_opt.firmwareId;
    std::memcpy(p.pcSName, ident.leftJustified(4, '\0', true).constData(), 4);
    const QByteArray bootp(reinterpret_cast<const char *>(p.ArrByte()), TBootpPacket::cSize);
    QString err;
    bool sent;
    if (m_opt.udpFallback) {
        QUdpSocket s;
        sent = s.bind(id.ip, m_opt.bootpClientPort, kBindMode)
            && s.writeDatagram(bootp, QHostAddress::Broadcast, m_opt.bootpServerPort) == bootp.size();
        if (!sent)
            err = s.errorString();
    } else {
        sent = SendRawFrame(id.ip, BuildBootpClientFrame(mac, bootp, m_opt.bootpClientPort, m_opt.bootpServerPort), &err);
    }
    if (!sent) {
        std::fprintf(stderr, "vireo-sim: BOOTP request of %s: %s\n", qPrintable(id.mac), qPrintable(err));
        return;
    }
    report(QStringLiteral("bootp-request %1").arg(id.mac));
}

void SimUpgrade::readBootpAnswers()
{
    while (m_bootpClient->hasPendingDatagrams()) {
        const QByteArray d = m_bootpClient->receiveDatagram().data();
        if (d.size() != TBootpPacket::cSize)
            continue;
        TBootpPacket p;
        std::memcpy(p.ArrByte(), d.constData(), TBootpPacket::cSize);
        if (p.ucOp != 2)
            continue;
        for (size_t i = 0; i < m_modules.size(); ++i) {
            State &st = m_state[i];
            const QByteArray mac = QByteArray::fromHex(m_modules[i]->identity().mac.toLatin1());
            if (!st.booting || p.ulXID != st.xid || std::memcmp(p.pucCHAddr, mac.constData(), 6) != 0)
                continue;
            st.booting = false;
            st.retry->stop();
            report(QStringLiteral("bootp-answer %1 %2 %3")
                       .arg(m_modules[i]->identity().mac, IpText(p.ulYIAddr), IpText(p.ulSIAddr)));
            const quint32 yi = (quint32(p.ulYIAddr[0]) << 24) | (p.ulYIAddr[1] << 16) | (p.ulYIAddr[2] << 8) | p.ulYIAddr[3];
            const quint32 si = (quint32(p.ulSIAddr[0]) << 24) | (p.ulSIAddr[1] << 16) | (p.ulSIAddr[2] << 8) | p.ulSIAddr[3];
            fetch(i, yi, si);
        }
    }
}

void SimUpgrade::fetch(size_t index, quint32 yiaddr, quint32 siaddr)
{
    State &st = m_state[index];
    const QString mac = m_modules[index]->identity().mac;
    // The module takes the address of the answer; here it must be one the host holds.
    bool held = false;
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        held = held || (a.protocol() == QAbstractSocket::IPv4Protocol && a.toIPv4Address() == yiaddr);
    if (!held) {
        report(QStringLiteral("upgrade-failed %1 address %2 is not held here").arg(mac, QHostAddress(yiaddr).toString()));
        return;
    }
    st.fetching = true;
    TrTftpFetch req;
    req.Server = {siaddr, m_opt.tftpPort};
    req.uiLocalIp = yiaddr;
    req.sFile = m_opt.tftpFile;
    req.Options = m_opt.tftpOptions;
    req.iTimeoutMs = m_opt.tftpTimeoutMs;
    if (faultOf(index) == SimUpgradeFault::stopMid) {
        req.iStopAfterBytes = 1024;
        req.iRetries = 0;
    }
    QPointer<SimUpgrade> self(this);
    std::thread([self, req, mac, index] {
        const TrTftpFetchResult r = TftpFetch(req);
        // The digest is taken here, on the module's own thread, so that the main thread stays
        // free for the other modules' boot requests.
        const QString line = r.bOk ? QStringLiteral("upgrade-ok %1 %2 %3")
                                         .arg(mac).arg(r.Data.size())
                                         .arg(QString::fromLatin1(
                                             QCryptographicHash::hash(r.Data, QCryptographicHash::Sha256).toHex()))
                                   : QStringLiteral("upgrade-failed %1 %2").arg(mac, r.sError);
        QMetaObject::invokeMethod(qApp, [self, line, index] {
            if (!self)
                return;
            self->m_state[index].fetching = false;
            self->report(line);
        }, Qt::QueuedConnection);
    }).detach();
}
