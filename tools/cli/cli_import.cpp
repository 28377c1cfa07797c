// vireo-cli import: sends a parameter file to modules through the session's import, as the
// window's import does (packets of at most AT/MaxSendBufLen characters, the AT/SendOrdersDelayMs
// pause between packets), and reports for every module and line whether the module answered
// "+OK".
//
// To tell the replies apart the import is followed: echo is switched on first (as before a
// read) and every line of the form AT+WORD=VALUES is followed as a save order; other non-empty
// lines are sent but not judged ("sent").
#include "cli_command.h"
#include "cli_session.h"

#include "model/uDevice.h"
#include "session/uParamFile.h"
#include "session/uSession.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString StatusOf(const TrImportLine &ALine)
{
    switch (ALine.Status) {
    case ilEmpty: return QStringLiteral("empty");
    case ilSent: return QStringLiteral("sent");
    case ilOk: return QStringLiteral("ok");
    case ilFailed: return QStringLiteral("failed");
    default: return QStringLiteral("no reply");
    }
}

int Run(CliContext &ACtx)
{
    if (ACtx.args.size() < 2)
        return cliFail(ceUsage, QStringLiteral("import needs a FILE and at least one TARGET"));
    QString text, error;
    if (!TParamFile::ReadImportFile(ACtx.args.first(), &text, &error))
        return cliFail(ceFailed, error);
    const QStringList lines = TParamFile::SplitLines(text);
    if (lines.isEmpty())
        return cliFail(ceFailed, QStringLiteral("%1 holds no lines").arg(ACtx.args.first()));
    for (int i = 0; i < lines.size(); ++i)
        if (const QString why = cliUnsendable(QStringLiteral("line %1").arg(i + 1), lines.at(i)); !why.isEmpty())
            return cliFail(ceFailed, QStringLiteral("%1: %2").arg(ACtx.args.first(), why));

    TCliSession session(ACtx);
    if (!session.Prepare(&error))
        return cliFail(ceUsage, error);
    if (!session.SearchAndWait(&error))
        return cliFail(ceFailed, error);
    // Every target must have answered before anything is sent.
    TDevices *devs = session.Trx().GetDevices();
    QList<TDevice *> targets;
    for (const QString &t : ACtx.args.mid(1)) {
        TDevice *dev = session.FindTarget(t);
        if (!dev)
            return cliFail(ceFailed, QStringLiteral("device %1 not found (%2 devices answered the search)")
                                         .arg(t).arg(devs->Count()));
        if (!targets.contains(dev))
            targets << dev;
    }

    TrImportOptions options;
    options.bFollow = true;
    options.iWaitMs = ACtx.timeoutMs;
    const std::unique_ptr<TImportJob> job = session.Session().Import(lines, targets, options);
    if (!job || !job->AllSent())
        return cliFail(ceFailed, QStringLiteral("send failed: %1").arg(session.Session().LastError()));
    TCliSession::WaitUntil([&] { return job->IsFinished(); }, ACtx.timeoutMs);

    bool allOk = true;
    QJsonArray modules;
    for (TDevice *dev : targets) {
        QJsonArray jsLines;
        for (const TrImportLine &r : job->Lines(dev)) {
            const QString status = StatusOf(r);
            const bool failed = status == QLatin1String("failed") || status == QLatin1String("no reply");
            allOk = allOk && !failed;
            const QString reply = r.Status == ilFailed ? r.sReply : QString();
            if (ACtx.json)
                jsLines.append(QJsonObject{{"line", r.iLine}, {"text", r.sText}, {"status", status}, {"reply", reply}});
            else
                cliOut(QStringLiteral("%1 %2 %3 %4 %5").arg(dev->DsIp()).arg(r.iLine).arg(status, r.sText, reply).trimmed());
        }
        if (ACtx.json)
            modules.append(QJsonObject{{"ip", dev->DsIp()}, {"mac", dev->DsMac()}, {"lines", jsLines}});
    }
    if (ACtx.json)
        cliOut(QString::fromUtf8(QJsonDocument(modules).toJson(QJsonDocument::Compact)));
    return allOk ? ceOk : cliFail(ceFailed, QStringLiteral("some lines were not answered with +OK"));
}

const CliCommandRegistrar reg({QStringLiteral("import"), QStringLiteral("import FILE TARGET [TARGET ...] [--json]"),
                               QStringLiteral("Send a parameter file to the modules with those MAC or IP addresses; "
                                              "one line \"IP LINE STATUS TEXT\" per module and line."),
                               AddSearchOptions, Run});

} // namespace
