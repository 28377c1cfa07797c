// upgrade TARGET ... | --all [--parallel N] [--json]: one firmware file to several modules, at
// most N at a time, through the batch runner the window's "批量升级" uses. Each module is
// upgraded as by its own upgrade (upgrade mode, BOOTP with the MAC and identity checks, TFTP)
// and fails alone: a wrong firmware identity, a module that does not answer or goes silent
// ends its own row only. A target that did not answer the search is reported as failed too,
// and the others are upgraded all the same. Every step change is printed as it happens; at the
// end one line per module (or a JSON array): MAC, IP, result, bytes sent, seconds.
#include "cli_fleet.h"
#include "cli_session.h"

#include "fwup/uFwUpBatch.h"
#include "fwup/uFwUpSvr.h"
#include "model/uDevice.h"
#include "support/uIniFwUp.h"
#include "support/uLogPane.h"
#include "support/uPublic.h"
#include "trx/uUdpTrx.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <climits>

namespace {

struct TrResultLine
{
    QString sMac, sIp, sResult;
    bool bOk = false;
    quint64 uiBytes = 0;
    double dSeconds = 0;
};

} // namespace

void AddBatchUpgradeOptions(QCommandLineParser &AParser)
{
    AParser.addOptions({
        {"all", "Upgrade every module that answers the search."},
        {"parallel", "Modules upgraded at once when there are several targets (default 4).", "N", "4"},
    });
}

bool WantsBatchUpgrade(const CliContext &ACtx)
{
    const QCommandLineParser &p = ACtx.parser;
    return ACtx.args.size() > 1 || p.isSet("all") || p.isSet("parallel")
           || (ACtx.json && !p.isSet("mac") && !p.isSet("ip"));
}

