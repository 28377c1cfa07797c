#include "sim_serial.h"

#include "sim_module.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#if !defined(Q_OS_UNIX)
// Pseudo-terminals exist on Unix systems only; elsewhere the serial side cannot start.
SimSerialLink::SimSerialLink(std::unique_ptr<SimModule> module, SimSerialOptions options, QObject *parent)
    : QObject(parent), m_module(std::move(module)), m_opt(std::move(options))
{
}
SimSerialLink::~SimSerialLink() = default;
bool SimSerialLink::start(QString *error)
{
    *error = QStringLiteral("the serial side needs pseudo-terminals (a Unix system)");
    return false;
}
void SimSerialLink::readMaster() {}
void SimSerialLink::writeNextPiece() {}
void SimSerialLink::babble() {}
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

SimSerialLink::SimSerialLink(std::unique_ptr<SimModule> module, SimSerialOptions options, QObject *parent)
    : QObject(parent), m_module(std::move(module)), m_opt(std::move(options))
{
    m_mode = m_opt.startInConfig ? Mode::Config : Mode::Transparent;
    m_babbleLeft = m_opt.babbleBytes;
    m_pieceTimer = new QTimer(this);
    m_pieceTimer->setSingleShot(true);
    connect(m_pieceTimer, &QTimer::timeout, this, &SimSerialLink::writeNextPiece);
}

SimSerialLink::~SimSerialLink()
{
    if (!m_opt.linkPath.isEmpty() && QFile::symLinkTarget(m_opt.linkPath) == m_path)
        QFile::remove(m_opt.linkPath);
    if (m_slaveKeeper >= 0)
        ::close(m_slaveKeeper);
    if (m_master >= 0)
        ::close(m_master);
}

bool SimSerialLink::start(QString *error)
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slaveKeeper, name, nullptr, nullptr) != 0) {
        *error = QStringLiteral("cannot create a pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    termios raw {};
    if (::tcgetattr(m_slaveKeeper, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(m_slaveKeeper, TCSANOW, &raw);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_path = QString::fromLocal8Bit(name);
    if (!m_opt.linkPath.isEmpty()) {
        if (QFileInfo(m_opt.linkPath).isSymLink())
            QFile::remove(m_opt.linkPath);
        if (!QFile::link(m_path, m_opt.linkPath)) {
            *error = QStringLiteral("cannot make the link %1").arg(m_opt.linkPath);
            return false;
        }
    }
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SimSerialLink::readMaster);
    return true;
}

void SimSerialLink::readMaster()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            received(QByteArray(buf, int(n)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // EAGAIN: all read; EIO cannot happen while the keeper is open
    }
}

void SimSerialLink::received(const QByteArray &bytes)
{
    if (m_opt.verbose)
        std::fprintf(stderr, "serial <- %s\n", bytes.toHex(' ').constData());
    if (m_babbleLeft > 0 && !m_babbleNotifier) {
        m_babbleNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
        connect(m_babbleNotifier, &QSocketNotifier::activated, this, &SimSerialLink::babble);
    }
    if (m_mode == Mode::Config)
        receivedConfig(bytes);
    else
        receivedTransparent(bytes);
}

void SimSerialLink::receivedTransparent(const QByteArray &bytes)
{
    // Transparent data would travel on to the network; here it is dropped.
    for (char c : bytes) {
        if (m_mode == Mode::AwaitA) {
            if (c == 'a' && m_sincePlus.elapsed() <= m_opt.handshakeMs) {
                m_mode = Mode::Config;
                m_line.clear();
                m_tail.clear();
                send("+ok");
                continue;
            }
            m_mode = Mode::Transparent;
        }
        if (m_mode == Mode::Config) {
            // Bytes after the handshake in the same read are commands already.
            receivedConfig(QByteArray(1, c));
            continue;
        }
        m_tail = (m_tail + c).right(3);
        if (m_tail == "+++") {
            m_tail.clear();
            m_mode = Mode::AwaitA;
            m_sincePlus.start();
            send("a");
        }
    }
}

void SimSerialLink::receivedConfig(const QByteArray &bytes)
{
    QByteArray answer;
    for (char c : bytes) {
        if (m_mode != Mode::Config) {
            receivedTransparent(QByteArray(1, c));
            continue;
        }
        if (c != '\r' && c != '\n') {
            if (m_line.size() < 4096) // a line without end is cut, not kept forever
                m_line.append(c);
            continue;
        }
        if (m_line.isEmpty())
            continue;
        answer += answerLine(m_line);
        m_line.clear();
    }
    if (!answer.isEmpty())
        send(answer);
}

QByteArray SimSerialLink::answerLine(const QByteArray &line)
{
    if (line == "AT+ENTM") {
        m_mode = Mode::Transparent;
        return (m_module->echo() ? line + "\r\n" : QByteArray()) + "+OK\r\n";
    }
    QByteArray out;
    for (const SimExchange &ex : m_module->handle(line))
        out += ex.echo + ex.reply;
    return out;
}

void SimSerialLink::send(const QByteArray &bytes)
{
    m_outbox += bytes;
    if (!m_pieceTimer->isActive())
        writeNextPiece();
}

void SimSerialLink::writeNextPiece()
{
    if (m_outbox.isEmpty())
        return;
    const int n = m_opt.chunkBytes > 0 ? m_opt.chunkBytes : int(m_outbox.size());
    writeRaw(m_outbox.left(n));
    m_outbox.remove(0, n);
    if (!m_outbox.isEmpty()) {
        if (m_opt.pauseMs > 0)
            m_pieceTimer->start(m_opt.pauseMs);
        else
            writeNextPiece();
    }
}

void SimSerialLink::babble()
{
    static const QByteArray block(4096, 'x');
    while (m_babbleLeft > 0) {
        const ssize_t n = ::write(m_master, block.constData(), size_t(qMin<qint64>(block.size(), m_babbleLeft)));
        if (n > 0)
            m_babbleLeft -= n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return; // the terminal is full: on when the client has read
    }
    m_babbleNotifier->setEnabled(false);
    std::printf("serial babble done\n");
    std::fflush(stdout);
}

void SimSerialLink::writeRaw(const QByteArray &bytes)
{
    if (m_opt.verbose)
        std::fprintf(stderr, "serial -> %s\n", bytes.toHex(' ').constData());
    qsizetype done = 0;
    int stalls = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            stalls = 0;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN && ++stalls < 500) {
            ::usleep(10000); // nobody reads: give the client up to 5 s, then drop the rest
        } else {
            std::fprintf(stderr, "vireo-sim: serial write dropped %d bytes\n", int(bytes.size() - done));
            return;
        }
    }
}
#endif
