// vireo-cli get / set / send / export: search, find the named device, then read its
// parameters, save values, send raw text, or write what was read as a parameter file, through
// the same session operations as the workbench.
#include "cli_command.h"
#include "cli_serial.h"
#include "cli_session.h"

#include "catalogue/uDmSql.h"
#include "model/uDevice.h"
#include "parse/uParseCan.h"
#include "session/uParamFile.h"
#include "session/uSession.h"
#include "support/uAppFiles.h"
#include "support/uIniOpt.h"
#include "support/uPublic.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A TARGET found by search, or --serial PORT for the one module on a serial port.
void AddTargetOptions(QCommandLineParser &AParser)
{
    AddSearchOptions(AParser);
    cliAddSerialOptions(AParser);
}

void AddDeviceOptions(QCommandLineParser &AParser)
{
    AddTargetOptions(AParser);
    AParser.addOption({"catalogue", "Parameter catalogue (default Cmdbase.db in the working folder, "
                                    "else beside the program, else in the shared data folder).", "FILE"});
}

QString StatusText(const TOrder *AOrder)
{
    switch (AOrder->OrderStatus()) {
    case osSuccess:
        return QStringLiteral("ok");
    case osFailure:
        return QStringLiteral("failed");
    case osWaitResult:
        return QStringLiteral("no reply");
    default:
        return QStringLiteral("not sent");
    }
}

