// vireo-cli import: sends a parameter file to modules as the window's import does (packets of
// at most AT/MaxSendBufLen characters, the AT/SendOrdersDelayMs pause between packets), and
// reports for every module and line whether the module answered "+OK".
//
// To tell the replies apart, echo is switched on first (as before a read) and every line of
// the form AT+WORD=VALUES is followed as a save order; other non-empty lines are sent but not
// judged ("sent").
#include "cli_command.h"
#include "cli_session.h"

#include "model/uDevice.h"
#include "support/uHostUtils.h"
#include "support/uIniOpt.h"
#include "support/uParamFile.h"
#include "trx/uUdpTrx.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace {

struct TLineResult
{
    int iLine = 0;           // from 1
    QString sText;
    TSaveOrder *Order = nullptr;  // null: not judged
};

QString StatusOf(const TLineResult &ALine)
{
    if (ALine.sText.isEmpty())
        return QStringLiteral("empty");
    if (!ALine.Order)
        return QStringLiteral("sent");
    switch (ALine.Order->OrderStatus()) {
    case osSuccess: return QStringLiteral("ok");
    case osFailure: return QStringLiteral("failed");
    default: return QStringLiteral("no reply");
    }
}

// "AT+WORD=VALUES" split into word and values; false for any other line.
bool SplitSaveLine(const QString &AsLine, QString *AsWord, QString *AsValues)
{
    if (!AsLine.startsWith(QLatin1String("AT+")))
        return false;
    const int eq = AsLine.indexOf(u'=');
    if (eq <= 3)
        return false;
    *AsWord = AsLine.mid(3, eq - 3);
    *AsValues = AsLine.mid(eq + 1);
    return true;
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
    for (int i = 0; i < devs->Count(); ++i)
        devs->GetItem(i)->SetDbChecked(false);
    QList<TDevice *> targets;
    for (const QString &t : ACtx.args.mid(1)) {
        TDevice *dev = session.FindTarget(t);
        if (!dev)
            return cliFail(ceFailed, QStringLiteral("device %1 not found (%2 devices answered the search)")
                                         .arg(t).arg(devs->Count()));
        if (!targets.contains(dev))
            targets << dev;
        dev->SetDbChecked(true);
    }

    std::map<TDevice *, QList<TLineResult>> results;
    for (TDevice *dev : targets) {
        TOrders *orders = dev->Orders();
        orders->Clear();
        QList<TLineResult> &list = results[dev];
        for (int i = 0; i < lines.size(); ++i) {
            TLineResult r{i + 1, lines.at(i), nullptr};
            QString word, values;
            if (SplitSaveLine(r.sText, &word, &values)) {
                r.Order = orders->AddSave(word, values);
                r.Order->SetOrderStatus(osWaitResult);
            }
            list << r;
        }
    }

    TUdpTrx &trx = session.Trx();
    bool sent = true;
    for (TDevice *dev : targets)
        sent = trx.SendStrToDev(dev, QStringLiteral("AT+E=ON\r")) && sent;
    const int delayMs = IniOpt->ATSendOrdersDelayMs();
    TParamFile::SendPackets(
        TParamFile::PackLines(lines, IniOpt->ATMaxSendBufLen()),
        [&](const QString &APacket) { sent = trx.SendStrToDevs(APacket) && sent; },
        [&] {
            if (delayMs > 0)
                DelayPumping(delayMs);
        });
    if (!sent)
        return cliFail(ceFailed, QStringLiteral("send failed: %1").arg(trx.UdpSvr()->LastError()));
    TCliSession::WaitUntil([&] {
        for (const auto &entry : results)
            for (const TLineResult &r : entry.second)
                if (r.Order && r.Order->OrderStatus() == osWaitResult)
                    return false;
        return true;
    }, ACtx.timeoutMs);

    bool allOk = true;
    QJsonArray modules;
    for (TDevice *dev : targets) {
        QJsonArray jsLines;
        for (const TLineResult &r : results[dev]) {
            const QString status = StatusOf(r);
            const bool failed = status == QLatin1String("failed") || status == QLatin1String("no reply");
            allOk = allOk && !failed;
            const QString reply = r.Order && r.Order->OrderStatus() == osFailure ? r.Order->sNewRcv().trimmed() : QString();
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
