// Subcommands of vireo-cli. Each lives in a file of its own and registers itself:
//
//     static const CliCommandRegistrar reg({"search", "find modules", addOptions, run});
//
// Exit status: 0 when everything asked succeeded, 2 for usage errors, 3 when a device was
// not found or an order failed or got no reply; each failure prints a one-line reason.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QCommandLineParser;

enum CliExit { ceOk = 0, ceUsage = 2, ceFailed = 3 };

struct CliContext
{
    QCommandLineParser &parser;
    QStringList args;   // positional arguments after the subcommand
    int timeoutMs;      // --timeout: bound on waits for replies
    bool log;           // --log: traffic log on standard error
    bool json;          // --json: machine-readable output
};

struct CliCommand
{
    QString name;
    QString synopsis;   // e.g. "search [--word W] [--port P] [--wait MS] [--json]"
    QString summary;    // one line for the command list
    std::function<void(QCommandLineParser &)> addOptions;
    std::function<int(CliContext &)> run;
};

std::vector<CliCommand> &cliCommands();

struct CliCommandRegistrar
{
    explicit CliCommandRegistrar(CliCommand command);
};

// Prints "vireo-cli: REASON" to standard error and returns the exit status.
int cliFail(int status, const QString &reason);
// Writes a line to standard output (UTF-8).
void cliOut(const QString &line);
// Empty when every character of AText fits in one byte (the modules' texts travel one byte per
// character); otherwise the reason to refuse it, naming AsWhat and the character.
QString cliUnsendable(const QString &AsWhat, const QString &AText);
