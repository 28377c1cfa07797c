#include "PtyPair.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#endif

#if !defined(Q_OS_UNIX)
// Without pseudo-terminals every serial test skips.
TPtyPair::TPtyPair() : FsError(QStringLiteral("pseudo-terminals need a Unix system")) {}
TPtyPair::~TPtyPair() = default;
bool TPtyPair::Write(const QByteArray &) { return false; }
void TPtyPair::Drain() {}
QByteArray TPtyPair::Received() { return FReceived; }
QByteArray TPtyPair::Take() { return QByteArray(); }
void TPtyPair::HangUp() {}
#else
TPtyPair::TPtyPair()
{
    char name[256] = {};
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        FsError = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    termios raw {};
    if (::tcgetattr(slave, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    FiMaster = master;
    FiSlaveKeeper = slave;
    FsSlavePath = QString::fromLocal8Bit(name);
}

TPtyPair::~TPtyPair()
{
    HangUp();
}

bool TPtyPair::Write(const QByteArray &ABytes)
{
    if (FiMaster < 0)
        return false;
    qsizetype done = 0;
    while (done < ABytes.size()) {
        const ssize_t n = ::write(FiMaster, ABytes.constData() + done, size_t(ABytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EAGAIN) {
            // The reader is behind: wait a while for room, but never forever.
            pollfd pfd {FiMaster, POLLOUT, 0};
            if (::poll(&pfd, 1, 5000) <= 0)
                return false;
        } else if (n < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

void TPtyPair::Drain()
{
    if (FiMaster < 0)
        return;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(FiMaster, buf, sizeof buf);
        if (n <= 0)
            break; // EAGAIN: nothing more now; EIO: no slave is open
        FReceived.append(buf, qsizetype(n));
    }
}

QByteArray TPtyPair::Received()
{
    Drain();
    return FReceived;
}

QByteArray TPtyPair::Take()
{
    Drain();
    QByteArray all;
    all.swap(FReceived);
    return all;
}

void TPtyPair::HangUp()
{
    if (FiSlaveKeeper >= 0)
        ::close(FiSlaveKeeper);
    if (FiMaster >= 0)
        ::close(FiMaster);
    FiSlaveKeeper = -1;
    FiMaster = -1;
}
#endif
