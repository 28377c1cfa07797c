#pragma once
// Sequential addressing on the network ("批量设置IP"): what the window's dialog and the
// companion's `address` share, asynchronous and driven by the event loop (timers and the
// transceiver's signals; no waiting loop of its own).
//
//   TAddressRun run(&udpTrx, addressCommand);
//   run.Discover(addresses, waitMs);             // -> discovered(): Modules() who answers there
//   run.ReadCurrent(module);                          // -> currentRead(values, error)
//   run.Probe(planInput, modules);                    // -> planned(plan): taken addresses passed over
//   run.Start(plan, modules, currentValues);          // -> moduleDone(row) ..., finished(failed)
//
// One operation at a time. The run goes module by module: whoever answers a unicast search at
// the row's present address is the module addressed next (modules still sharing one factory
// address are each given the address planned for their own MAC, in whatever order the network
// delivers them); the catalogue's address command is saved, the module restarted when the
// catalogue says so, and searched for at its new address until it answers or the verify time
// passes. A failure is reported with the module's old and new address; the run goes on, or
// with StopOnFailure leaves the remaining modules as they are ("not attempted").
//
// Paths (address, port, local binding) are kept, never device pointers: the transceiver's
// registry may be emptied by a search at any time.

#include "catalogue/uAddressCommand.h"
#include "model/uAddressPlan.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

class TDevice;
class TUdpTrx;

// A module and the way it is reached: the path of its search answer.
struct TrAddrRunModule
{
    QString sMac, sName, sIp;
    quint16 iPort = 0;
    int iBinding = -1;
};

enum TeAddrRunState {
    arPending,
    arOk,
    arFailed,
    arNotAttempted,   // left as it was (stop after a failure, or cancelled)
};

enum TeAddrRunReason {
    afNone,
    afNoAnswer,         // nobody answered at the present address
    afOtherAnswers,     // sWho answers at the present address, not this module
    afNoSaveReply,      // no reply to the address command
    afSaveRefused,      // the module refused it (sReply)
    afRestartFailed,    // saved, but the restart got sReply (empty: no reply)
    afNotAtNewIp,       // saved and restarted, but no answer at the new address in time
};

struct TrAddrRunResult
{
    QString sMac, sName, sOldIp, sNewIp;
    TeAddrRunState eState = arPending;
    TeAddrRunReason eReason = afNone;
    QString sWho, sReply;
    int iVerifyMs = 0;
    double dSeconds = 0;
};

class TAddressRun : public QObject
{
    Q_OBJECT
public:
    TAddressRun(TUdpTrx *ATrx, const TrAddressCommand &ACmd, QObject *AParent = nullptr);
    ~TAddressRun() override;

    void SetReplyMs(int AiMs) { FiReplyMs = AiMs; }          // a command's reply; the search at the present address
    void SetVerifyMs(int AiMs) { FiVerifyMs = AiMs; }        // the answer at the new address
    void SetProbeWaitMs(int AiMs) { FiProbeWaitMs = AiMs; }  // answers to one round of probes
    void SetStopOnFailure(bool AbStop) { FbStopOnFailure = AbStop; }
    const TrAddressCommand &Command() const { return FCmd; }

    // A broadcast search, answers collected for AiMs: every module that answers from one of
    // these addresses, once per MAC (first path), in the order heard. -> discovered()
    bool Discover(const QStringList &AIps, int AiMs);
    const std::vector<TrAddrRunModule> &Modules() const { return FModules; }
    // The module's present values of the address command. -> currentRead(values, error):
    // values empty with the module's reply or "" (no reply) when it gave none that fits.
    bool ReadCurrent(const TrAddrRunModule &AModule);
    // The plan, every planned address that answers a unicast search passed over (as taken),
    // and the plan made again, a few rounds. -> planned(plan)
    bool Probe(const TrAddrPlanInput &AInput, const std::vector<TrAddrRunModule> &AModules);
    const TrAddrPlan &Plan() const { return FPlan; }
    // The run of a plan (rows' MACs must be among AModules). -> moduleStarted/moduleDone, finished
    bool Start(const TrAddrPlan &APlan, const std::vector<TrAddrRunModule> &AModules, const QStringList &ACurrent);
    // Ends any operation; a run's remaining rows become "not attempted" and finished is emitted.
    void Cancel();
    bool IsBusy() const { return FeOp != opNone; }
    bool IsRunning() const { return FeOp == opRun; }
    const std::vector<TrAddrRunResult> &Results() const { return FResults; }
    int Failed() const;

Q_SIGNALS:
    void discovered();
    void currentRead(const QStringList &AValues, const QString &AsReply);
    void planned(const TrAddrPlan &APlan);
    void moduleStarted(int AiRow);
    void moduleDone(int AiRow);
    void finished(int AiFailed);

private:
    struct TrHeard
    {
        QString sIp, sMac, sName;
        quint16 iPort = 0;
        int iBinding = -1;
        qint64 iSeq = 0;
    };
    enum TeOp { opNone, opDiscover, opRead, opProbe, opRun };

    void OnNewDevice(TDevice *ADev);
    void OnText(TDevice *ADev, const QString &AsText);
    void Add(TrHeard AHeard);
    std::vector<TrHeard> From(const QString &AsIp, qint64 AiAfter) const;
    QStringList ReplyLines(const QString &AsIp) const;
    bool ReplyComplete(const QString &AsIp) const;

    // One wait at a time: until APred holds (checked as answers arrive and on a tick) or AiMs
    // pass; AResend (if any) is repeated every 300 ms; then ADone(APred held).
    void Await(std::function<bool()> APred, int AiMs, std::function<void()> AResend, std::function<void(bool)> ADone);
    void Check();
    void Exchange(const TrAddrRunModule &AAt, const QString &AsText, std::function<void(QStringList)> ADone);
    void SearchTo(const QString &AsIp, int AiBinding);

    void ProbeRound(int AiRound);
    void NextModule();
    void Report(int AiRow, TeAddrRunState AeState, TeAddrRunReason AeReason, const QString &AsWho = QString(),
                const QString &AsReply = QString());
    void Finish();

    QPointer<TUdpTrx> FTrx;
    TrAddressCommand FCmd;
    int FiReplyMs = 1000, FiVerifyMs = 15000, FiProbeWaitMs = 500;
    bool FbStopOnFailure = false;
    TeOp FeOp = opNone;

    std::vector<TrHeard> FHeard;
    qint64 FiSeq = 0;
    QHash<QString, QString> FReplies;

    std::function<bool()> FWaitPred;
    std::function<void()> FWaitResend;
    std::function<void(bool)> FWaitDone;
    QElapsedTimer FWaitClock;
    qint64 FiWaitMs = 0, FiNextResend = 0, FiResendStep = 0;
    QTimer FTick;
    bool FbCheckQueued = false;

    std::vector<TrAddrRunModule> FModules;
    TrAddrPlanInput FProbeInput;
    QSet<QString> FProbed, FHeldByPlan;
    QStringList FAsked;
    qint64 FiProbeSince = 0;
    TrAddrPlan FPlan;
    QHash<QString, TrAddrRunModule> FByMac;
    QStringList FCurrent;
    std::vector<TrAddrRunResult> FResults;
    bool FbStop = false;
    QElapsedTimer FModuleClock;
};

Q_DECLARE_METATYPE(TrAddrPlan)
