#include "cli_command.h"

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
