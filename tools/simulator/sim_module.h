// One simulated module: its identity, its parameter values and its AT command answers.
// Transport-free, so the UDP side and any other transport share it.
#pragma once

#include "sim_catalogue.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The module's answer to one command line: its echo (empty with echo off) and the
// reply line, each ended by CR LF.
struct SimExchange
{
    QByteArray echo;
    QByteArray reply;
};

struct SimIdentity
{
    QHostAddress ip;
    QString mac;  // 12 hexadecimal digits
    QString name;
    QString version;
};

class SimModule
{
public:
    SimModule(SimIdentity identity, const SimCatalogue &catalogue, bool echoAtStart);

    const SimIdentity &identity() const { return m_id; }
    // The module now answers at another address (its restart applied a new one).
    void setIp(const QHostAddress &ip);
    // "IP,MAC,NAME,VER" as a module answers the search word.
    QByteArray searchAnswer() const;

    // Answers every command line of a received text (lines end at CR or LF).
    std::vector<SimExchange> handle(const QByteArray &text);

    bool echo() const { return m_echo; }
    QStringList values(const QString &word) const { return m_values.value(word); }
    // Holds the values of a catalogue command as if they had been saved (power-on values);
    // false with the reason when the command would refuse them.
    bool presetValues(const QString &word, const QStringList &values, QString *why);
    // Takes over every value another module holds (the serial module plays the first one).
    void copyValuesFrom(const SimModule &other) { m_values = other.m_values; }
    int restarts() const { return m_restarts; }
    // True once after each restart command ("AT+Z"): the transport then applies what a
    // restart changes (the address) once the reply has left.
    bool takeRestart();

    // The module's own address command: the catalogue command with parameters named "ip" and
    // "mask" (NETIP in the shipped catalogue: mode, ip, mask, gw). It holds the module's present
    // address from power-on; a save of it is only stored, and takes effect at the next restart.
    // Empty when the catalogue has no such command.
    QString addressCommand() const { return m_addrCmd; }
    // Where the module will answer after its next restart: the saved address in static mode;
    // in DHCP mode (no DHCP server is played) it keeps the address it has.
    QHostAddress configuredIp() const;
    // Told of every save of a catalogue command received, with whether it was taken.
    using SaveHook = std::function<void(const SimModule &module, const QString &word, const QString &values, bool taken)>;
    void setSaveHook(SaveHook hook) { m_saveHook = std::move(hook); }

    // The next CAN status packet this module reports ("AA 00 CC VV VV VV VV 55").
    QByteArray nextCanPacket();
    static QByteArray canPacket(quint8 cmd, quint32 value);

private:
    SimExchange answerLine(const QByteArray &line);
    QByteArray query(const QString &word);
    QByteArray save(const QString &word, const QString &valueText);
    void restoreDefaults();
    void findAddressCommand();

    SimIdentity m_id;
    QHostAddress m_factoryIp;   // where it was started: its address after a factory reset
    const SimCatalogue &m_catalogue;
    bool m_echoAtStart;
    bool m_echo;
    int m_restarts = 0;
    bool m_restartPending = false;
    QString m_addrCmd;
    int m_addrMode = -1, m_addrIp = -1;
    QHash<QString, QStringList> m_values;
    quint32 m_canTick = 0;
    SaveHook m_saveHook;
};
