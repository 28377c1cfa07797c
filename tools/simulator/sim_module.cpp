#include "sim_module.h"

namespace {
const QByteArray kCrLf("\r\n");
const QByteArray kOk("+OK\r\n");
const QByteArray kErrUnknown("ERR=-1\r\n"); // unknown command or malformed line
const QByteArray kErrValue("ERR=-2\r\n");   // bad values for a known command
}

SimModule::SimModule(SimIdentity identity, const SimCatalogue &catalogue, bool echoAtStart)
    : m_id(std::move(identity)), m_factoryIp(m_id.ip), m_catalogue(catalogue), m_echoAtStart(echoAtStart),
      m_echo(echoAtStart)
{
    findAddressCommand();
    restoreDefaults();
}

void SimModule::findAddressCommand()
{
    for (const SimCommand &cmd : m_catalogue.commands()) {
        int ip = -1, mask = -1, mode = -1;
        for (int i = 0; i < int(cmd.params.size()); ++i) {
            const QString n = cmd.params[size_t(i)].name.toLower();
            if (n == QLatin1String("ip"))
                ip = i;
            else if (n == QLatin1String("mask"))
                mask = i;
            else if (n == QLatin1String("mode"))
                mode = i;
        }
        if (ip >= 0 && mask >= 0) {
            m_addrCmd = cmd.word;
            m_addrIp = ip;
            m_addrMode = mode;
            return;
        }
    }
}

void SimModule::setIp(const QHostAddress &ip)
{
    m_id.ip = ip;
}

bool SimModule::takeRestart()
{
    const bool pending = m_restartPending;
    m_restartPending = false;
    return pending;
}

QHostAddress SimModule::configuredIp() const
{
    if (m_addrCmd.isEmpty())
        return m_id.ip;
    const QStringList v = m_values.value(m_addrCmd);
    if (m_addrMode >= 0 && v.value(m_addrMode).compare(QLatin1String("STATIC"), Qt::CaseInsensitive) != 0)
        return m_id.ip;
    const QHostAddress ip(v.value(m_addrIp));
    return ip.protocol() == QAbstractSocket::IPv4Protocol ? ip : m_id.ip;
}

QByteArray SimModule::searchAnswer() const
{
    return QStringLiteral("%1,%2,%3,%4").arg(m_id.ip.toString(), m_id.mac, m_id.name, m_id.version).toLatin1();
}

void SimModule::restoreDefaults()
{
    m_values.clear();
    for (const SimCommand &cmd : m_catalogue.commands()) {
        QStringList defs;
        for (const SimParam &p : cmd.params)
            defs << p.def;
        m_values.insert(cmd.word, defs);
    }
    // The address command reports where the module really is. Its factory address is the one
    // the simulator started it at (not the catalogue's example value): a factory reset brings
    // that back, and the module returns there at its next restart.
    if (!m_addrCmd.isEmpty()) {
        QStringList v = m_values.value(m_addrCmd);
        if (m_addrIp < v.size())
            v[m_addrIp] = m_factoryIp.toString();
        m_values.insert(m_addrCmd, v);
    }
}

std::vector<SimExchange> SimModule::handle(const QByteArray &text)
{
    std::vector<SimExchange> out;
    int start = 0;
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i) != '\r' && text.at(i) != '\n')
            continue;
        const QByteArray line = text.mid(start, i - start);
        start = i + 1;
        if (!line.isEmpty())
            out.push_back(answerLine(line));
    }
    return out;
}

SimExchange SimModule::answerLine(const QByteArray &line)
{
    SimExchange ex;
    if (m_echo)
        ex.echo = line + kCrLf;
    if (line == "AT") {
        ex.reply = kOk;
        return ex;
    }
    if (!line.startsWith("AT+") || line.size() == 3) {
        ex.reply = kErrUnknown;
        return ex;
    }
    const QString body = QString::fromLatin1(line.mid(3));
    const int eq = body.indexOf(u'=');
    if (eq < 0)
        ex.reply = query(body);
    else
        ex.reply = save(body.left(eq), body.mid(eq + 1));
    return ex;
}

QByteArray SimModule::query(const QString &word)
{
    if (word == QLatin1String("VER"))
        return "+OK=" + m_id.version.toLatin1() + kCrLf;
    if (word == QLatin1String("MAC"))
        return "+OK=" + m_id.mac.toLatin1() + kCrLf;
    if (word == QLatin1String("E"))
        return m_echo ? QByteArray("+OK=ON\r\n") : QByteArray("+OK=OFF\r\n");
    if (word == QLatin1String("Z")) {
        // restart: the saved values stay, the echo setting returns to its power-on state
        ++m_restarts;
        m_restartPending = true;
        m_echo = m_echoAtStart;
        return kOk;
    }
    if (word == QLatin1String("RELD")) {
        restoreDefaults();
        return kOk;
    }
    if (!m_catalogue.find(word))
        return kErrUnknown;
    return "+OK=" + SimCatalogue::joinValues(m_values.value(word)).toLatin1() + kCrLf;
}

QByteArray SimModule::save(const QString &word, const QString &valueText)
{
    if (word == QLatin1String("E")) {
        if (valueText == QLatin1String("ON"))
            m_echo = true;
        else if (valueText == QLatin1String("OFF"))
            m_echo = false;
        else
            return kErrValue;
        return kOk;
    }
    const SimCommand *cmd = m_catalogue.find(word);
    if (!cmd)
        return kErrUnknown;
    const QStringList values = SimCatalogue::splitValues(valueText);
    QString why;
    bool taken = SimCatalogue::acceptsValues(*cmd, values, &why);
    // The module refuses an address it could not take.
    if (taken && word == m_addrCmd)
        taken = QHostAddress(values.value(m_addrIp)).protocol() == QAbstractSocket::IPv4Protocol;
    if (m_saveHook)
        m_saveHook(*this, word, valueText, taken);
    if (!taken)
        return kErrValue;
    m_values.insert(word, values);
    return kOk;
}

bool SimModule::presetValues(const QString &word, const QStringList &values, QString *why)
{
    const SimCommand *cmd = m_catalogue.find(word);
    if (!cmd) {
        *why = QStringLiteral("the catalogue has no command %1").arg(word);
        return false;
    }
    if (!SimCatalogue::acceptsValues(*cmd, values, why))
        return false;
    m_values.insert(word, values);
    return true;
}

QByteArray SimModule::canPacket(quint8 cmd, quint32 value)
{
    const quint8 bytes[8] = {0xAA, 0x00, cmd, quint8(value >> 24), quint8(value >> 16),
                             quint8(value >> 8), quint8(value), 0x55};
    return QByteArray(reinterpret_cast<const char *>(bytes), 8).toHex(' ').toUpper();
}

QByteArray SimModule::nextCanPacket()
{
    // counters that grow, connection states that hold, and now and then an overflow
    static const quint8 kCounters[] = {0x0B, 0x0C, 0x04, 0x25, 0x26, 0x0D, 0x0E};
    const quint32 tick = m_canTick++;
    if (tick % 10 == 9)
        return canPacket(0x03, 1);
    if (tick % 5 == 4)
        return canPacket(0x10, 1);
    return canPacket(kCounters[tick % 7], tick * 8);
}
