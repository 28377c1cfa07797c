// vireo-sim: plays any number of Vireo modules so that the workbench can be tried and
// tested without hardware. Each module has its own IPv4 address (which must be assigned
// to an interface of the host or network namespace it runs in) and MAC address, answers
// the search word and the AT commands of the parameter catalogue, and can misbehave.
//
// Features (the UDP side, and others such as an upgrade responder or a serial port)
// register themselves in their own files; see sim_feature.h.
#include "sim_catalogue.h"
#include "support/uAppFiles.h"
#include "sim_feature.h"
#include "sim_module.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace {

// Addresses ending in .0 or .255 are skipped so that every module has a host address.
bool nextHostAddress(quint32 *ip)
{
    do {
        if (*ip == 0xFFFFFFFFu)
            return false;
        ++*ip;
    } while ((*ip & 0xFF) == 0 || (*ip & 0xFF) == 0xFF);
    return true;
}

bool buildIdentities(const QCommandLineParser &p, std::vector<SimIdentity> *out, QString *error)
{
    QStringList ips = p.value("ips").split(u',', Qt::SkipEmptyParts);
    bool ok = false;
    const int count = p.value("modules").toInt(&ok);
    if (!ok || count < 1 || count > 60000) {
        *error = QStringLiteral("--modules needs a number from 1 to 60000");
        return false;
    }
    if (ips.isEmpty() && p.isSet("same-ip")) {
        for (int i = 0; i < count; ++i)
            ips << p.value("ip");
    } else if (ips.isEmpty()) {
        QHostAddress first(p.value("ip"));
        if (first.protocol() != QAbstractSocket::IPv4Protocol) {
            *error = QStringLiteral("--ip needs an IPv4 address");
            return false;
        }
        quint32 ip = first.toIPv4Address();
        for (int i = 0; i < count; ++i) {
            ips << QHostAddress(ip).toString();
            if (i + 1 < count && !nextHostAddress(&ip)) {
                *error = QStringLiteral("not enough addresses after --ip");
                return false;
            }
        }
    }
    QString macOpt = p.value("mac");
    // Modules at one address need MACs of their own: counted up from a locally administered one.
    if (macOpt.isEmpty() && p.isSet("same-ip"))
        macOpt = QStringLiteral("02FA00000001");
    quint64 mac = 0;
    if (!macOpt.isEmpty()) {
        mac = macOpt.toULongLong(&ok, 16);
        if (!ok || macOpt.size() != 12) {
            *error = QStringLiteral("--mac needs 12 hexadecimal digits");
            return false;
        }
    }
    for (int i = 0; i < ips.size(); ++i) {
        SimIdentity id;
        id.ip = QHostAddress(ips.at(i).trimmed());
        if (id.ip.protocol() != QAbstractSocket::IPv4Protocol) {
            *error = QStringLiteral("%1 is no IPv4 address").arg(ips.at(i));
            return false;
        }
        // Default MAC: a locally administered prefix 02:56 followed by the IPv4 address.
        const quint64 m = macOpt.isEmpty() ? (0x025600000000ull | id.ip.toIPv4Address()) : mac + quint64(i);
        id.mac = QStringLiteral("%1").arg(m & 0xFFFFFFFFFFFFull, 12, 16, QLatin1Char('0')).toUpper();
        id.name = p.value("name").replace(QLatin1String("%n"), QString::number(i + 1));
        id.version = p.value("firmware");
        out->push_back(id);
    }
    return true;
}

QString defaultCatalogue()
{
    return FindCatalogueFile();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("vireo-sim");
    QCommandLineParser p;
    p.setApplicationDescription(
        "Plays Vireo modules on the network: each answers the search word with "
        "\"IP,MAC,NAME,VER\" and the AT commands of the parameter catalogue.\n"
        "Module addresses must be assigned to an interface where the simulator runs, "
        "e.g. inside a network namespace of its own.");
    p.addHelpOption();
    p.addOptions({
        {"modules", "Number of modules (default 1).", "N", "1"},
        {"ip", "Address of the first module; the others follow (default 127.0.10.1).", "IP",
         "127.0.10.1"},
        {"ips", "Comma-separated module addresses (instead of --ip/--modules).", "LIST"},
        {"same-ip", "Every module at the address of --ip, as a fleet fresh from the factory "
                    "(MACs count up from --mac, default 02FA00000001)."},
        {"mac", "MAC of the first module, 12 hex digits; the others count up "
                "(default: 0256 followed by the module's IPv4 address).", "MAC"},
        {"name", "Module name; %n is replaced by the module's number (default VIREO-SIM-%n).",
         "NAME", "VIREO-SIM-%n"},
        {"firmware", "Firmware version text (default V2.1.7).", "VER", "V2.1.7"},
        {"catalogue", "Parameter catalogue whose commands the modules know "
                      "(default Cmdbase.db in the working folder, beside the program or in the shared data folder).", "FILE"},
        {"echo", "Echo setting at power-on: on or off (default off).", "ON|OFF", "off"},
        {"value", "Power-on values of a catalogue command for every module, as the module writes "
                  "them (commas between values, double quotes around a value with commas, quotes "
                  "or blanks); characters up to U+00FF stand for the byte of that code. Repeatable.",
         "CMD=VALUES"},
    });
    std::vector<SimFeature> features = simFeatures();
    std::sort(features.begin(), features.end(),
              [](const SimFeature &a, const SimFeature &b) { return a.order < b.order; });
    for (const SimFeature &f : features)
        if (f.addOptions)
            f.addOptions(p);
    p.process(app);
    auto fail = [](const QString &why) {
        std::fprintf(stderr, "vireo-sim: %s\n", qPrintable(why));
        return 2;
    };
    const QString echo = p.value("echo").toLower();
    if (echo != QLatin1String("on") && echo != QLatin1String("off"))
        return fail(QStringLiteral("--echo needs on or off"));

    QString error;
    SimCatalogue catalogue;
    const QString catPath = p.isSet("catalogue") ? p.value("catalogue") : defaultCatalogue();
    if (!catalogue.load(catPath, &error))
        return fail(error);

    std::vector<SimIdentity> ids;
    if (!buildIdentities(p, &ids, &error))
        return fail(error);
    std::vector<std::unique_ptr<SimModule>> modules;
    for (const SimIdentity &id : ids)
        modules.push_back(std::make_unique<SimModule>(id, catalogue, echo == QLatin1String("on")));

    for (const QString &preset : p.values("value")) {
        const int eq = preset.indexOf(u'=');
        if (eq <= 0)
            return fail(QStringLiteral("--value needs CMD=VALUES, not %1").arg(preset));
        const QStringList values = SimCatalogue::splitValues(preset.mid(eq + 1));
        for (auto &m : modules)
            if (!m->presetValues(preset.left(eq), values, &error))
                return fail(QStringLiteral("--value %1: %2").arg(preset, error));
    }

    SimContext ctx{p, modules, catalogue, &app};
    for (const SimFeature &f : features) {
        if (f.start && !f.start(ctx, &error))
            return fail(QStringLiteral("%1: %2").arg(f.name, error));
    }
    std::printf("vireo-sim ready: %zu modules, %d catalogue commands\n", modules.size(),
                int(catalogue.commands().size()));
    std::fflush(stdout);
    return app.exec();
}
