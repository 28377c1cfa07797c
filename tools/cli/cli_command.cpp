#include "cli_command.h"

#include "support/uPublic.h"

#include <cstdio>

std::vector<CliCommand> &cliCommands()
{
    static std::vector<CliCommand> commands;
    return commands;
}

CliCommandRegistrar::CliCommandRegistrar(CliCommand command)
{
    cliCommands().push_back(std::move(command));
}

int cliFail(int status, const QString &reason)
{
    std::fprintf(stderr, "vireo-cli: %s\n", reason.toUtf8().constData());
    return status;
}

void cliOut(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString cliUnsendable(const QString &AsWhat, const QString &AText)
{
    const qsizetype bad = FirstNonByteChar(AText);
    if (bad < 0)
        return QString();
    return QStringLiteral("%1 holds \"%2\" (U+%3), a character no byte can carry; nothing was sent")
            .arg(AsWhat, AText.at(bad))
            .arg(AText.at(bad).unicode(), 4, 16, QLatin1Char('0'));
}
