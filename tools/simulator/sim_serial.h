// The serial side of the simulator: one module on a pseudo-terminal. The workbench opens the
// terminal's path as its serial port. The module starts in transparent mode, where it ignores
// what it receives, until it gets "+++" (it answers "a") followed within the handshake time
// by "a" (it answers "+ok"); it then answers AT commands like a module on the network until
// "AT+ENTM" returns it to transparent mode. Answers can be cut into pieces with pauses. As a
// misbehaving device it can also babble: once the client first sends, stream a given amount of
// text without any line end, as fast as the client reads.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;
class QTimer;
class SimModule;

struct SimSerialOptions
{
    QString linkPath;        // optional symbolic link to the terminal
    int handshakeMs = 3000;  // "a" must follow "+++" within this time
    bool startInConfig = false;
    int chunkBytes = 0;      // cut each answer into pieces of this many bytes (0: whole)
    int pauseMs = 0;         // pause between two pieces
    qint64 babbleBytes = 0;  // text without line ends streamed once the client first sends
    bool verbose = false;
};

class SimSerialLink : public QObject
{
    Q_OBJECT
public:
    SimSerialLink(std::unique_ptr<SimModule> module, SimSerialOptions options, QObject *parent = nullptr);
    ~SimSerialLink() override;

    // Creates the pseudo-terminal (and the link); false with the reason.
    bool start(QString *error);
    QString path() const { return m_path; }

private:
    enum class Mode { Transparent, AwaitA, Config };

    void readMaster();
    void received(const QByteArray &bytes);
    void receivedTransparent(const QByteArray &bytes);
    void receivedConfig(const QByteArray &bytes);
    QByteArray answerLine(const QByteArray &line);
    void send(const QByteArray &bytes);
    void writeNextPiece();
    void writeRaw(const QByteArray &bytes);
    void babble();

    std::unique_ptr<SimModule> m_module;
    SimSerialOptions m_opt;
    int m_master = -1;
    int m_slaveKeeper = -1; // keeps the terminal alive while no client has it open
    QString m_path;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_pieceTimer = nullptr;
    Mode m_mode = Mode::Transparent;
    QElapsedTimer m_sincePlus;
    QByteArray m_tail;    // last bytes seen in transparent mode (to spot "+++")
    QByteArray m_line;    // command line being received in configuration state
    QByteArray m_outbox;  // answer bytes still to write
    QSocketNotifier *m_babbleNotifier = nullptr;
    qint64 m_babbleLeft = 0;
};