int RunBatchUpgrade(CliContext &ACtx)
{
    QCommandLineParser &p = ACtx.parser;
    if (p.isSet("mac") || p.isSet("ip") || p.isSet("local-ip"))
        return cliFail(ceUsage, QStringLiteral("--mac, --ip and --local-ip name one module: not with several "
                                               "targets, --all, --parallel or --json"));
    if (p.isSet("all") != ACtx.args.isEmpty())
        return cliFail(ceUsage, QStringLiteral("give either TARGET ... or --all"));
    const QString file = p.value("file");
    if (file.isEmpty())
        return cliFail(ceUsage, QStringLiteral("upgrade needs --file"));
    {
        // Read now, so that an unreadable file stops everything before a module is touched.
        QFile f(file);
        if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
            return cliFail(ceUsage, QStringLiteral("%1 cannot be read: %2")
                                        .arg(file, QFileInfo(file).exists() ? f.errorString() : QStringLiteral("no such file")));
        if (f.size() <= 4)
            return cliFail(ceUsage, QStringLiteral("%1 holds nothing beyond the 4-byte identifier").arg(file));
    }
    bool ok = false;
    const int parallel = p.value("parallel").toInt(&ok);
    if (!ok || parallel < 1 || parallel > TFwUpBatch::ciMaxParallel)
        return cliFail(ceUsage, QStringLiteral("--parallel needs a number from 1 to %1").arg(TFwUpBatch::ciMaxParallel));
    const int limit = p.value("limit").toInt(&ok);
    if (!ok || limit < 1)
        return cliFail(ceUsage, QStringLiteral("--limit needs a number of seconds"));

    TCliSession session(ACtx);
    QString error;
    if (!session.Prepare(&error))
        return cliFail(ceUsage, error);
    if (!session.SearchAndWait(&error))
        return cliFail(ceFailed, error);

    // The targets in the order given (--all: the order of the answers), each module once.
    std::vector<TrFwUpTarget> targets;
    std::vector<TrResultLine> missing;
    QSet<QString> seen;
    auto add = [&](const TDevice *d) {
        if (seen.contains(d->DsMac()))
            return;
        seen.insert(d->DsMac());
        targets.push_back(TrFwUpTarget{d->DsMac(), d->BindPeerIP(), d->BindIP(), d->BindIndex(), d->DsName()});
    };
    TDevices *devs = session.Trx().GetDevices();
    if (p.isSet("all")) {
        for (int i = 0; i < devs->Count(); ++i)
            add(devs->GetItem(i));
        if (targets.empty())
            return cliFail(ceFailed, QStringLiteral("no module answered the search"));
    } else {
        for (const QString &t : ACtx.args) {
            if (const TDevice *d = session.FindTarget(t))
                add(d);
            else
                missing.push_back(TrResultLine{IsMac(t, QString()) ? t.toUpper() : QString(), IsIp(t) ? t : QString(),
                                               QStringLiteral("no answer to the search"), false, 0, 0});
        }
    }

    std::unique_ptr<TLogPane> pane = MakeCliLogPane(ACtx.log);
    if (!IniFwUp) {
        IniFwUp = std::make_unique<TIniFwUp>();
        IniFwUp->LoadFromFile(GetCfgFileName());
    }
    auto svr = std::make_shared<TFwUpSvr>();
    svr->CreatLogCtrl(pane.get());
    std::vector<TrResultLine> lines;
    if (!targets.empty()) {
        TFwUpBatch batch(svr);
        batch.SetParallel(parallel);
        batch.SetCheckMac(!p.isSet("no-check-mac"));
        batch.SetTiming(limit, 1000);
        std::vector<QString> lastStep(targets.size());
        bool done = false;
        QObject::connect(&batch, &TFwUpBatch::rowChanged, [&](int AiRow) {
            const TrFwUpRow row = batch.Row(AiRow);
            const QString step = row.eState == rsRunning ? row.sStep : row.sResult;
            if (ACtx.json || step.isEmpty() || step == lastStep[size_t(AiRow)])
                return;
            lastStep[size_t(AiRow)] = step;
            cliOut(QStringLiteral("%1 %2: %3").arg(row.Target.sMac, row.Target.sDevIp, step));
        });
        QObject::connect(&batch, &TFwUpBatch::finished, [&done] { done = true; });
        if (!ACtx.json)
            cliOut(QStringLiteral("upgrading %1 module(s), %2 at a time, with %3")
                       .arg(targets.size())
                       .arg(parallel)
                       .arg(QFileInfo(file).fileName()));
        if (!batch.Start(QFileInfo(file).absoluteFilePath(), targets)) {
            QString text = QStringLiteral("the upgrade could not start: %1").arg(batch.LastError());
            return cliFail(ceFailed, text);
        }
        TCliSession::WaitUntil([&done] { return done; }, INT_MAX);
        for (int i = 0; i < batch.RowCount(); ++i) {
            const TrFwUpRow row = batch.Row(i);
            lines.push_back(TrResultLine{row.Target.sMac, row.Target.sDevIp, row.sResult, row.eState == rsSucceeded,
                                         row.uiBytes, row.iElapsedMs / 1000.0});
        }
    }
    lines.insert(lines.end(), missing.begin(), missing.end());
    pane->Flush();

    int failed = 0;
    QJsonArray list;
    for (const TrResultLine &l : lines) {
        failed += !l.bOk;
        if (ACtx.json)
            list.append(QJsonObject{{"mac", l.sMac},
                                    {"ip", l.sIp},
                                    {"result", l.bOk ? QStringLiteral("ok") : QStringLiteral("failed")},
                                    {"detail", l.sResult},
                                    {"bytes", double(l.uiBytes)},
                                    {"seconds", qRound(l.dSeconds * 10) / 10.0}});
        else
            cliOut(QStringLiteral("%1 %2 %3 %4 bytes %5 s")
                       .arg(l.sMac, l.sIp, l.bOk ? QStringLiteral("ok") : QStringLiteral("FAILED (%1)").arg(l.sResult))
                       .arg(l.uiBytes)
                       .arg(l.dSeconds, 0, 'f', 1));
    }
    if (ACtx.json)
        cliOut(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    if (failed)
        return cliFail(ceFailed, QStringLiteral("%1 of %2 module(s) failed").arg(failed).arg(lines.size()));
    return ceOk;
}
