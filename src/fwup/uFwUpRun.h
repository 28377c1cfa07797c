#pragma once
// One upgrade run without a window: puts a module into upgrade mode, checks
// and answers its BOOTP request, grants its TFTP read of the firmware (from
// byte 4 on) and reports three steps with time limits. The upgrade window
// presents it; the command-line companion drives it too.
//
// Threads: Start, Close, Tick, SetClock and the input setters are called on
// the thread this object lives on (the window's). The server calls the
// Handle* operations on its own threads (see uFwUpSvr.h). Every display
// change (the signals stepInfo, enableChanged and runEnded, then the hooks
// OnStepInfo, OnEnableChanged and OnRunEnded) is delivered on this object's
// thread, in the order the changes were made, with no lock of the run held.

#include "uObservers.h"
#include "uStopwatch.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>

// Why an upgrade run did not start (Start or StartUp returned false), in the
// order the checks are made.
enum TeFwUpStartFail {
    sfNone,              // started
    sfServerNotStarted,  // the upgrade server cannot open ports 9, 67 and 69
    sfBadMac,            // the MAC is not 12 hexadecimal digits
    sfBadDevIp,          // the module address is no dotted IPv4 address
    sfBadSvrIp,          // the local address is no dotted IPv4 address
    sfNoFile,            // no firmware file of that name
    sfDevIpInUse,        // another open upgrade window has this module address
    sfFileUnreadable,    // the firmware file cannot be opened
    sfFileTooShort,      // the firmware file holds less than its 4-byte identifier
};

class TFwFile;

class TFwUpRun : public QObject, public IObserver_FwUp, public std::enable_shared_from_this<TFwUpRun> {
    Q_OBJECT

public:
    static constexpr int cStepCount = 3;
    static constexpr int cDefLimitSec = 30;

    // Create through Make: the run registers itself with the server as a shared observer.
    static std::shared_ptr<TFwUpRun> Make(std::shared_ptr<ISubject_FwUp> APIFwUpSvr, int AiLimitSec = cDefLimitSec,
                                          int AiTickMs = 1000);
    ~TFwUpRun() override;

    // Hooks called on this object's thread right after the signal of the same
    // meaning (one handler each; the signals take any number of receivers).
    std::function<void(int AiIndex, const QString &AsCaption, bool AbFailed)> OnStepInfo;
    std::function<void(bool AbEnable)> OnEnableChanged;
    // The run ended: success, or the failed step and its caption.
    std::function<void(bool AbSuccess, int AiStep, const QString &AsCaption)> OnRunEnded;

    // The operator's inputs (what the window's edits hold).
    void ParamInit(const QString &AsFileName, const QString &AsMac, const QString &AsDevIp, const QString &AsSvrIp,
                   int AiBindingIndex);
    void SetNoChkMac(bool AbNoChkMac);   // the box "不验证MAC"
    bool NoChkMac() const;

    // Starts a run with the inputs: resets the steps, stops observing the
    // server, starts the server when it is not active and calls StartUp (the
    // spaces of the MAC removed). False, with the reason in StartFail, when no
    // run started.
    bool Start();
    // Stops observing the server (the server stops with its last observer);
    // a result still under way is no longer delivered.
    void Close();
    // One tick of the 1000 ms timer: countdowns and time limits.
    void Tick();
    // Replaces the clock of both waits (tests); only while no run is going on.
    void SetClock(TStopwatch::TClock AClock);

    // Why the last Start or StartUp did not start a run (sfNone after one
    // that did), and the operator's text for a reason.
    TeFwUpStartFail StartFail() const;
    static QString StartFailText(TeFwUpStartFail AReason);

    // A run with exactly these values: false, with the reason in StartFail and
    // nothing else changed, at the first failing check.
    bool StartUp(const QString &AsFileName, const QString &AsMac, const QString &AsDevIp, const QString &AsSvrIp,
                 int AiBindingIndex);
    void SetbEnable(bool Value);

    // IObserver_FwUp
    void HandleBootpPkt(const TBootpPacket &ABootpPkt, const TrSocketBinding &ABinding) override;
    void HandleTftpTransferComplete(bool Success, const TPeerInfo &PeerInfo) override;
    void HandleReadFile(const TPeerInfo &PeerInfo, bool &GrantAccess, std::unique_ptr<QIODevice> &AStream) override;
    QString GetDevIp() override;
    bool GetbEnable() override;

    void ShowStepInfo(int Index, const QString &Text, bool Failed);
    QString StepCaption(int AiIndex) const;
    bool StepFailed(int AiIndex) const;
    static QString StepFormat(int AiIndex);

    QString sFileName() const;
    QString sDevMac() const;
    QString sSvrIp() const;
    int iBindingIndex() const;
    int iLimitSec() const { return FiLimitSec; }

Q_SIGNALS:
    void stepInfo(int AiIndex, const QString &AsCaption, bool AbFailed);
    void enableChanged(bool AbEnable);
    void runEnded(bool AbSuccess, int AiStep, const QString &AsCaption);

private:
    TFwUpRun(std::shared_ptr<ISubject_FwUp> APIFwUpSvr, int AiLimitSec, int AiTickMs);
    void Post(std::function<void()> AFn);
    bool Refuse(TeFwUpStartFail AReason);
    void CheckWait(TStopwatch &ASw, int AiIndex);

    mutable std::recursive_mutex FMx;   // run fields, stopwatches, bEnable, captions
    bool FbEnable = false;
    std::shared_ptr<TFwFile> FFile;   // open from a started run's checks until it ends
    QByteArray FsFileFlag;
    QString FsFileName;
    QString FsDevMac;
    QString FsDevIp;
    QString FsSvrIp;
    int FiBindingIndex = -1;
    std::shared_ptr<ISubject_FwUp> FFwUpSvr;
    TStopwatch SwWaitBootp;
    TStopwatch SwWaitTftp;

    // Inputs as the window's controls would hold them.
    QString FsInFile, FsInMac, FsInDevIp, FsInSvrIp;
    bool FbNoChkMac = true;
    TeFwUpStartFail FStartFail = sfNone;
    QString FCaptions[cStepCount];
    bool FFailed[cStepCount] = {false, false, false};

    int FiLimitSec;
    QTimer TimerGlb;
};
