#pragma once
// Batch upgrade ("批量升级"): one firmware file to many modules, at most Parallel() at a time,
// over the one shared upgrade server. Each module is upgraded by an upgrade run of its own
// (TFwUpRun: upgrade-mode packet, BOOTP with the MAC and firmware identity checks, TFTP, the
// 30-second limits), so a module fails exactly as it would in its own upgrade window and
// never takes another module with it: a wrong firmware identity ("标识不匹配"), a module that
// does not answer or goes silent during its transfer ends that module's row only. Each run
// reaches the server through a TFwUpRunLink, which gives it only its own module's boot
// requests and counts the bytes of its transfer.
//
// No widgets, no process-wide state of its own (each run stores its inputs as the last
// upgrade's, as an upgrade window does). Everything is on the thread the object lives on;
// the server's threads only touch atomic counters and post to this thread.
//
// Use (the window's "批量升级", the companion's upgrade TARGET... --parallel N):
//
//   TFwUpBatch batch(fwUpSvr);                          // the shared ISubject_FwUp
//   batch.SetParallel(settings.parallel);               // default 4
//   connect(&batch, &TFwUpBatch::rowChanged, model, ...);   // Row(i): step, bytes, speed, result
//   connect(&batch, &TFwUpBatch::finished, ...);
//   if (!batch.Start(file, targets)) show(batch.LastError());   // unreadable file: nothing started
//   ... batch.RetryFailed();  batch.Cancel();
//
// Rows keep the order of the targets. Two modules at the same address are never upgraded at
// the same time (the module's TFTP request is told apart by its address), the later one waits.
// With the MAC check off (SetCheckMac(false), for boot loaders that report another MAC) the
// runs cannot tell modules apart at all, and one module is upgraded at a time.

#include "uObservers.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class TFwUpRun;
struct TrFwUpProgress;

struct TrFwUpTarget
{
    QString sMac;              // 12 hexadecimal digits (blanks allowed, as in the upgrade window)
    QString sDevIp;            // the module's address (the device's peer address)
    QString sLocalIp;          // the local address the module fetches from (the device's binding address)
    int iBindingIndex = -1;    // the device's binding position, -1: every interface
    QString sName;             // shown only
};

enum TeFwUpRowState {
    rsQueued,
    rsRunning,
    rsSucceeded,
    rsFailed,
    rsCancelled,
};

struct TrFwUpRow
{
    TrFwUpTarget Target;
    TeFwUpRowState eState = rsQueued;
    int iStep = 0;              // step under way, or the one that failed (0..2)
    QString sStep;              // that step's caption as the upgrade window shows it
    quint64 uiBytes = 0;        // firmware bytes sent so far (give or take one TFTP window)
    quint64 uiTotalBytes = 0;   // the image: the file from byte 4 on
    double dBytesPerSec = 0;    // over the transfer so far
    qint64 iElapsedMs = 0;      // since this module's run started (frozen at its end)
    QString sResult;            // "成功", the failed step's caption, "已取消", or why it could not start
    int iAttempts = 0;
};

class TFwUpBatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int ciDefParallel = 4;
    static constexpr int ciMaxParallel = 32;
    static constexpr int ciProgressMs = 250;   // byte counts and times are refreshed this often

    explicit TFwUpBatch(std::shared_ptr<ISubject_FwUp> AServer, QObject *AParent = nullptr);
    ~TFwUpBatch() override;   // cancels what runs

    // Modules upgraded at once, clamped to 1..ciMaxParallel; takes effect for the next module.
    void SetParallel(int AiCount);
    int Parallel() const { return FiParallel; }
    void SetCheckMac(bool AbCheck) { FbCheckMac = AbCheck; }
    bool CheckMac() const { return FbCheckMac; }
    // The runs' time limit and timer interval (TFwUpRun::Make), for the next module.
    void SetTiming(int AiLimitSec, int AiTickMs);

    // Starts upgrading every target with AsFile. False, with the reason in LastError and
    // nothing started, when a batch is running, there is no target, a target's MAC or
    // addresses are bad, the file cannot be read or holds nothing beyond its 4-byte identity,
    // or the upgrade server cannot be started.
    bool Start(const QString &AsFile, const std::vector<TrFwUpTarget> &ATargets);
    // Queues failed and cancelled rows again (all of them, or one); runs them at once when the
    // batch is idle (the file and the server are checked again, as by Start). Returns how many
    // rows were queued; 0 with LastError when nothing could be started.
    int RetryFailed();
    bool Retry(int AiRow);
    // Stops every run: queued rows and runs under way are marked cancelled, transfers under way
    // end with a TFTP error to their module. finished() is emitted before it returns.
    void Cancel();

    bool IsRunning() const { return FbRunning; }
    QString LastError() const { return FsLastError; }
    QString FileName() const { return FsFile; }
    int RowCount() const { return int(FRows.size()); }
    TrFwUpRow Row(int AiRow) const;
    int CountIn(TeFwUpRowState AState) const;
    static QString StateText(TeFwUpRowState AState);

Q_SIGNALS:
    // A row's state, step, bytes, speed, elapsed time or result changed.
    void rowChanged(int AiRow);
    // No row is queued or running any more (all ended, or Cancel).
    void finished();

private:
    struct TrSlot;
    bool Fail(const QString &AsWhy);
    bool Prepare();             // file and server checks; keeps the server up for the batch
    int Requeue(int AiRow);     // -1: every failed or cancelled row
    void Schedule();
    bool StartRow(int AiRow);
    void EndRow(int AiRow, TeFwUpRowState AState, const QString &AsResult);
    void Refresh();
    void ReleaseServer();
    void FinishIfDone();

    std::shared_ptr<ISubject_FwUp> FServer;
    std::shared_ptr<IObserver_FwUp> FKeeper;   // keeps the server up between two modules
    int FiParallel = ciDefParallel;
    bool FbCheckMac = true;
    int FiLimitSec;
    int FiTickMs = 1000;
    QString FsFile;
    quint64 FuiImageBytes = 0;
    bool FbRunning = false;
    QString FsLastError;
    std::vector<TrFwUpRow> FRows;
    std::vector<std::unique_ptr<TrSlot>> FSlots;   // one per row
    QTimer FRefresh;
};
