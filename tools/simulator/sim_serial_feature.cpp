// Registers the serial side of the simulator: one module on a pseudo-terminal.
#include "sim_feature.h"
#include "sim_module.h"
#include "sim_serial.h"

#include <QCommandLineParser>
#include <cstdio>

namespace {

void addOptions(QCommandLineParser &p)
{
    p.addOptions({
        {"serial", "Also play one module (the first's identity) on a pseudo-terminal; its path is "
                   "printed as \"serial: PATH\". Echo is on at power-on unless --echo says otherwise."},
        {"serial-link", "Make a symbolic link PATH to the pseudo-terminal.", "PATH"},
        {"serial-handshake", "\"a\" must follow \"+++\" within MS milliseconds (default 3000).", "MS", "3000"},
        {"serial-config", "Start in configuration state instead of transparent mode."},
        {"serial-chunk", "Cut every serial answer into pieces of N bytes (0: whole).", "N", "0"},
        {"serial-pause", "Pause between two pieces of a serial answer in milliseconds.", "MS", "0"},
        {"serial-babble", "Once the client first sends, stream KIB kibibytes of text without any line end "
                          "as fast as it reads (a misbehaving device).", "KIB", "0"},
    });
}

bool readCount(const QCommandLineParser &p, const char *name, int *out, QString *error)
{
    bool ok = false;
    *out = p.value(QLatin1String(name)).toInt(&ok);
    if (!ok || *out < 0) {
        *error = QStringLiteral("--%1 needs a number from 0 up").arg(QLatin1String(name));
        return false;
    }
    return true;
}

bool start(SimContext &ctx, QString *error)
{
    QCommandLineParser &p = ctx.parser;
    if (!p.isSet("serial"))
        return true;
    SimSerialOptions o;
    o.linkPath = p.value("serial-link");
    o.startInConfig = p.isSet("serial-config");
    o.verbose = p.isSet("verbose");
    if (!readCount(p, "serial-handshake", &o.handshakeMs, error) || !readCount(p, "serial-chunk", &o.chunkBytes, error)
        || !readCount(p, "serial-pause", &o.pauseMs, error))
        return false;
    int babbleKiB = 0;
    if (!readCount(p, "serial-babble", &babbleKiB, error))
        return false;
    o.babbleBytes = qint64(babbleKiB) * 1024;
    const bool echo = p.isSet("echo") ? p.value("echo").toLower() == QLatin1String("on") : true;
    auto module = std::make_unique<SimModule>(ctx.modules.front()->identity(), ctx.catalogue, echo);
    module->copyValuesFrom(*ctx.modules.front()); // the power-on values of --value
    auto *link = new SimSerialLink(std::move(module), o, ctx.owner);
    if (!link->start(error))
        return false;
    std::printf("serial: %s\n", qPrintable(link->path()));
    std::fflush(stdout);
    return true;
}

const SimFeatureRegistrar reg({QStringLiteral("serial"), 30, addOptions, start});

} // namespace
