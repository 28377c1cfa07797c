// vireo-cli diff A B: two parameter sets side by side, each a module (MAC or IP, read afresh)
// or a parameter file; one line per differing command.
#include "cli_fleet.h"
#include "cli_session.h"

#include "catalogue/uDmSql.h"
#include "model/uDevice.h"
#include "session/uModuleJob.h"
#include "session/uParamCompare.h"
#include "trx/uUdpTrx.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

void AddOptions(QCommandLineParser &AParser)
{
    AddSearchOptions(AParser);
    AddFleetCatalogueOption(AParser);
    AParser.addOption({"all-rows", "Print every command, equal ones too (a fourth column: = or !=)."});
}

struct TSide
{
    QString sArg;
    bool bFile = false;
    TDevice *Dev = nullptr;
    std::unique_ptr<TModuleJob> Job;
    TParamSet Set;
};

// Values as one line of a tab-separated output: tabs and line breaks shown escaped.
QString Cell(const QString &AsText)
{
    QString out;
    for (const QChar c : AsText) {
        if (c == u'\t')
            out += QLatin1String("\\t");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\\')
            out += QLatin1String("\\\\");
        else
            out += c;
    }
    return out;
}

int Run(CliContext &ACtx)
{
    if (ACtx.args.size() != 2)
        return cliFail(ceUsage, QStringLiteral("diff needs two sides: A B, each a TARGET (MAC or IP) or a parameter file"));
    TSide sides[2];
    bool anyModule = false;
    for (int i = 0; i < 2; ++i) {
        sides[i].sArg = ACtx.args.at(i);
        if (QFileInfo(sides[i].sArg).isFile()) {
            sides[i].bFile = true;
        } else if (LooksLikeTarget(sides[i].sArg)) {
            anyModule = true;
        } else {
            return cliFail(ceUsage, QStringLiteral("\"%1\" is neither a file nor a MAC or IP address").arg(sides[i].sArg));
        }
    }
    QString error;
    for (TSide &s : sides)
        if (s.bFile && !TParamSet::FromFile(s.sArg, &s.Set, &error))
            return cliFail(ceUsage, error);

    TDataModuleSql catalogue;
    TOrders orders;
    const bool hasCatalogue = OpenFleetCatalogue(ACtx.parser, &catalogue, &error) && catalogue.DefQueryOrders(&orders, &error);
    if (!hasCatalogue && anyModule)
        return cliFail(ceSomeFailed, error);
    if (!hasCatalogue)
        cliFail(ceOk, QStringLiteral("no captions: %1").arg(error));
    for (int i = 0; i < orders.Count(); ++i)
        if (auto *q = OrderAs<TQueryOrder>(orders.GetItem(i)))
            q->SetExpand(true);

    std::unique_ptr<TCliSession> session;
    if (anyModule) {
        session = std::make_unique<TCliSession>(ACtx);
        if (!session->Prepare(&error))
            return cliFail(ceUsage, error);
        if (!session->SearchAndWait(&error))
            return cliFail(ceFailed, error);
        for (TSide &s : sides) {
            if (s.bFile)
                continue;
            QStringList notFound;
            const QList<TDevice *> found = FleetFindTargets(*session, {s.sArg}, false, &notFound);
            if (found.isEmpty())
                return cliFail(ceFailed, QStringLiteral("module %1 not found (%2 answered the search)")
                                             .arg(s.sArg)
                                             .arg(session->Trx().GetDevices()->Count()));
            s.Dev = found.first();
            s.Job = std::make_unique<TModuleJob>(&session->Trx(), s.Dev, FleetJobOptions(ACtx));
            s.Job->SetQueries(&orders);
        }
        // Both modules are read at once.
        for (TSide &s : sides)
            if (s.Job)
                s.Job->Start();
        FleetWait([&] { return (!sides[0].Job || sides[0].Job->IsFinished()) && (!sides[1].Job || sides[1].Job->IsFinished()); });
        for (TSide &s : sides) {
            if (!s.Job)
                continue;
            QStringList unread;
            s.Set = TParamSet::FromOrders(s.Job->Orders(), &unread);
            if (s.Set.IsEmpty())
                return cliFail(ceFailed, QStringLiteral("module %1 did not answer: %2").arg(s.sArg, s.Job->sError()));
            for (const QString &u : unread)
                cliFail(ceOk, QStringLiteral("%1: %2 not read (%3)")
                                  .arg(s.sArg, u, s.Job->Why(s.Job->Orders()->FindQueryCmd(u))));
        }
    }

    const bool allRows = ACtx.parser.isSet("all-rows");
    const QList<TrCompareRow> rows = TParamCompare::Compare(sides[0].Set, sides[1].Set, hasCatalogue ? &orders : nullptr, allRows);
    const int differing = TParamCompare::DiffCount(rows);
    if (ACtx.json) {
        QJsonArray list;
        for (const TrCompareRow &r : rows) {
            QJsonObject o{{"cmd", r.sCmd}, {"caption", r.sCaption}, {"differs", r.bDiffers}};
            o.insert("left", r.bHasLeft ? QJsonValue(r.sLeft) : QJsonValue());
            o.insert("right", r.bHasRight ? QJsonValue(r.sRight) : QJsonValue());
            list.append(o);
        }
        cliOut(QString::fromUtf8(QJsonDocument(QJsonObject{{"left", sides[0].sArg}, {"right", sides[1].sArg},
                                                           {"differing", differing}, {"rows", list}})
                                     .toJson(QJsonDocument::Compact)));
    } else {
        for (const TrCompareRow &r : rows) {
            QString line = QStringLiteral("%1\t%2\t%3").arg(r.sCmd, Cell(r.sLeft), Cell(r.sRight));
            if (allRows)
                line += r.bDiffers ? QStringLiteral("\t!=") : QStringLiteral("\t=");
            cliOut(line);
        }
    }
    return differing > 0 ? ceSomeFailed : ceOk;
}

const CliCommandRegistrar reg({QStringLiteral("diff"), QStringLiteral("diff A B [--all-rows] [--json]"),
                               QStringLiteral("Compare two parameter sets, each a module (MAC or IP) or a parameter "
                                              "file: one line CMD<TAB>A<TAB>B per differing command; status 1 when "
                                              "they differ."),
                               AddOptions, Run});

} // namespace
