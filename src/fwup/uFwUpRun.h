#pragma once
// One upgrade run without a window: puts a module into upgrade mode, checks
// and answers its BOOTP request, grants its TFTP read of the firmware (from
// byte 4 on) and reports three steps with time limits. The upgrade window
// presents it; the command-line companion drives it too.
//
// The server calls the Handle* operations on its own threads; every display
// change (OnStepInfo, OnEnableChanged, OnRunEnded) is delivered on the thread
// this object lives on, in the order the changes were made.

#include "uObservers.h"
#include "uStopwatch.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>

class TFwUpRun : public QObject, public IObserver_FwUp, public std::enable_shared_from_this<TFwUpRun> {
    Q_OBJECT

public:
    static constexpr int cStepCount = 3;
    static constexpr int cDefLimitSec = 30;

    // Create through Make: the run registers itself with the server as a shared observer.
    static std::shared_ptr<TFwUpRun> Make(std::shared_ptr<ISubject_FwUp> APIFwUpSvr, int AiLimitSec = cDefLimitSec,
                                          int AiTickMs = 1000);
    ~TFwUpRun() override;

    // Display hooks, called on this object's thread.
    std::function<void(int AiIndex, const QString &AsCaption, bool AbFailed)> OnStepInfo;
    std::function<void(bool AbEnable)> OnEnableChanged;
    // The run ended: success, or the failed step and its caption.
    std::function<void(bool AbSuccess, int AiStep, const QString &AsCaption)> OnRunEnded;

    // The operator's inputs (what the window's edits hold).
    void ParamInit(const QString &AsFileName, const QString &AsMac, const QString &AsDevIp, const QString &AsSvrIp,
                   int AiBindingIndex) override;
    void SetNoChkMac(bool AbNoChkMac);   // the box "不验证MAC"
    bool NoChkMac() const;

    // The start button: resets the steps, (re)starts the server and the run.
    bool cxButtonStartUpClick();
    // Closing the window: stops observing (the server stops with its last observer).
    void FormClose();
    // The 1000 ms timer: countdowns and time limits.
    void TimerGlbTimer();

    // IObserver_FwUp
    void HandleBootpPkt(const TBootpPacket &ABootpPkt, const TrSocketBinding &ABinding) override;
    void HandleTftpTransferComplete(bool Success, const TPeerInfo &PeerInfo) override;
    void HandleReadFile(const TPeerInfo &PeerInfo, bool &GrantAccess, std::unique_ptr<QIODevice> &AStream) override;
    void HandleTftpUdpRead(const QByteArray &AData, const TrSocketBinding &ABinding) override;
    bool StartUp(const QString &AsFileName, const QString &AsMac, const QString &AsDevIp, const QString &AsSvrIp,
                 int AiBindingIndex) override;
    QString GetDevIp() override;
    bool GetbEnable() override;
    void SetbEnable(bool Value) override;

    void ShowStepInfo(int Index, const QString &Text, bool Failed);
    QString StepCaption(int AiIndex) const;
    bool StepFailed(int AiIndex) const;
    static QString StepFormat(int AiIndex);

    QString sFileName() const;
    QString sDevMac() const;
    QString sSvrIp() const;
    int iBindingIndex() const;
    int iLimitSec() const { return FiLimitSec; }

private:
    TFwUpRun(std::shared_ptr<ISubject_FwUp> APIFwUpSvr, int AiLimitSec, int AiTickMs);
    void Post(std::function<void()> AFn);
    void CheckWait(TStopwatch &ASw, int AiIndex);

    mutable std::recursive_mutex FMx;   // run fields, stopwatches, bEnable, captions
    bool FbEnable = false;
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
    QString FCaptions[cStepCount];
    bool FFailed[cStepCount] = {false, false, false};

    int FiLimitSec;
    QTimer TimerGlb;
};
