// vireo-cli: the workbench's command-line companion, for scripting and tests. It drives
// the same transceiver, parser and catalogue classes as the window.
//
//     vireo-cli COMMAND [options] [arguments]
//
// Subcommands register themselves (see cli_command.h); this file only dispatches.
#include "cli_command.h"

#include "support/uPublic.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

QString commandList()
{
    auto cmds = cliCommands();
    std::sort(cmds.begin(), cmds.end(), [](const CliCommand &a, const CliCommand &b) { return a.name < b.name; });
    QString text = QStringLiteral("Usage: vireo-cli COMMAND [options]\n\nCommands:\n");
    for (const CliCommand &c : cmds)
        text += QStringLiteral("  %1\n      %2\n").arg(c.synopsis, c.summary);
    text += QStringLiteral(
        "\nCommon options: --timeout MS (default 3000) bounds the wait for replies; "
        "--log writes the traffic log to standard error; --json prints JSON; --config FILE "
        "reads the settings from FILE in place of Cfg.ini beside the program.\n"
        "Exit status: 0 success, 2 usage error, 3 device not found or an order failed "
        "or got no reply.\nvireo-cli COMMAND --help shows a command's options.\n");
    return text;
}

#ifdef Q_OS_WIN
// Every text is written as UTF-8, as on Linux. A console shows it so only under code page
// 65001; the console's own page (the user's, e.g. 936) comes back when the program ends.
class TUtf8Console
{
public:
    TUtf8Console() : FiOldPage(GetConsoleOutputCP())
    {
        if (FiOldPage != 0)
            SetConsoleOutputCP(CP_UTF8);
    }
    ~TUtf8Console()
    {
        if (FiOldPage != 0)
            SetConsoleOutputCP(FiOldPage);
    }

private:
    UINT FiOldPage;
};
#endif

} // namespace

int main(int argc, char **argv)
{
#ifdef Q_OS_WIN
    const TUtf8Console utf8Console;
    // The output is the same bytes as on Linux (LF line ends), so that scripts and other
    // tools read one format wherever the companion ran.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("vireo-cli");
    QStringList argsIn = QCoreApplication::arguments();
    if (argsIn.size() < 2 || argsIn.at(1) == QLatin1String("--help") || argsIn.at(1) == QLatin1String("-h")
        || argsIn.at(1) == QLatin1String("help")) {
        std::fputs(commandList().toUtf8().constData(), argsIn.size() < 2 ? stderr : stdout);
        return argsIn.size() < 2 ? ceUsage : ceOk;
    }
    const QString name = argsIn.at(1);
    const CliCommand *cmd = nullptr;
    for (const CliCommand &c : cliCommands())
        if (c.name == name)
            cmd = &c;
    if (!cmd)
        return cliFail(ceUsage, QStringLiteral("unknown command \"%1\" (vireo-cli --help lists them)").arg(name));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("vireo-cli %1\n%2").arg(cmd->synopsis, cmd->summary));
    p.addHelpOption();
    p.addOptions({
        {"timeout", "Longest wait for replies in milliseconds (default 3000).", "MS", "3000"},
        {"log", "Write the traffic log to standard error."},
        {"json", "Print the result as JSON."},
        {"config", "Settings file to read in place of Cfg.ini beside the program.", "FILE"},
    });
    if (cmd->addOptions)
        cmd->addOptions(p);
    argsIn.removeAt(1);
    if (!p.parse(argsIn))
        return cliFail(ceUsage, p.errorText());
    if (p.isSet("help")) {
        std::fputs(p.helpText().toUtf8().constData(), stdout);
        return ceOk;
    }
    if (p.isSet("config")) {
        // Named on purpose, so a missing file is a mistake rather than "all defaults".
        const QString cfg = p.value("config");
        if (!QFileInfo(cfg).isFile())
            return cliFail(ceUsage, QStringLiteral("settings file %1 does not exist").arg(cfg));
        SetCfgFileName(cfg);
    }
    bool ok = false;
    const int timeout = p.value("timeout").toInt(&ok);
    if (!ok || timeout < 0)
        return cliFail(ceUsage, QStringLiteral("--timeout needs a number of milliseconds"));
    CliContext ctx{p, p.positionalArguments(), timeout, p.isSet("log"), p.isSet("json")};
    return cmd->run(ctx);
}