// Text as typed on a command line: \r, \n, \t, \\ and \xHH stand for their characters.
bool Unescape(const QString &AText, QString *AOut)
{
    AOut->clear();
    for (int i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (c != u'\\') {
            *AOut += c;
            continue;
        }
        if (++i >= AText.size())
            return false;
        switch (AText.at(i).toLatin1()) {
        case 'r': *AOut += u'\r'; break;
        case 'n': *AOut += u'\n'; break;
        case 't': *AOut += u'\t'; break;
        case '\\': *AOut += u'\\'; break;
        case 'x': {
            bool ok = false;
            const int v = AText.mid(i + 1, 2).toInt(&ok, 16);
            if (!ok || AText.mid(i + 1, 2).size() != 2)
                return false;
            *AOut += QChar(v);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// Received text for a terminal: CR LF become line ends, other control bytes are escaped.
QString Printable(const QString &AText)
{
    QString t = AText;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QString out;
    for (const QChar c : t) {
        if (c == u'\n' || (c.unicode() >= 0x20 && c.unicode() != 0x7F))
            out += c;
        else
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    }
    while (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

// Number of arguments that name the device: TARGET, or none with --serial.
int TargetArgs(const CliContext &ACtx)
{
    return cliSerialRequested(ACtx.parser) ? 0 : 1;
}

// Search, then the device named by the first argument.
int FindDevice(TCliSession &ASession, TDevice **ADev)
{
    QString error;
    if (!ASession.Prepare(&error))
        return cliFail(ceUsage, error);
    if (!ASession.SearchAndWait(&error))
        return cliFail(ceFailed, error);
    const QString target = ASession.Ctx().args.first();
    *ADev = ASession.FindTarget(target);
    if (!*ADev)
        return cliFail(ceFailed, QStringLiteral("device %1 not found (%2 devices answered the search)")
                                     .arg(target).arg(ASession.Trx().GetDevices()->Count()));
    return ceOk;
}

// The session and device a command works on.
struct TCliTarget
{
    std::unique_ptr<TCliSession> udp;
    std::unique_ptr<CliSerialSession> serial;
    TSession *session = nullptr;
    TDevice *dev = nullptr;

    QString LastError() const { return session->LastError(); }
};

// Over the network: search and find TARGET. Over --serial: open the port; its one device.
int OpenTarget(CliContext &ACtx, TCliTarget *ATarget)
{
    if (!cliSerialRequested(ACtx.parser)) {
        ATarget->udp = std::make_unique<TCliSession>(ACtx);
        if (const int rc = FindDevice(*ATarget->udp, &ATarget->dev))
            return rc;
        ATarget->session = &ATarget->udp->Session();
        return ceOk;
    }
    if (!IniOpt) {
        IniOpt = std::make_unique<TIniOpt>();
        IniOpt->LoadFromFile(GetCfgFileName());
    }
    ATarget->serial = std::make_unique<CliSerialSession>();
    QString error;
    if (!ATarget->serial->open(ACtx, &error))
        return cliFail(error.startsWith(QLatin1String("--")) ? ceUsage : ceFailed, error);
    ATarget->session = &ATarget->serial->session();
    ATarget->dev = ATarget->session->CurrentDev();
    return ceOk;
}

QString CataloguePath(const QCommandLineParser &AParser)
{
    if (AParser.isSet("catalogue"))
        return AParser.value("catalogue");
    return FindCatalogueFile(TDataModuleSql::csDefDbFile);
}

// Reads the commands named after the target (all catalogue commands when none is named)
// as the workbench does: the device's orders rebuilt from the catalogue, echo on, then the
// batches of Cfg.ini. Waits for the replies up to the timeout.
int ReadParams(CliContext &ACtx, const QString &AsVerb, TCliTarget *ATarget, TDataModuleSql *ACatalogue)
{
    if (ACtx.args.size() < TargetArgs(ACtx))
        return cliFail(ceUsage, QStringLiteral("%1 needs a TARGET (MAC or IP address) or --serial PORT").arg(AsVerb));
    QString error;
    if (!ACatalogue->SetDatabase(CataloguePath(ACtx.parser), &error))
        return cliFail(ceFailed, QStringLiteral("catalogue: %1").arg(error));
    if (const int rc = OpenTarget(ACtx, ATarget))
        return rc;
    TSession &session = *ATarget->session;
    session.SetCatalogue(ACatalogue);

    // A word the catalogue lacks is read as well.
    const QStringList wanted = ACtx.args.mid(TargetArgs(ACtx));
    auto plan = [&wanted](TDevice *ADev, QString *) {
        TOrders *orders = ADev->Orders();
        for (const QString &w : wanted)
            if (!orders->FindQueryCmd(w))
                orders->AddQuery(w);
        for (int i = 0; i < orders->Count(); ++i)
            if (auto *q = OrderAs<TQueryOrder>(orders->GetItem(i)))
                q->SetExpand(wanted.isEmpty() || wanted.contains(q->sCmdWord()));
        return true;
    };
    const std::unique_ptr<TReadJob> job = session.ReadDevice(ATarget->dev, plan, ACtx.timeoutMs, &error);
    if (!job)
        return cliFail(ceFailed, QStringLiteral("catalogue: %1").arg(error));
    if (!job->EchoSent() || !job->BatchSent())
        return cliFail(ceFailed, QStringLiteral("send failed: %1").arg(ATarget->LastError()));
    TCliSession::WaitUntil([&] { return job->IsFinished(); }, ACtx.timeoutMs);
    return ceOk;
}

// The values of a read command as the grid shows them.
QString ReadValues(const TQueryOrder *AOrder)
{
    const TOdrParams *params = AOrder->Params();
    return params->Count() ? params->GetByIndex(piQueried) : AOrder->sNewRcv().mid(4);
}

int RunGet(CliContext &ACtx)
{
    TDataModuleSql catalogue;
    TCliTarget target;
    if (const int rc = ReadParams(ACtx, QStringLiteral("get"), &target, &catalogue))
        return rc;
    TOrders *orders = target.dev->Orders();

    bool allOk = true;
    QJsonArray list;
    for (int i = 0; i < orders->Count(); ++i) {
        const auto *q = OrderAs<TQueryOrder>(orders->GetItem(i));
        if (!q || !q->bExpand())
            continue;
        allOk = allOk && q->OrderStatus() == osSuccess;
        const TOdrParams *params = q->Params();
        if (ACtx.json) {
            QJsonArray values;
            for (int k = 0; k < params->Count(); ++k)
                values.append(QJsonObject{{"name", params->GetItem(k)->sParamName()},
                                          {"value", params->GetItem(k)->GetByIndex(piQueried)}});
            list.append(QJsonObject{{"cmd", q->sCmdWord()}, {"status", StatusText(q)},
                                    {"values", values}, {"reply", q->sNewRcv()}});
        } else {
            QString values = q->OrderStatus() == osSuccess ? ReadValues(q) : q->sNewRcv();
            cliOut(QStringLiteral("%1 %2 %3").arg(q->sCmdWord(), StatusText(q), Printable(values)).trimmed());
        }
    }
    if (ACtx.json)
        cliOut(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    return allOk ? ceOk : cliFail(ceFailed, QStringLiteral("some commands failed or got no reply"));
}

// Reads the module and writes its values as a parameter file of save commands, in the
// catalogue's order; commands that did not read are left out and make the status 3.
int RunExport(CliContext &ACtx)
{
    TDataModuleSql catalogue;
    TCliTarget target;
    if (const int rc = ReadParams(ACtx, QStringLiteral("export"), &target, &catalogue))
        return rc;
    const TOrders *orders = target.dev->Orders();
    QList<QPair<QString, QString>> read;
    QStringList failed;
    for (int i = 0; i < orders->Count(); ++i) {
        const auto *q = OrderAs<TQueryOrder>(orders->GetItem(i));
        if (!q || !q->bExpand())
            continue;
        if (q->OrderStatus() != osSuccess) {
            failed << QStringLiteral("%1 %2 %3").arg(q->sCmdWord(), StatusText(q), Printable(q->sNewRcv())).trimmed();
            continue;
        }
        read.append({q->sCmdWord(), ReadValues(q)});
    }
    const QString text = TSession::ExportText(read);
    const int written = int(read.size());
    const QString file = ACtx.parser.isSet("output")
                             ? ACtx.parser.value("output")
                             : QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + ".txt";
    QString error;
    if (!TParamFile::WriteExportFile(file, text, &error))
        return cliFail(ceFailed, error);
    if (ACtx.json)
        cliOut(QString::fromUtf8(QJsonDocument(QJsonObject{{"file", file}, {"commands", written},
                                                           {"failed", QJsonArray::fromStringList(failed)}})
                                     .toJson(QJsonDocument::Compact)));
    else
        cliOut(QStringLiteral("%1: %2 commands").arg(file).arg(written));
    for (const QString &f : failed)
        cliFail(ceFailed, QStringLiteral("left out: %1").arg(f));
    return failed.isEmpty() ? ceOk : cliFail(ceFailed, QStringLiteral("some commands failed or got no reply"));
}

void AddExportOptions(QCommandLineParser &AParser)
{
    AddDeviceOptions(AParser);
    AParser.addOption({{"o", "output"}, "File to write (default yyyyMMdd_hhmmss.txt in the working folder).", "FILE"});
}

int RunSet(CliContext &ACtx)
{
    if (ACtx.args.size() < TargetArgs(ACtx) + 1)
        return cliFail(ceUsage, QStringLiteral("set needs a TARGET (or --serial PORT) and at least one CMD=VALUES"));
    QList<QPair<QString, QString>> saves;
    for (const QString &a : ACtx.args.mid(TargetArgs(ACtx))) {
        const int eq = a.indexOf(u'=');
        if (eq <= 0)
            return cliFail(ceUsage, QStringLiteral("\"%1\" is not CMD=VALUES").arg(a));
        if (const QString why = cliUnsendable(a, a); !why.isEmpty())
            return cliFail(ceUsage, why);
        saves.append({a.left(eq), a.mid(eq + 1)});
    }
    TCliTarget target;
    if (const int rc = OpenTarget(ACtx, &target))
        return rc;
    TDevice *dev = target.dev;
    TSession &session = *target.session;
    session.SetSaveReplyWaitMs(ACtx.timeoutMs);
    // Echo on, then each value set as one save, as the parameter grid saves them.
    bool sent = session.SendEchoOn(dev);
    std::vector<std::unique_ptr<TSaveJob>> jobs;
    for (const auto &s : saves) {
        jobs.push_back(session.Save(s.first, s.second, {dev}));
        for (const TrSaveResult &r : jobs.back()->Results())
            sent = sent && r.Result != srNotSent;
    }
    if (!sent)
        return cliFail(ceFailed, QStringLiteral("send failed: %1").arg(target.LastError()));
    TCliSession::WaitUntil(
            [&] {
                for (const auto &job : jobs)
                    if (!job->IsFinished())
                        return false;
                return true;
            },
            ACtx.timeoutMs);
    bool allOk = true;
    QJsonArray list;
    for (const auto &job : jobs) {
        if (!job->IsFinished())
            job->Fail(srNoReply, QString()); // reported as "no reply"
        const TrSaveResult r = job->Results().value(0);
        const QString status = r.Result == srOk       ? QStringLiteral("ok")
                               : r.Result == srFailed ? QStringLiteral("failed")
                                                      : QStringLiteral("no reply");
        allOk = allOk && r.Result == srOk;
        const QString reply = r.Order ? r.Order->sNewRcv() : QString();
        if (ACtx.json)
            list.append(QJsonObject{{"cmd", job->sCmd()}, {"status", status}, {"reply", reply}});
        else
            cliOut(QStringLiteral("%1 %2 %3")
                           .arg(job->sCmd(), status, r.Result == srFailed ? Printable(reply) : QString())
                           .trimmed());
    }
    if (ACtx.json)
        cliOut(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    return allOk ? ceOk : cliFail(ceFailed, QStringLiteral("some values were not saved"));
}

int RunSend(CliContext &ACtx)
{
    if (ACtx.args.size() != TargetArgs(ACtx) + 1)
        return cliFail(ceUsage, QStringLiteral("send needs a TARGET (or --serial PORT) and one TEXT"));
    QString text;
    if (!Unescape(ACtx.args.at(TargetArgs(ACtx)), &text))
        return cliFail(ceUsage, QStringLiteral("TEXT has a bad escape (use \\r \\n \\t \\\\ \\xHH)"));
    if (const QString why = cliUnsendable(QStringLiteral("TEXT"), text); !why.isEmpty())
        return cliFail(ceUsage, why);
    TCliTarget target;
    if (const int rc = OpenTarget(ACtx, &target))
        return rc;
    TDevice *dev = target.dev;
    QString received;
    int datagrams = 0; // datagrams, or received chunks on a serial port
    auto onText = [&](const QString &AText) {
        received += AText;
        ++datagrams;
    };
    QMetaObject::Connection tap;
    if (target.serial)
        target.serial->setOnText(onText);
    else
        tap = QObject::connect(target.session, &TSession::textReceived, target.session,
                               [&](TDevice *ADev, const QString &AText) {
                                   // Status reports are not answers: a module that reports every
                                   // few hundred milliseconds would otherwise never look quiet.
                                   if (ADev == dev && !TCanStatusParse::IsCanPacket(AText))
                                       onText(AText);
                               });
    if (!target.session->SendText({dev}, text))
        return cliFail(ceFailed, QStringLiteral("send failed: %1").arg(target.LastError()));
    // Everything that comes back until the timeout, or until the device has been quiet
    // for a moment after its first answer.
    TCliSession::WaitUntil([&] { return datagrams > 0; }, ACtx.timeoutMs);
    int seen = -1;
    while (datagrams > 0 && seen != datagrams) {
        seen = datagrams;
        TCliSession::WaitUntil([&] { return datagrams != seen; }, 300);
    }
    if (target.serial)
        target.serial->setOnText(nullptr);
    else
        QObject::disconnect(tap);
    if (ACtx.json)
        cliOut(QString::fromUtf8(QJsonDocument(QJsonObject{{"sent", text}, {"reply", received}})
                                     .toJson(QJsonDocument::Compact)));
    else if (datagrams > 0)
        cliOut(Printable(received));
    return datagrams > 0 ? ceOk : cliFail(ceFailed, QStringLiteral("no reply"));
}

const CliCommandRegistrar regGet({QStringLiteral("get"), QStringLiteral("get TARGET|--serial PORT [CMD ...] [--json]"),
                                  QStringLiteral("Read the given commands (all catalogue commands when none "
                                                 "is named) of the device with that MAC or IP address."),
                                  AddDeviceOptions, RunGet});
const CliCommandRegistrar regSet({QStringLiteral("set"), QStringLiteral("set TARGET|--serial PORT CMD=VALUES ... [--json]"),
                                  QStringLiteral("Save values; each command's result is printed."),
                                  AddTargetOptions, RunSet});
const CliCommandRegistrar regExport({QStringLiteral("export"),
                                     QStringLiteral("export TARGET|--serial PORT [CMD ...] [-o FILE] [--json]"),
                                     QStringLiteral("Read the given commands (all catalogue commands when none is "
                                                    "named) and write them as a parameter file of save commands."),
                                     AddExportOptions, RunExport});
const CliCommandRegistrar regSend({QStringLiteral("send"), QStringLiteral("send TARGET|--serial PORT TEXT [--json]"),
                                   QStringLiteral("Send raw text (\\r and \\n escapes) and print what comes back."),
                                   AddTargetOptions, RunSend});

} // namespace
