// What every network subcommand of the companion shares: a session on the network transport
// with its traffic log on standard error, the settings of Cfg.ini, the search and its wait,
// and finding the device a command names. The operations themselves are the session's, the
// same the window runs.
#pragma once

#include "cli_command.h"

#include "session/uSession.h"

#include <QString>

#include <functional>
#include <memory>

class QCommandLineParser;
class TDevice;
class TLogPane;
class TRichEditCtrl;
class TUdpTrx;

// --word, --port and --wait, shared by every command that searches first.
void AddSearchOptions(QCommandLineParser &AParser);

// The traffic log pane of a command: everything with --log, else only warnings; on stderr.
std::unique_ptr<TLogPane> MakeCliLogPane(bool AbFullLog);

class TCliSession
{
public:
    explicit TCliSession(CliContext &ACtx);
    ~TCliSession();

    // Reads the search options; false with a usage error message.
    bool Prepare(QString *AsError);
    // Broadcasts the search word and waits (pumping events) for the answers.
    bool SearchAndWait(QString *AsError);
    // The device whose MAC (any case) or IP address is ATarget; null when none answered.
    TDevice *FindTarget(const QString &ATarget) const;

    // Pumps events until APred holds or AiMs have passed; returns APred().
    static bool WaitUntil(const std::function<bool()> &APred, int AiMs);

    // CAN status reports of every device go here (besides the log); the session always
    // takes them so that they never reach the reply matching.
    using TCanReport = std::function<void(TDevice *ADev, quint8 ACanCmd, quint32 ACanValue)>;
    void SetOnCanStatus(TCanReport AReport) { FOnCanStatus = std::move(AReport); }

    TSession &Session() { return *FSession; }
    TUdpTrx &Trx() { return *FSession->UdpTrx(); }
    CliContext &Ctx() { return FCtx; }

private:
    CliContext &FCtx;
    std::unique_ptr<TLogPane> FPane;
    std::unique_ptr<TSession> FSession;
    int FiWaitMs = 500;
    TRichEditCtrl *FLog = nullptr;
    TCanReport FOnCanStatus;

    void HandleCanStatus(TDevice *ADev, quint8 ACanCmd, quint32 ACanValue);
};
