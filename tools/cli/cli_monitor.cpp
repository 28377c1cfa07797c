// vireo-cli monitor: the CAN status reports of one module, as the window's status monitor
// shows them: the row's caption and its state or counter, or the warning for a command
// number that no row knows. Reports of rows the monitor keeps hidden show nothing.
#include "cli_command.h"
#include "cli_session.h"

#include "model/uDevice.h"
#include "parse/uCanStatusText.h"
#include "trx/uUdpTrx.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString KindName(TeCanRowKind AKind)
{
    switch (AKind) {
    case ckBuffer: return QStringLiteral("buffer");
    case ckCounter: return QStringLiteral("counter");
    case ckConnection: return QStringLiteral("connection");
    default: return QStringLiteral("hidden");
    }
}

void AddOptions(QCommandLineParser &AParser)
{
    AddSearchOptions(AParser);
    AParser.addOption({"duration", "Stop after S seconds (default: run until interrupted).", "S", "0"});
}

int Run(CliContext &ACtx)
{
    if (ACtx.args.size() != 1)
        return cliFail(ceUsage, QStringLiteral("monitor needs one TARGET (MAC or IP address)"));
    bool ok = false;
    const double duration = ACtx.parser.value("duration").toDouble(&ok);
    if (!ok || duration < 0 || duration > 31536000)
        return cliFail(ceUsage, QStringLiteral("--duration needs a number of seconds"));

    TCliSession session(ACtx);
    QString error;
    if (!session.Prepare(&error))
        return cliFail(ceUsage, error);
    if (!session.SearchAndWait(&error))
        return cliFail(ceFailed, error);
    TDevice *dev = session.FindTarget(ACtx.args.first());
    if (!dev)
        return cliFail(ceFailed, QStringLiteral("device %1 not found (%2 devices answered the search)")
                                     .arg(ACtx.args.first())
                                     .arg(session.Trx().GetDevices()->Count()));
    session.Trx().SetCurrentDev(dev);
    session.SetOnCanStatus([&](TDevice *ADev, quint8 ACanCmd, quint32 ACanValue) {
        // Only the current module's reports, as in the window.
        if (ADev != session.Trx().GetCurrentDev())
            return;
        const TrCanReportView view = TCanStatusText::Describe(ACanCmd, ACanValue);
        if (view.bKnown && view.Row->Kind == ckHidden)
            return;
        if (ACtx.json) {
            QJsonObject o{{"time", QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
                          {"cmd", int(ACanCmd)},
                          {"value", double(ACanValue)}};
            if (view.bKnown) {
                o.insert("row", TCanStatusText::RowName(ACanCmd));
                o.insert("caption", view.Row->sCaption);
                o.insert("kind", KindName(view.Row->Kind));
                o.insert("text", view.sText);
            } else {
                o.insert("kind", QStringLiteral("unknown"));
                o.insert("warning", view.sWarning);
            }
            cliOut(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        } else {
            cliOut(view.bKnown ? QStringLiteral("%1: %2").arg(view.Row->sCaption, view.sText) : view.sWarning);
        }
    });
    if (duration > 0)
        TCliSession::WaitUntil([] { return false; }, int(duration * 1000));
    else
        for (;;)
            TCliSession::WaitUntil([] { return false; }, 3600 * 1000);
    session.SetOnCanStatus(nullptr);
    return ceOk;
}

const CliCommandRegistrar reg({QStringLiteral("monitor"), QStringLiteral("monitor TARGET [--duration S] [--json]"),
                               QStringLiteral("Show the CAN status reports of the module with that MAC or IP "
                                              "address, one line (or JSON object) per report."),
                               AddOptions, Run});

} // namespace
