// One save of a command's values to a set of devices: one save order per device, each awaited
// on its own. A device's result comes when its module answers ("+OK" or an error), when no
// answer came within the wait (the order then counts as failed), when the send failed, or when
// the device's orders went before the answer (a new read, a search, a transport switch).
#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

class TDevice;
class TSaveOrder;
class TTrx;

enum TeSaveResult {
    srOk,      // answered "+OK"
    srFailed,  // answered with an error
    srNoReply, // no answer within the wait
    srNotSent, // the transport did not take it
    srLost,    // the device's orders went before an answer came
};

struct TrSaveResult
{
    TDevice *Dev = nullptr;      // only to compare: the device may be gone (srLost)
    TSaveOrder *Order = nullptr; // idem
    QString sMac;
    QString sCmd;
    TeSaveResult Result = srNoReply;
    QString sReply; // the module's answer line (srOk, srFailed)
    QString sWhy;   // why it failed without an answer (srNoReply, srNotSent, srLost)
};

class TSaveJob : public QObject
{
    Q_OBJECT
public:
    TSaveJob(const QString &AsCmd, const QString &AsValues, int AiWaitMs, QObject *AParent = nullptr);

    const QString &sCmd() const { return FsCmd; }
    const QString &sValues() const { return FsValues; }

    // Adds a save order to each device and sends it through ATrx, one device after the other.
    // AAlive tells whether an order still exists when its wait runs out (it is then marked
    // failed). Sends of a serial transport handle events: answers may come while it runs.
    void Run(TTrx *ATrx, const QList<TDevice *> &ADevs, std::function<bool(TDevice *, TSaveOrder *)> AAlive);

    bool IsFinished() const { return FbRan && FPending.empty(); }
    int PendingCount() const { return int(FPending.size()); }
    const QList<TrSaveResult> &Results() const { return FResults; }

    // A save order was judged; true when it was one of this job's.
    bool Judged(TDevice *ADev, TSaveOrder *AOrder);
    // Every awaited save (of ADev only, when given) ends as AResult for AsWhy.
    void Fail(TeSaveResult AResult, const QString &AsWhy, const TDevice *ADev = nullptr);

Q_SIGNALS:
    // One device's result; the job ends (finished) after the last.
    void result(const TrSaveResult &AResult);
    void finished();

private:
    struct TPending
    {
        TDevice *Dev;
        TSaveOrder *Order;
        QString sMac;
        QDeadlineTimer Due;
    };
    void Report(const TPending &APending, TeSaveResult AResult, const QString &AsReply, const QString &AsWhy);
    void WaitOver();
    void RestartTimer();
    void FinishIfDone();

    QString FsCmd;
    QString FsValues;
    int FiWaitMs;
    std::vector<TPending> FPending;
    QList<TrSaveResult> FResults;
    std::function<bool(TDevice *, TSaveOrder *)> FAlive;
    QTimer FTimer;
    bool FbRunning = false;
    bool FbRan = false;
    bool FbFinishTold = false;
};
