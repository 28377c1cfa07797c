// vireo-cli search: broadcast the search word, wait, list every device that answered.
#include "cli_command.h"
#include "cli_fleet.h"
#include "cli_session.h"

#include "model/uDevice.h"
#include "trx/uUdpTrx.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

int Run(CliContext &ACtx)
{
    if (!ACtx.args.isEmpty())
        return cliFail(ceUsage, QStringLiteral("search takes no arguments"));
    TCliSession session(ACtx);
    QString error;
    if (!session.Prepare(&error))
        return cliFail(ceUsage, error);
    TrCliRanges ranges;
    if (!ReadRangeSearchOptions(ACtx.parser, ranges, &error))
        return cliFail(ceUsage, error);
    if (!session.SearchAndWait(&error))
        return cliFail(ceFailed, error);
    if (!RunRangeSearch(session, ranges, ACtx.parser.value("wait").toInt(), &error))
        return cliFail(ceFailed, error);
    TDevices *devs = session.Trx().GetDevices();
    if (ACtx.json) {
        QJsonArray list;
        for (int i = 0; i < devs->Count(); ++i) {
            const TDevice *d = devs->GetItem(i);
            list.append(QJsonObject{{"ip", d->DsIp()},
                                    {"mac", d->DsMac()},
                                    {"name", d->DsName()},
                                    {"version", d->DsVer()},
                                    {"local_ip", d->BindIP()},
                                    {"peer_ip", d->BindPeerIP()},
                                    {"peer_port", d->BindPeerPort()},
                                    {"binding", d->BindIndex()}});
        }
        cliOut(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    } else {
        for (int i = 0; i < devs->Count(); ++i) {
            const TDevice *d = devs->GetItem(i);
            cliOut(QStringLiteral("%1 %2 %3 %4").arg(d->DsIp(), d->DsMac(), d->DsName(), d->DsVer()));
        }
    }
    return ceOk;
}

const CliCommandRegistrar reg({QStringLiteral("search"),
                               QStringLiteral("search [--word W] [--port P] [--wait MS] [--range CIDR|FIRST-LAST ...] "
                                              "[--rate N] [--json]"),
                               QStringLiteral("Find modules: one line \"IP MAC NAME VERSION\" per answer "
                                              "(--range: also by unicast beyond the local segment)."),
                               [](QCommandLineParser &AParser) {
                                   AddSearchOptions(AParser);
                                   AddRangeSearchOptions(AParser);
                               },
                               Run});

} // namespace
