// Registers the UDP side of the simulator: search answers, AT replies, CAN status
// reports and misbehaviour, all on the module port.
#include "sim_feature.h"
#include "sim_module.h"
#include "sim_udp.h"

#include "support/uPublic.h"

#include <QCommandLineParser>
#include <cstdio>

namespace {

void addOptions(QCommandLineParser &p)
{
    p.addOptions({
        {"port", "UDP port the modules listen on (default 48899).", "P", "48899"},
        {"word", "Search word the modules answer (default: the workbench's, " + gsDefSearchWord + ").",
         "W", gsDefSearchWord},
        {"no-udp", "Do not open the UDP side (other transports only)."},
        {"can-interval", "Each module sends a CAN status report every MS milliseconds "
                         "to the last host that talked to it (0: never).", "MS", "0"},
        {"can-between", "Send a CAN status report between each echo and its reply."},
        {"split", "Send the echo and the reply of each command in separate datagrams."},
        {"drop", "Share of outgoing datagrams to drop (0 to 1).", "SHARE", "0"},
        {"garbage", "Share of replies preceded by a datagram of random bytes (0 to 1).", "SHARE", "0"},
        {"delay", "Delay every reply by MS milliseconds.", "MS", "0"},
        {"mute-after", "Each module answers N command lines, then no more (a module that stops answering).",
         "N", "-1"},
        {"answer-spread", "Spread the search answers at random over MS milliseconds.", "MS", "0"},
        {"seed", "Seed of the misbehaviour's random choices.", "N", "1"},
        {"verbose", "Print every datagram received to standard error."},
        {"report-saves", "Print a line \"save IP WORD=VALUES taken|refused\" for every save a module receives."},
        {"restart-ms", "A module is silent for MS milliseconds after its restart command (default 0).", "MS", "0"},
        {"devices", "Interface of each module, comma-separated in module order, or one name with %n "
                    "for the module's number (e.g. mv%n): each module's socket is bound to its "
                    "interface (Linux), so modules sharing an address are told apart by the "
                    "interface's MAC, as on a real network.", "LIST"},
    });
}

bool parseShare(const QString &text, double *out)
{
    bool ok = false;
    *out = text.toDouble(&ok);
    return ok && *out >= 0 && *out <= 1;
}

bool start(SimContext &ctx, QString *error)
{
    QCommandLineParser &p = ctx.parser;
    if (p.isSet("no-udp"))
        return true;
    SimUdpOptions o;
    bool ok = false;
    const uint port = p.value("port").toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        *error = QStringLiteral("--port needs a number from 1 to 65535");
        return false;
    }
    o.port = quint16(port);
    o.searchWord = ctx.parser.value("word").toLatin1();
    o.canIntervalMs = p.value("can-interval").toInt(&ok);
    if (!ok || o.canIntervalMs < 0) {
        *error = QStringLiteral("--can-interval needs a number of milliseconds");
        return false;
    }
    o.misbehave.delayMs = p.value("delay").toInt(&ok);
    if (!ok || o.misbehave.delayMs < 0) {
        *error = QStringLiteral("--delay needs a number of milliseconds");
        return false;
    }
    o.misbehave.muteAfter = p.value("mute-after").toInt(&ok);
    if (!ok || o.misbehave.muteAfter < -1) {
        *error = QStringLiteral("--mute-after needs a number of command lines");
        return false;
    }
    o.misbehave.answerSpreadMs = p.value("answer-spread").toInt(&ok);
    if (!ok || o.misbehave.answerSpreadMs < 0) {
        *error = QStringLiteral("--answer-spread needs a number of milliseconds");
        return false;
    }
    if (!parseShare(p.value("drop"), &o.misbehave.dropShare)
        || !parseShare(p.value("garbage"), &o.misbehave.garbageShare)) {
        *error = QStringLiteral("--drop and --garbage need a share from 0 to 1");
        return false;
    }
    o.restartMs = p.value("restart-ms").toInt(&ok);
    if (!ok || o.restartMs < 0) {
        *error = QStringLiteral("--restart-ms needs a number of milliseconds");
        return false;
    }
    if (p.isSet("devices")) {
        const QStringList given = p.value("devices").split(u',', Qt::SkipEmptyParts);
        if (given.size() == 1 && given.first().contains(QLatin1String("%n"))) {
            for (size_t i = 0; i < ctx.modules.size(); ++i)
                o.devices << QString(given.first()).replace(QLatin1String("%n"), QString::number(i + 1));
        } else if (given.size() == int(ctx.modules.size())) {
            for (const QString &d : given)
                o.devices << d.trimmed();
        } else {
            *error = QStringLiteral("--devices needs one interface per module (%1) or a name with %n")
                         .arg(ctx.modules.size());
            return false;
        }
    }
    o.misbehave.split = p.isSet("split");
    o.misbehave.canBetween = p.isSet("can-between");
    o.seed = p.value("seed").toULongLong();
    o.verbose = p.isSet("verbose");
    if (p.isSet("report-saves")) {
        for (auto &m : ctx.modules)
            m->setSaveHook([](const SimModule &module, const QString &word, const QString &values, bool taken) {
                std::printf("save %s %s=%s %s\n", qPrintable(module.identity().ip.toString()), qPrintable(word),
                            qPrintable(values), taken ? "taken" : "refused");
                std::fflush(stdout);
            });
    }
    auto *net = new SimUdpNetwork(ctx.modules, o, ctx.owner);
    return net->start(error);
}

const SimFeatureRegistrar reg({QStringLiteral("udp"), 10, addOptions, start});

} // namespace
