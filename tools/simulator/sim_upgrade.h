// The upgrade side of the simulator: a module that receives the 30-byte upgrade-mode
// packet with its MAC on the upgrade port behaves like a module in boot mode. It sends
// a BOOTP request from 0.0.0.0:68 to 255.255.255.255:67 (a whole Ethernet frame on a
// packet socket, so the source really is 0.0.0.0) carrying its MAC and a firmware
// identifier, takes its address and the TFTP server from the answer, fetches the
// firmware by TFTP, and reports the outcome on standard output:
//
//   upgrade-mode MAC
//   bootp-request MAC
//   bootp-answer MAC YIADDR SIADDR
//   upgrade-ok MAC BYTES SHA256
//   upgrade-failed MAC REASON
//
// Faults: a wrong identifier, no BOOTP request at all, going silent mid-transfer; for every
// module or for single modules by MAC.
#pragma once

#include "fwup/uTftpProto.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <memory>
#include <vector>

class QUdpSocket;
class QTimer;
class SimModule;

enum class SimUpgradeFault { none, wrongId, silent, stopMid };

struct SimUpgradeOptions
{
    quint16 upModePort = 9;
    quint16 bootpServerPort = 67;
    quint16 bootpClientPort = 68;
    quint16 tftpPort = 69;
    QByteArray firmwareId = "VR01";     // first 4 bytes of pcSName
    SimUpgradeFault fault = SimUpgradeFault::none;
    QHash<QString, SimUpgradeFault> faultOf;   // per module MAC, in place of fault
    TTftpOptionList tftpOptions;        // asked for in the read request
    QByteArray tftpFile = "firmware.bin";
    int bootpRetryMs = 2000;            // the request is repeated until answered
    int bootpTries = 15;
    int bootpDelayMs = 0;               // time a module takes to restart in boot mode
    int tftpTimeoutMs = 1000;
    bool udpFallback = false;           // send the request from MODULE-IP:68 (no packet socket)
};

class SimUpgrade : public QObject
{
    Q_OBJECT
public:
    SimUpgrade(std::vector<std::unique_ptr<SimModule>> &modules, SimUpgradeOptions options,
               QObject *parent = nullptr);
    ~SimUpgrade() override;

    bool start(QString *error);

private:
    struct State
    {
        QUdpSocket *upSocket = nullptr;
        QTimer *retry = nullptr;
        quint32 xid = 0;
        int tries = 0;
        bool booting = false;     // in boot mode, waiting for the BOOTP answer
        bool fetching = false;
    };
    void readUpMode(size_t index);
    void readBootpAnswers();
    void sendBootpRequest(size_t index);
    void fetch(size_t index, quint32 yiaddr, quint32 siaddr);
    void report(const QString &line);
    SimUpgradeFault faultOf(size_t index) const;

    std::vector<std::unique_ptr<SimModule>> &m_modules;
    SimUpgradeOptions m_opt;
    std::vector<State> m_state;
    QUdpSocket *m_bootpClient = nullptr;   // 0.0.0.0:68, hears the broadcast answers
};

