// enter-config / leave-config: switch the module on a serial port between transparent mode and
// its configuration state through the session, as the window's buttons do ("+++", 300 ms, "a";
// "AT+ENTM").
#include "cli_command.h"
#include "cli_serial.h"
#include "session/uSession.h"

#include <QCommandLineParser>

namespace {

// Shows the module's answer with control characters visible.
QString visible(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

int runSteps(CliContext &ctx, bool (TSession::*step)(), const QString &doneText)
{
    if (!ctx.args.isEmpty())
        return cliFail(ceUsage, QStringLiteral("unexpected argument %1").arg(ctx.args.first()));
    if (!cliSerialRequested(ctx.parser))
        return cliFail(ceUsage, QStringLiteral("--serial PORT is required"));
    CliSerialSession session;
    QString error;
    if (!session.open(ctx, &error))
        return cliFail(error.startsWith(QLatin1String("--")) ? ceUsage : ceFailed, error);
    if (!(session.session().*step)())
        return cliFail(ceFailed, QStringLiteral("send failed"));
    const QString answer = session.takeReceived();
    if (answer.isEmpty())
        return cliFail(ceFailed, doneText + QStringLiteral(", but the module did not answer"));
    cliOut(QStringLiteral("%1 (module answered: %2)").arg(doneText, visible(answer)));
    return ceOk;
}

int runEnter(CliContext &ctx)
{
    return runSteps(ctx, &TSession::EnterConfig, QStringLiteral("sent +++ and a"));
}

int runLeave(CliContext &ctx)
{
    return runSteps(ctx, &TSession::LeaveConfig, QStringLiteral("sent AT+ENTM"));
}

const CliCommandRegistrar regEnter({QStringLiteral("enter-config"),
                                    QStringLiteral("enter-config --serial PORT [--baud N] [line options]"),
                                    QStringLiteral("Put the module on a serial port into its configuration state (\"+++\", 300 ms, \"a\")."),
                                    cliAddSerialOptions, runEnter});
const CliCommandRegistrar regLeave({QStringLiteral("leave-config"),
                                    QStringLiteral("leave-config --serial PORT [--baud N] [line options]"),
                                    QStringLiteral("Return the module on a serial port to transparent mode (\"AT+ENTM\")."),
                                    cliAddSerialOptions, runLeave});

} // namespace
