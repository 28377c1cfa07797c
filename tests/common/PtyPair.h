#pragma once
// A pseudo-terminal pair for serial tests: the code under test opens SlavePath() as its serial
// port, the test plays the far end on the master side. Both sides are raw (no echo, no line
// editing). The fixture keeps a slave descriptor of its own so the master never sees a hang-up
// while the port under test is closed and reopened.
#include <QByteArray>
#include <QString>

class TPtyPair
{
public:
    TPtyPair();
    ~TPtyPair();
    TPtyPair(const TPtyPair &) = delete;
    TPtyPair &operator=(const TPtyPair &) = delete;

    bool IsValid() const { return FiMaster >= 0; }
    QString ErrorText() const { return FsError; }
    QString SlavePath() const { return FsSlavePath; }

    // Writes to the far end's output, i.e. what the port under test will receive.
    bool Write(const QByteArray &ABytes);
    // Reads what the port under test has sent so far (non-blocking) and returns all of it
    // since the last Take().
    QByteArray Received();
    QByteArray Take();
    // The far end hangs up: the master and the fixture's own slave descriptor are closed.
    void HangUp();

private:
    void Drain();

    int FiMaster = -1;
    int FiSlaveKeeper = -1;
    QString FsSlavePath;
    QString FsError;
    QByteArray FReceived;
};

// Declares a TPtyPair named pty in a test function, or skips the test when none can be made.
#define NEED_PTY(pty)                                                           \
    TPtyPair pty;                                                               \
    if (!pty.IsValid())                                                         \
        QSKIP(qPrintable("no pseudo-terminal: " + pty.ErrorText()))
