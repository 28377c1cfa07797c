// vireo-cli restore DIR|FILE [TARGET ...|--all] [--yes]: backup files back to the modules whose
// MAC their names hold. Without --yes only what would change is printed.
#include "cli_fleet.h"
#include "cli_session.h"

#include "catalogue/uDmSql.h"
#include "model/uDevice.h"
#include "session/uBackupName.h"
#include "session/uRestoreRun.h"
#include "trx/uUdpTrx.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void AddOptions(QCommandLineParser &AParser)
{
    AddSearchOptions(AParser);
    AddFleetCatalogueOption(AParser);
    AParser.addOptions({
        {"all", "Every listed module that has a file (the default when no TARGET is named)."},
        {"yes", "Write the differing values (without it, only what would change is printed)."},
        {"parallel", "Modules worked on at a time (default 8).", "N", "8"},
    });
}

const char *LineStatus(TeRestoreLine AResult)
{
    switch (AResult) {
    case rlOk:
        return "ok";
    case rlRefused:
        return "refused";
    default:
        return "no reply";
    }
}

int Run(CliContext &ACtx)
{
    const QCommandLineParser &p = ACtx.parser;
    if (ACtx.args.isEmpty())
        return cliFail(ceUsage, QStringLiteral("restore needs a backup folder or a parameter file"));
    const QString source = ACtx.args.first();
    const QStringList targets = ACtx.args.mid(1);
    if (p.isSet("all") && !targets.isEmpty())
        return cliFail(ceUsage, QStringLiteral("restore takes TARGET ... or --all, not both"));
    for (const QString &t : targets)
        if (!LooksLikeTarget(t))
            return cliFail(ceUsage, QStringLiteral("\"%1\" is neither a MAC nor an IP address").arg(t));
    const QFileInfo info(source);
    if (!info.exists())
        return cliFail(ceUsage, QStringLiteral("%1 does not exist").arg(source));
    const bool isDir = info.isDir();
    QStringList files = isDir ? TRestorePlan::FolderFiles(source) : QStringList{source};
    if (files.isEmpty())
        return cliFail(ceUsage, QStringLiteral("%1 holds no backup files (MAC_NAME_yyyyMMdd-hhmmss.txt)").arg(source));
    QString error;
    int parallel = 8;
    if (!FleetParallel(p, &parallel, &error))
        return cliFail(ceUsage, error);
    if (!isDir) {
        // A single file is refused at once when it is none.
        TParamSet set;
        if (!TParamSet::FromFile(source, &set, &error))
            return cliFail(ceUsage, error);
    }
    TDataModuleSql catalogue;
    if (!OpenFleetCatalogue(p, &catalogue, &error))
        return cliFail(ceSomeFailed, error);

    TCliSession session(ACtx);
    if (!session.Prepare(&error))
        return cliFail(ceUsage, error);
    if (!session.SearchAndWait(&error))
        return cliFail(ceFailed, error);
    TDevices *listed = session.Trx().GetDevices();
    QList<TrPlanModule> modules;
    for (int i = 0; i < listed->Count(); ++i) {
        const TDevice *d = listed->GetItem(i);
        modules.append({d->DsMac(), d->DsIp(), d->DsName()});
    }
    QList<TrRestoreItem> plan;
    if (isDir || targets.isEmpty()) {
        plan = TRestorePlan::Match(files, modules, targets);
    } else {
        for (const QString &t : targets) {
            const int m = TRestorePlan::FindModule(modules, t);
            if (m < 0) {
                TrRestoreItem item;
                item.Step = rsNoFile;
                item.sWhy = QStringLiteral("no listed module is %1").arg(t);
                plan << item;
            } else {
                plan << TRestorePlan::MatchOne(source, modules, m);
            }
        }
    }

    bool someFailed = false;
    int toWrite = 0;
    TRestoreRun run(&session.Trx(), &catalogue, FleetJobOptions(ACtx));
    run.SetParallel(parallel);
    QJsonArray skipped;
    for (const TrRestoreItem &item : plan) {
        if (item.Step == rsWrite) {
            run.Add(listed->GetItem(item.iModule), item.sFile);
            ++toWrite;
            continue;
        }
        // Files of modules not listed or not asked for, and older files, are no failure; a
        // module asked for without its file, or a file for another MAC, is.
        const bool failure = item.Step == rsNoFile || item.Step == rsOtherMac || item.Step == rsBadName;
        someFailed = someFailed || failure;
        const QString what = item.sFile.isEmpty() ? item.sMac : QFileInfo(item.sFile).fileName();
        if (ACtx.json)
            skipped.append(QJsonObject{{"file", item.sFile}, {"mac", item.sMac}, {"why", item.sWhy}, {"failure", failure}});
        else
            cliFail(ceOk, QStringLiteral("not written: %1: %2").arg(what, item.sWhy));
    }
    if (toWrite == 0) {
        // Nothing to write: no module found for any file (3), or the modules found cannot take
        // the files given (1).
        bool anyFound = false;
        for (const TrRestoreItem &item : plan)
            anyFound = anyFound || item.iModule >= 0;
        return cliFail(anyFound ? ceSomeFailed : ceFailed,
                       QStringLiteral("no listed module to restore (%1 answered the search)").arg(listed->Count()));
    }

    bool checked = false;
    QObject::connect(&run, &TRestoreRun::checked, [&] { checked = true; });
    run.Check();
    FleetWait([&] { return checked; });
    const bool yes = p.isSet("yes");
    if (yes) {
        bool written = false;
        QObject::connect(&run, &TRestoreRun::written, [&] { written = true; });
        run.Write();
        FleetWait([&] { return written; });
    }

    QJsonArray list;
    for (const TrRestoreModule &m : run.Modules()) {
        const QString file = QFileInfo(m.sFile).fileName();
        if (!m.sError.isEmpty()) {
            someFailed = true;
            if (ACtx.json)
                list.append(QJsonObject{{"mac", m.sMac}, {"ip", m.sIp}, {"file", file}, {"error", m.sError}});
            else
                cliOut(QStringLiteral("%1 %2 failed: %3").arg(m.sMac, m.sIp, m.sError));
            continue;
        }
        QJsonArray lines;
        if (!ACtx.json)
            cliOut(QStringLiteral("%1 %2 %3: %4 values differ").arg(m.sMac, m.sIp, file).arg(m.Differing.Count()));
        if (!yes) {
            for (const TParamSet::TrItem &d : m.Differing.Items()) {
                QString now;
                const bool read = m.Now.Value(d.sCmd, &now);
                if (ACtx.json)
                    lines.append(QJsonObject{{"cmd", d.sCmd}, {"now", read ? QJsonValue(now) : QJsonValue()},
                                             {"file", d.sValues}});
                else
                    cliOut(QStringLiteral("  %1\t%2\t%3").arg(d.sCmd, read ? now : QStringLiteral("(not read)"), d.sValues));
            }
        } else {
            for (const TrRestoreLineResult &r : m.Lines) {
                someFailed = someFailed || r.Result != rlOk;
                if (ACtx.json)
                    lines.append(QJsonObject{{"cmd", r.sCmd}, {"values", r.sValues},
                                             {"status", LineStatus(r.Result)}, {"reply", r.sReply}});
                else
                    cliOut(QStringLiteral("  AT+%1=%2 %3%4")
                               .arg(r.sCmd, r.sValues, LineStatus(r.Result),
                                    r.sReply.isEmpty() ? QString() : QStringLiteral(" ") + r.sReply.trimmed()));
            }
        }
        if (ACtx.json)
            list.append(QJsonObject{{"mac", m.sMac}, {"ip", m.sIp}, {"file", file},
                                    {"differing", m.Differing.Count()}, {yes ? "written" : "would_write", lines}});
    }
    if (ACtx.json)
        cliOut(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"modules", list}, {"skipped", skipped}, {"written", yes}}).toJson(QJsonDocument::Compact)));
    else if (!yes)
        cliOut(QStringLiteral("nothing written (--yes writes the differing values)"));
    if (someFailed)
        return cliFail(ceSomeFailed, yes ? QStringLiteral("some modules or lines were not restored")
                                         : QStringLiteral("some modules cannot be restored"));
    return ceOk;
}

const CliCommandRegistrar reg({QStringLiteral("restore"),
                               QStringLiteral("restore DIR|FILE [TARGET ...|--all] [--yes] [--json]"),
                               QStringLiteral("Show (and with --yes write) what differs between each backup file and "
                                              "the module whose MAC its name holds."),
                               AddOptions, Run});

} // namespace
