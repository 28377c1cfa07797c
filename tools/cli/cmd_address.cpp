// vireo-cli address: sequential addressing of many modules (the window's "批量设置IP").
//
//     vireo-cli address TARGET ...|--all --start IP [--mask M] [--gateway G] [--order list|mac]
//                       [--yes] [--verify-ms MS] [--stop-on-failure] [--json]
//
// The modules named (MAC, or an IP for every module answering there; --all: every module that
// answered the search) get addresses upwards from --start, in the order of the targets (or of
// their MACs), passing over every address something else answers at: the search's other
// answers, and a unicast search to each planned address. The mask and gateway default to the
// first module's present values of the catalogue's address command. Without --yes only the
// plan is printed.
//
// With --yes, one module after the other: whoever answers a unicast search at the module's
// present address is asked, so that modules still sharing one factory address are each given
// the address planned for their own MAC, whichever of them the network delivers to first;
// then the address command is saved, the module restarted (the catalogue's restart) and
// searched for at its new address until it answers or --verify-ms passes. A module that fails
// is reported with its old and new address; the others go on (or, with --stop-on-failure,
// are left as they are).
#include "cli_command.h"
#include "cli_session.h"

#include "catalogue/uAddressCommand.h"
#include "catalogue/uDmSql.h"
#include "model/uAddressPlan.h"
#include "model/uDevice.h"
#include "model/uOrder.h"
#include "support/uAppFiles.h"
#include "support/uHostUtils.h"
#include "support/uPublic.h"
#include "trx/uAddressRun.h"
#include "trx/uUdpSvr.h"
#include "trx/uUdpTrx.h"

#include <QCommandLineParser>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <limits>

namespace {

// How a module was reached: the path of its search answer.
struct TrFleetModule
{
    QString sMac, sName, sIp;
    quint16 iPort = 0;
    int iBinding = -1;
};

// The search's answers: new paths as new devices, answers on a known path (such as a second
// module at a shared address) as text.
class TAnswerSink
{
public:
    struct TrHeard
    {
        QString sIp, sMac, sName;
        quint16 iPort = 0;
        int iBinding = -1;
        qint64 iSeq = 0;
    };

