// Registers the upgrade side of the simulator (boot mode after the upgrade-mode packet).
#include "sim_feature.h"
#include "sim_upgrade.h"

#include <QCommandLineParser>

namespace {

void addOptions(QCommandLineParser &p)
{
    p.addOptions({
        {"upgrade", "Modules go into upgrade mode on the upgrade-mode packet with their MAC."},
        {"upgrade-port", "UDP port of the upgrade-mode packet (default 9).", "P", "9"},
        {"bootp-server-port", "Port BOOTP requests go to (default 67).", "P", "67"},
        {"bootp-client-port", "Port BOOTP requests come from and answers go to (default 68).", "P", "68"},
        {"tftp-port", "TFTP port of the server named in the BOOTP answer (default 69).", "P", "69"},
        {"firmware-id", "Firmware identifier sent in the BOOTP request, 4 characters (default VR01).",
         "ID", "VR01"},
        {"upgrade-fault", "Misbehaviour in boot mode: none, wrong-id, silent (no BOOTP request) "
                          "or stop-mid (goes silent during the transfer).", "FAULT", "none"},
        {"upgrade-fault-of", "Misbehaviour of one module in boot mode, MAC=FAULT (repeatable; "
                             "the others follow --upgrade-fault).", "MAC=FAULT"},
        {"tftp-option", "TFTP option asked for, NAME=VALUE (repeatable), e.g. blksize=1428.", "OPT"},
        {"tftp-file", "File name in the TFTP read request (default firmware.bin).", "NAME", "firmware.bin"},
        {"bootp-retry", "Repeat the BOOTP request every MS milliseconds until answered (default 2000).",
         "MS", "2000"},
        {"bootp-delay", "Wait MS milliseconds in boot mode before the first BOOTP request (default 0).",
         "MS", "0"},
        {"bootp-udp", "Send the BOOTP request from the module's own address (no packet socket)."},
    });
}

bool port(const QCommandLineParser &p, const char *name, quint16 *out, QString *error)
{
    bool ok = false;
    const uint v = p.value(name).toUInt(&ok);
    if (!ok || v == 0 || v > 65535) {
        *error = QStringLiteral("--%1 needs a number from 1 to 65535").arg(name);
        return false;
    }
    *out = quint16(v);
    return true;
}

bool parseFault(const QString &text, SimUpgradeFault *out)
{
    if (text == "none")
        *out = SimUpgradeFault::none;
    else if (text == "wrong-id")
        *out = SimUpgradeFault::wrongId;
    else if (text == "silent")
        *out = SimUpgradeFault::silent;
    else if (text == "stop-mid")
        *out = SimUpgradeFault::stopMid;
    else
        return false;
    return true;
}

bool start(SimContext &ctx, QString *error)
{
    QCommandLineParser &p = ctx.parser;
    if (!p.isSet("upgrade"))
        return true;
    SimUpgradeOptions o;
    if (!port(p, "upgrade-port", &o.upModePort, error) || !port(p, "bootp-server-port", &o.bootpServerPort, error)
        || !port(p, "bootp-client-port", &o.bootpClientPort, error) || !port(p, "tftp-port", &o.tftpPort, error))
        return false;
    o.firmwareId = p.value("firmware-id").toLatin1();
    if (o.firmwareId.size() != 4) {
        *error = QStringLiteral("--firmware-id needs 4 characters");
        return false;
    }
    if (!parseFault(p.value("upgrade-fault"), &o.fault)) {
        *error = QStringLiteral("--upgrade-fault needs none, wrong-id, silent or stop-mid");
        return false;
    }
    for (const QString &one : p.values("upgrade-fault-of")) {
        const int eq = one.indexOf('=');
        SimUpgradeFault f;
        if (eq != 12 || !parseFault(one.mid(eq + 1), &f)) {
            *error = QStringLiteral("--upgrade-fault-of needs MAC=FAULT (12 hex digits, then none, wrong-id, "
                                    "silent or stop-mid), not %1").arg(one);
            return false;
        }
        o.faultOf.insert(one.left(12).toUpper(), f);
    }
    for (const QString &opt : p.values("tftp-option")) {
        const int eq = opt.indexOf('=');
        if (eq <= 0) {
            *error = QStringLiteral("--tftp-option needs NAME=VALUE");
            return false;
        }
        o.tftpOptions.append({opt.left(eq).toLatin1(), opt.mid(eq + 1).toLatin1()});
    }
    o.tftpFile = p.value("tftp-file").toLatin1();
    bool ok = false;
    o.bootpRetryMs = p.value("bootp-retry").toInt(&ok);
    if (!ok || o.bootpRetryMs < 10) {
        *error = QStringLiteral("--bootp-retry needs a number of milliseconds (10 or more)");
        return false;
    }
    o.bootpDelayMs = p.value("bootp-delay").toInt(&ok);
    if (!ok || o.bootpDelayMs < 0) {
        *error = QStringLiteral("--bootp-delay needs a number of milliseconds");
        return false;
    }
    o.udpFallback = p.isSet("bootp-udp");
    auto *up = new SimUpgrade(ctx.modules, o, ctx.owner);
    return up->start(error);
}

const SimFeatureRegistrar reg({QStringLiteral("upgrade"), 20, addOptions, start});

} // namespace
