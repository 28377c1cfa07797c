// vireo-cli backup: every catalogue command of many modules, read a few modules at a time, one
// parameter file per module and the folder's backup.json.
#include "cli_fleet.h"
#include "cli_session.h"

#include "catalogue/uDmSql.h"
#include "session/uBackupRun.h"
#include "trx/uUdpTrx.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void AddOptions(QCommandLineParser &AParser)
{
    AddSearchOptions(AParser);
    AddFleetCatalogueOption(AParser);
    AParser.addOptions({
        {{"o", "output"}, "Folder of the backup (made when missing).", "DIR"},
        {"all", "Back up every module that answers the search."},
        {"parallel", "Modules read at a time (default 8).", "N", "8"},
    });
}

QJsonObject EntryJson(const TrBackupEntry &AEntry)
{
    QJsonArray failed;
    for (const TrBackupFailure &f : AEntry.Failed)
        failed.append(QJsonObject{{"cmd", f.sCmd}, {"why", f.sWhy}});
    QJsonObject o{{"mac", AEntry.sMac},   {"ip", AEntry.sIp},   {"name", AEntry.sName},
                  {"file", AEntry.sFile}, {"status", AEntry.bOk ? "ok" : "failed"},
                  {"read", int(AEntry.Read.size())}, {"failed", failed}};
    if (!AEntry.sError.isEmpty())
        o.insert("error", AEntry.sError);
    return o;
}

QString EntryLine(const TrBackupEntry &AEntry)
{
    QString line = QStringLiteral("%1 %2 %3").arg(AEntry.sMac, AEntry.sIp, AEntry.bOk ? "ok" : "failed");
    if (!AEntry.sFile.isEmpty())
        line += QStringLiteral(" %1").arg(AEntry.sFile);
    line += QStringLiteral(" (%1 read, %2 not)").arg(AEntry.Read.size()).arg(AEntry.Failed.size());
    if (!AEntry.sError.isEmpty())
        line += QStringLiteral(": %1").arg(AEntry.sError);
    return line;
}

int Run(CliContext &ACtx)
{
    const QCommandLineParser &p = ACtx.parser;
    const bool all = p.isSet("all");
    if (all == !ACtx.args.isEmpty())
        return cliFail(ceUsage, QStringLiteral("backup needs TARGET ... (MAC or IP addresses) or --all, not both"));
    if (!p.isSet("output"))
        return cliFail(ceUsage, QStringLiteral("backup needs -o DIR, the folder of the backup"));
    for (const QString &t : ACtx.args)
        if (!LooksLikeTarget(t))
            return cliFail(ceUsage, QStringLiteral("\"%1\" is neither a MAC nor an IP address").arg(t));
    QString error;
    int parallel = 8;
    if (!FleetParallel(p, &parallel, &error))
        return cliFail(ceUsage, error);
    TDataModuleSql catalogue;
    if (!OpenFleetCatalogue(p, &catalogue, &error))
        return cliFail(ceSomeFailed, error);

    TCliSession session(ACtx);
    if (!session.Prepare(&error))
        return cliFail(ceUsage, error);
    TBackupRun run(&session.Trx(), &catalogue, FleetJobOptions(ACtx));
    run.SetParallel(parallel);
    // The folder before any module is read: a backup that cannot be kept is not started.
    if (!run.Prepare(p.value("output"), &error))
        return cliFail(ceSomeFailed, error);
    if (!session.SearchAndWait(&error))
        return cliFail(ceFailed, error);
    QStringList notFound;
    const QList<TDevice *> devs = FleetFindTargets(session, ACtx.args, all, &notFound);
    for (const QString &t : notFound)
        cliFail(ceFailed, QStringLiteral("module %1 not found").arg(t));
    if (devs.isEmpty())
        return cliFail(ceFailed, QStringLiteral("no module to back up (%1 answered the search)")
                                     .arg(session.Trx().GetDevices()->Count()));

    QObject::connect(&run, &TBackupRun::moduleDone, [&](const TrBackupEntry &AEntry) {
        FleetProgress(QStringLiteral("backup: %1 of %2 done, %3 failed")
                          .arg(run.DoneCount() + run.FailedCount())
                          .arg(run.Total())
                          .arg(run.FailedCount()));
        if (!ACtx.json) {
            FleetProgressEnd();
            cliOut(EntryLine(AEntry));
        }
    });
    if (!run.Start(devs, &error))
        return cliFail(ceSomeFailed, error);
    FleetWait([&] { return run.IsFinished(); });
    FleetProgressEnd();
    if (ACtx.json) {
        QJsonArray list;
        for (const TrBackupEntry &e : run.Results())
            list.append(EntryJson(e));
        cliOut(QString::fromUtf8(QJsonDocument(QJsonObject{{"dir", run.Dir()}, {"modules", list},
                                                           {"done", run.DoneCount()}, {"failed", run.FailedCount()},
                                                           {"not_found", QJsonArray::fromStringList(notFound)}})
                                     .toJson(QJsonDocument::Compact)));
    }
    if (!run.sIndexError().isEmpty())
        return cliFail(ceSomeFailed, run.sIndexError());
    if (run.FailedCount() > 0 || !notFound.isEmpty())
        return cliFail(ceSomeFailed, QStringLiteral("%1 of %2 modules failed%3")
                                         .arg(run.FailedCount() + notFound.size())
                                         .arg(run.Total() + notFound.size())
                                         .arg(notFound.isEmpty() ? QString() : QStringLiteral(" or were not found")));
    return ceOk;
}

const CliCommandRegistrar reg({QStringLiteral("backup"),
                               QStringLiteral("backup TARGET ...|--all -o DIR [--parallel N] [--json]"),
                               QStringLiteral("Read every catalogue command of each module (N at a time) and write "
                                              "one parameter file per module and backup.json into DIR."),
                               AddOptions, Run});

} // namespace