    explicit TAnswerSink(TUdpTrx &ATrx) : FTrx(ATrx)
    {
        ATrx.RegisterOnNewDev([this](TDevice *ADev) {
            Add(TrHeard{ADev->BindPeerIP(), ADev->DsMac(), ADev->DsName(), ADev->BindPeerPort(), ADev->BindIndex()});
        });
        ATrx.RegisterOnRcvText([this](TDevice *ADev, const QString &AsText) {
            const QStringList f = AsText.trimmed().split(u',');
            if (f.size() == 4 && IsMac(f.at(1), QString())) {
                Add(TrHeard{ADev->BindPeerIP(), f.at(1).toUpper(), f.at(2), ADev->BindPeerPort(), ADev->BindIndex()});
            }
        });
    }
    ~TAnswerSink()
    {
        FTrx.RegisterOnNewDev(nullptr);
        FTrx.RegisterOnRcvText(nullptr);
    }
    const std::vector<TrHeard> &Heard() const { return FHeard; }

private:
    void Add(TrHeard AHeard)
    {
        AHeard.iSeq = ++FiSeq;
        FHeard.push_back(AHeard);
    }
    TUdpTrx &FTrx;
    std::vector<TrHeard> FHeard;
    qint64 FiSeq = 0;
};

// Pumps events until the run's present operation ends.
void WaitFor(const TAddressRun &ARun)
{
    TCliSession::WaitUntil([&] { return !ARun.IsBusy(); }, std::numeric_limits<int>::max());
}

// The companion's words for why a module failed.
QString FailureText(const TrAddrRunResult &AResult, const QString &AsCmdWord)
{
    switch (AResult.eReason) {
    case afNoAnswer:
        return QStringLiteral("no answer at %1").arg(AResult.sOldIp);
    case afOtherAnswers:
        return QStringLiteral("%1 answers at %2, not this module").arg(AResult.sWho, AResult.sOldIp);
    case afNoSaveReply:
        return QStringLiteral("no reply to %1 at %2").arg(AsCmdWord, AResult.sOldIp);
    case afSaveRefused:
        return QStringLiteral("%1 refused: %2").arg(AsCmdWord, AResult.sReply);
    case afRestartFailed:
        return QStringLiteral("saved, but the restart got %1; the module may answer at %2 only after its next restart")
            .arg(AResult.sReply.isEmpty() ? QStringLiteral("no reply") : AResult.sReply, AResult.sNewIp);
    case afNotAtNewIp:
        return QStringLiteral("saved and restarted, but no answer at %1 within %2 ms (was at %3)")
            .arg(AResult.sNewIp)
            .arg(AResult.iVerifyMs)
            .arg(AResult.sOldIp);
    case afNone:
        break;
    }
    return QString();
}

void AddOptions(QCommandLineParser &AParser)
{
    AddSearchOptions(AParser);
    AParser.addOptions({
        {"all", "Address every module that answers the search."},
        {"start", "First address handed out.", "IP"},
        {"mask", "Subnet mask saved (default: the first module's present mask).", "M"},
        {"gateway", "Gateway saved (default: the first module's present gateway).", "G"},
        {"order", "Order of the addresses: list (the targets' order, default) or mac.", "ORDER", "list"},
        {"yes", "Save, restart and verify; without it only the plan is printed."},
        {"verify-ms", "How long a restarted module may take to answer at its new address (default 15000).", "MS",
         "15000"},
        {"stop-on-failure", "Leave the remaining modules as they are after the first failure."},
        {"catalogue", "Parameter catalogue (default Cmdbase.db in the working folder, beside the program or in "
                      "the shared data folder).", "FILE"},
    });
}

int Run(CliContext &ACtx)
{
    QCommandLineParser &p = ACtx.parser;
    if (p.isSet("all") != ACtx.args.isEmpty())
        return cliFail(ceUsage, QStringLiteral("give either TARGET ... or --all"));
    if (!p.isSet("start"))
        return cliFail(ceUsage, QStringLiteral("address needs --start"));
    for (const char *opt : {"start", "mask", "gateway"})
        if (p.isSet(opt) && !IsIp(p.value(opt)))
            return cliFail(ceUsage, QStringLiteral("--%1: %2 is no IPv4 address").arg(opt, p.value(opt)));
    const QString order = p.value("order");
    if (order != QLatin1String("list") && order != QLatin1String("mac"))
        return cliFail(ceUsage, QStringLiteral("--order is list or mac"));
    bool ok = false;
    const int verifyMs = p.value("verify-ms").toInt(&ok);
    if (!ok || verifyMs < 0)
        return cliFail(ceUsage, QStringLiteral("--verify-ms needs a number of milliseconds"));

    QString error;
    TDataModuleSql catalogue;
    const QString dbFile = p.isSet("catalogue") ? p.value("catalogue") : FindCatalogueFile(TDataModuleSql::csDefDbFile);
    if (!catalogue.SetDatabase(dbFile, &error))
        return cliFail(ceFailed, QStringLiteral("catalogue: %1").arg(error));
    const TrAddressCommand cmd = TAddressCommand::FromCatalogue(catalogue, &error);
    if (!cmd.Found())
        return cliFail(ceFailed, QStringLiteral("catalogue: %1").arg(error));

    TCliSession session(ACtx);
    if (!session.Prepare(&error))
        return cliFail(ceUsage, error);
    TUdpTrx &trx = session.Trx();
    TAnswerSink sink(trx);
    if (!session.SearchAndWait(&error))
        return cliFail(ceFailed, error);

    // Every module that answered, once (the first path it answered on).
    std::vector<TrFleetModule> found;
    QSet<QString> macs;
    for (const TAnswerSink::TrHeard &h : sink.Heard())
        if (!macs.contains(h.sMac)) {
            macs.insert(h.sMac);
            found.push_back(TrFleetModule{h.sMac, h.sName, h.sIp, h.iPort, h.iBinding});
        }
    std::vector<TrFleetModule> chosen;
    QSet<QString> chosenMacs;
    auto choose = [&](const TrFleetModule &m) {
        if (!chosenMacs.contains(m.sMac)) {
            chosenMacs.insert(m.sMac);
            chosen.push_back(m);
        }
    };
    if (p.isSet("all")) {
        for (const TrFleetModule &m : found)
            choose(m);
    } else {
        for (const QString &t : ACtx.args) {
            bool any = false;
            for (const TrFleetModule &m : found)
                if (m.sMac.compare(StrRemove(t, QStringLiteral(" ")), Qt::CaseInsensitive) == 0 || m.sIp == t) {
                    choose(m);
                    any = true;
                }
            if (!any)
                return cliFail(ceFailed, QStringLiteral("no module %1 answered the search; nothing was changed").arg(t));
        }
    }
    if (chosen.empty())
        return cliFail(ceFailed, QStringLiteral("no module answered the search"));

    // Mask and gateway: given, or the first module's present values.
    TAddressRun run(&trx, cmd);
    run.SetReplyMs(ACtx.timeoutMs);
    run.SetVerifyMs(verifyMs);
    run.SetProbeWaitMs(p.value("wait").toInt());
    run.SetStopOnFailure(p.isSet("stop-on-failure"));
    std::vector<TrAddrRunModule> paths;
    for (const TrFleetModule &m : chosen)
        paths.push_back(TrAddrRunModule{m.sMac, m.sName, m.sIp, m.iPort, m.iBinding});
    QStringList current;
    QString mask = p.value("mask"), gateway = p.value("gateway");
    {
        QObject::connect(&run, &TAddressRun::currentRead, &run,
                         [&](const QStringList &AValues, const QString &) { current = AValues; });
        run.ReadCurrent(paths.front());
        WaitFor(run);
    }
    if (mask.isEmpty())
        mask = cmd.iMask >= 0 ? current.value(cmd.iMask) : QString();
    if (gateway.isEmpty())
        gateway = cmd.iGateway >= 0 ? current.value(cmd.iGateway) : QString();
    if (mask.isEmpty() || gateway.isEmpty())
        return cliFail(ceFailed, QStringLiteral("%1 did not report its %2 values; give --mask and --gateway")
                                     .arg(chosen.front().sMac, cmd.sCmdWord));

    // The plan; every planned address that a unicast search finds taken is passed over, and
    // the plan made again (a few rounds: the addresses further on are probed in turn).
    TrAddrPlanInput in;
    for (const TrFleetModule &m : chosen)
        in.Modules.push_back(TrAddrModule{m.sMac, m.sName, m.sIp});
    QSet<QString> heldByPlan;
    for (const TrFleetModule &m : chosen)
        heldByPlan.insert(m.sIp);
    for (const TrFleetModule &m : found)
        if (!chosenMacs.contains(m.sMac) && !heldByPlan.contains(m.sIp) && !in.Taken.contains(m.sIp))
            in.Taken << m.sIp;
    in.sStart = p.value("start");
    in.sMask = mask;
    in.sGateway = gateway;
    in.Order = order == QLatin1String("mac") ? aoMac : aoList;
    run.Probe(in, paths);
    WaitFor(run);
    const TrAddrPlan plan = run.Plan();
    if (!plan.Ok())
        return cliFail(ceUsage, QStringLiteral("no plan: %1").arg(plan.sError));

    QJsonArray planJson, skippedJson;
    for (const TrAddrSkipped &s : plan.Skipped) {
        skippedJson.append(QJsonObject{{"ip", s.sIp}, {"why", AddrSkipText(s.eWhy)}});
        if (!ACtx.json)
            cliOut(QStringLiteral("skipped %1 (%2)").arg(s.sIp, AddrSkipText(s.eWhy)));
    }
    for (const TrAddrPlanRow &row : plan.Rows) {
        planJson.append(QJsonObject{{"mac", row.sMac}, {"name", row.sName}, {"ip", row.sCurrentIp}, {"new_ip", row.sNewIp}});
        if (!ACtx.json)
            cliOut(QStringLiteral("plan %1 %2 %3 -> %4").arg(row.sMac, row.sName, row.sCurrentIp, row.sNewIp));
    }
    if (!p.isSet("yes")) {
        if (ACtx.json)
            cliOut(QString::fromUtf8(QJsonDocument(QJsonObject{{"mask", plan.sMask},
                                                               {"gateway", plan.sGateway},
                                                               {"plan", planJson},
                                                               {"skipped", skippedJson}})
                                         .toJson(QJsonDocument::Compact)));
        else
            cliOut(QStringLiteral("mask %1, gateway %2; nothing saved (--yes saves, restarts and verifies)")
                       .arg(plan.sMask, plan.sGateway));
        return ceOk;
    }

    // The run: module after module, each reported as it ends.
    QObject::connect(&run, &TAddressRun::moduleDone, &run, [&](int AiRow) {
        const TrAddrRunResult &o = run.Results()[size_t(AiRow)];
        if (!ACtx.json)
            cliOut(QStringLiteral("%1 %2 -> %3: %4 (%5 s)")
                       .arg(o.sMac, o.sOldIp, o.sNewIp, o.eState == arOk ? QStringLiteral("ok") : FailureText(o, cmd.sCmdWord))
                       .arg(o.dSeconds, 0, 'f', 1));
    });
    if (!run.Start(plan, paths, current))
        return cliFail(ceFailed, QStringLiteral("the run could not start"));
    WaitFor(run);

    int failed = 0;
    QJsonArray results;
    for (size_t i = 0; i < plan.Rows.size(); ++i) {
        const TrAddrPlanRow &row = plan.Rows[i];
        const TrAddrRunResult &o = run.Results()[i];
        failed += o.eState != arOk;
        if (o.eState == arNotAttempted && !ACtx.json)
            cliOut(QStringLiteral("%1 %2 -> %3: not attempted").arg(row.sMac, row.sCurrentIp, row.sNewIp));
        results.append(QJsonObject{{"mac", row.sMac},
                                   {"name", row.sName},
                                   {"ip", row.sCurrentIp},
                                   {"new_ip", row.sNewIp},
                                   {"result", o.eState == arOk       ? QStringLiteral("ok")
                                              : o.eState == arFailed ? QStringLiteral("failed")
                                                                     : QStringLiteral("not attempted")},
                                   {"detail", FailureText(o, cmd.sCmdWord)},
                                   {"seconds", qRound(o.dSeconds * 10) / 10.0}});
    }
    if (ACtx.json)
        cliOut(QString::fromUtf8(QJsonDocument(results).toJson(QJsonDocument::Compact)));
    if (failed)
        return cliFail(ceFailed, QStringLiteral("%1 of %2 module(s) not at their new address").arg(failed).arg(plan.Rows.size()));
    return ceOk;
}

const CliCommandRegistrar reg({QStringLiteral("address"),
                               QStringLiteral("address TARGET ...|--all --start IP [--mask M] [--gateway G] "
                                              "[--order list|mac] [--yes] [--verify-ms MS] [--stop-on-failure] "
                                              "[--json]"),
                               QStringLiteral("Sequential addresses for many modules: prints the plan; with --yes "
                                              "saves, restarts and verifies each module."),
                               AddOptions, Run});

} // namespace
