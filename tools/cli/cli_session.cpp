#include "cli_session.h"

#include "model/uDevice.h"
#include "parse/uCanStatusText.h"
#include "support/uConsoleLogPane.h"
#include "support/uHostUtils.h"
#include "support/uIniOpt.h"
#include "support/uIniSearch.h"
#include "support/uPublic.h"
#include "support/uRichEditCtrl.h"

#include <QCommandLineParser>
#include <QDeadlineTimer>

namespace {

// Without --log only warnings reach the terminal: a head line is held back until its
// message line shows whether the entry is a warning.
class TWarnOnlyView : public ILogView
{
public:
    TWarnOnlyView() : FOut(stderr) {}
    qint64 LineCount() const override { return FOut.LineCount(); }
    void Clear() override { FOut.Clear(); }
    void BeginUpdate() override {}
    void EndUpdate() override { FOut.EndUpdate(); }
    void AppendLine(const TrLogLine &ALine) override
    {
        if (ALine.sText.startsWith(u'>')) {
            FHead = ALine;
            FbHasHead = true;
            return;
        }
        if (FbHasHead && FHead.sText.contains(QLatin1String("[Warn]"))) {
            FOut.AppendLine(FHead);
            FOut.AppendLine(ALine);
        }
        FbHasHead = false;
    }
    void ScrollToEnd() override {}

private:
    TConsoleLogView FOut;
    TrLogLine FHead;
    bool FbHasHead = false;
};

class TWarnOnlyPane : public TLogPane
{
public:
    TWarnOnlyPane() : TLogPane(&FView) {}
    ~TWarnOnlyPane() override { Flush(); }

private:
    TWarnOnlyView FView;
};

} // namespace

std::unique_ptr<TLogPane> MakeCliLogPane(bool AbFullLog)
{
    if (AbFullLog)
        return std::make_unique<TConsoleLogPane>(stderr);
    return std::make_unique<TWarnOnlyPane>();
}

void AddSearchOptions(QCommandLineParser &AParser)
{
    AParser.addOptions({
        {"word", "Search word (default: Search/Word of Cfg.ini).", "W"},
        {"port", "Search port (default: Search/Port of Cfg.ini, 48899).", "P"},
        {"wait", "Time to collect search answers in milliseconds (default 500).", "MS", "500"},
    });
}

TCliSession::TCliSession(CliContext &ACtx) : FCtx(ACtx)
{
    if (!IniOpt) {
        IniOpt = std::make_unique<TIniOpt>();
        IniOpt->LoadFromFile(GetCfgFileName());
    }
    if (!IniSearch) {
        IniSearch = std::make_unique<TIniSearch>();
        IniSearch->LoadFromFile(GetCfgFileName());
    }
    FPane = MakeCliLogPane(FCtx.log);
    FSession = std::make_unique<TSession>();
    FSession->SetTrafficPane(FPane.get());
    FSession->SwitchTransport(tpNetwork);
    FLog = FSession->TrafficLog();
    // Modules with status reports on send them between their replies; taken here, they
    // never count as the reply of the order echoed before them.
    QObject::connect(
            FSession.get(), &TSession::canStatus, FSession.get(),
            [this](TDevice *ADev, quint8 ACanCmd, quint32 ACanValue) { HandleCanStatus(ADev, ACanCmd, ACanValue); });
}

void TCliSession::HandleCanStatus(TDevice *ADev, quint8 ACanCmd, quint32 ACanValue)
{
    if (FLog) {
        const TrCanReportView view = TCanStatusText::Describe(ACanCmd, ACanValue);
        const QString whois = ADev ? ADev->DsIp() : QString();
        if (!view.bKnown)
            FLog->AddWarn(view.sWarning, whois);
        else
            FLog->AddHint(QStringLiteral("CAN状态上报 CMD:%1 %2 %3")
                              .arg(QString::number(ACanCmd, 16).toUpper(),
                                   view.Row->Kind == ckHidden ? TCanStatusText::RowName(ACanCmd) : view.Row->sCaption,
                                   view.Row->Kind == ckHidden ? TCanStatusText::CountText(ACanValue) : view.sText),
                          whois);
    }
    if (FOnCanStatus)
        FOnCanStatus(ADev, ACanCmd, ACanValue);
}

TCliSession::~TCliSession()
{
    FSession.reset();
    if (FPane)
        FPane->Flush();
}

bool TCliSession::Prepare(QString *AsError)
{
    QCommandLineParser &p = FCtx.parser;
    QString word = IniSearch->SearchWord();
    qint32 port = IniSearch->SearchPort();
    if (p.isSet("word"))
        word = p.value("word");
    bool ok = true;
    if (p.isSet("port"))
        port = p.value("port").toInt(&ok);
    if (!ok || port < 1 || port > 65535) {
        *AsError = QStringLiteral("the search port must be a number from 1 to 65535");
        return false;
    }
    FiWaitMs = p.value("wait").toInt(&ok);
    if (!ok || FiWaitMs < 0) {
        *AsError = QStringLiteral("--wait needs a number of milliseconds");
        return false;
    }
    TrUdpTrxParam param;
    param._sSearchWord = word;
    param._iSearchPort = quint16(port);
    param._iMaxDevices = IniSearch->SearchMaxDevices();
    FSession->SetUdpParams(param);
    return true;
}

bool TCliSession::SearchAndWait(QString *AsError)
{
    if (!FSession->Search(FiWaitMs)) {
        FPane->Flush();
        *AsError = QStringLiteral("search failed: %1").arg(FSession->LastError());
        return false;
    }
    return true;
}

TDevice *TCliSession::FindTarget(const QString &ATarget) const
{
    return FSession->FindDevice(ATarget);
}

bool TCliSession::WaitUntil(const std::function<bool()> &APred, int AiMs)
{
    QDeadlineTimer deadline(AiMs);
    while (!APred()) {
        if (deadline.hasExpired())
            return APred();
        DelayPumping(int(qMin<qint64>(10, qMax<qint64>(1, deadline.remainingTime()))));
    }
    return true;
}
