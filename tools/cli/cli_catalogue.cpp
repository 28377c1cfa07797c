// vireo-cli catalogue: the query orders the workbench builds from a parameter catalogue,
// one command per line with its category and its parameters' defaults, in display order.
#include "cli_command.h"

#include "catalogue/uDmSql.h"
#include "support/uAppFiles.h"
#include "model/uOrder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

int run(CliContext &ctx)
{
    const QString file = ctx.parser.isSet("db") ? ctx.parser.value("db") : FindCatalogueFile(TDataModuleSql::csDefDbFile);
    TDataModuleSql dm;
    QString err;
    if (!dm.SetDatabase(file, &err)) return cliFail(ceFailed, err);
    TOrders orders;
    if (!dm.DefQueryOrders(&orders, &err)) return cliFail(ceFailed, err);

    QJsonArray list;
    for (int i = 0; i < orders.Count(); ++i) {
        const TQueryOrder *o = OrderAs<TQueryOrder>(orders.GetItem(i));
        if (!o) continue;
        QJsonArray params;
        QStringList line{o->sCmdWord(), QStringLiteral("[%1]").arg(o->sCatg())};
        for (int k = 0; k < o->Params()->Count(); ++k) {
            const TOdrParam *p = o->Params()->GetItem(k);
            params.append(QJsonObject{{"name", p->sParamName()},
                                      {"caption", p->sParamCaption()},
                                      {"hint", p->sParamHint()},
                                      {"type", p->sParamType()},
                                      {"options", p->sParamOptional()},
                                      {"default", p->sParamDef()}});
            line << QStringLiteral("%1=%2").arg(p->sParamName(), p->sParamDef());
        }
        if (ctx.json)
            list.append(QJsonObject{{"cmd", o->sCmdWord()}, {"category", o->sCatg()}, {"params", params}});
        else
            cliOut(line.join(u' '));
    }
    if (ctx.json) cliOut(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    return ceOk;
}

const CliCommandRegistrar reg({
    QStringLiteral("catalogue"),
    QStringLiteral("catalogue [--db FILE] [--json]"),
    QStringLiteral("list the catalogue's commands with their parameters and defaults"),
    [](QCommandLineParser &p) {
        p.addOption({"db", "Catalogue file (default Cmdbase.db in the working folder, beside the program or in the shared data folder).", "FILE"});
    },
    run,
});

}  // namespace
