// A backup of many modules into one folder: every command of the catalogue read from each
// module (every category, whatever the grid shows expanded), one parameter file per module named
// by TBackupName, and the folder's index (TBackupIndex) brought up to date. Modules are read a
// few at a time (the parallel setting, default 8); each module's own commands keep their order
// and the batch settings. Commands a module refused or left unanswered are listed in the index,
// not written as values; a module that stopped answering is reported failed with what it had
// answered kept.
//
// A folder that cannot be written, or that holds an index this program cannot read, is refused
// before any module is read. Cancel stops the modules still being read (reported cancelled,
// nothing written for them) and keeps every module already done.
#pragma once

#include "session/uBackupIndex.h"
#include "session/uModuleJob.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class TDataModuleSql;
class TDevice;
class TTrx;

class TBackupRun : public QObject
{
    Q_OBJECT
public:
    static constexpr int ciDefParallel = 8;

    TBackupRun(TTrx *ATrx, TDataModuleSql *ACatalogue, const TrModuleJobOptions &AOptions, QObject *AParent = nullptr);
    ~TBackupRun() override;

    void SetParallel(int AiParallel) { FiParallel = qMax(1, AiParallel); }
    int Parallel() const { return FiParallel; }

    // Checks the folder (made when missing) and reads its index; false with the reason when it
    // cannot be written or holds an index that is not one. Nothing is read before this passed.
    bool Prepare(const QString &AsDir, QString *AsError);
    // Starts reading ADevs (a MAC listed twice is read once, the first time). False with the
    // reason when refused (not prepared, no catalogue).
    bool Start(const QList<TDevice *> &ADevs, QString *AsError);
    void Cancel();

    bool IsFinished() const { return FbFinished; }
    bool IsCancelled() const { return FbCancelled; }
    int Total() const { return int(FQueue.size()); }
    int DoneCount() const { return FiDone; }
    int FailedCount() const { return FiFailed; }
    // The entries of this run, in the order the modules ended.
    const QList<TrBackupEntry> &Results() const { return FResults; }
    const QString &Dir() const { return FsDir; }
    // Why the index could not be written at the end (empty when it was).
    const QString &sIndexError() const { return FsIndexError; }

Q_SIGNALS:
    // One module ended (AEntry.bOk false: failed or cancelled).
    void moduleDone(const TrBackupEntry &AEntry);
    void finished();

private:
    void StartMore();
    void OnJobFinished(int AiSlot);
    TrBackupEntry Record(const TModuleJob &AJob, bool AbWrite);
    void FinishIfDone();

    QPointer<TTrx> FTrx;
    TDataModuleSql *FDm;
    TrModuleJobOptions FOpt;
    int FiParallel = ciDefParallel;
    QString FsDir;
    bool FbPrepared = false;
    TBackupIndex FIndex;
    QDateTime FTime;
    TOrders FCatalogue;
    QList<TDevice *> FQueue;
    int FiNextDev = 0;
    std::vector<std::unique_ptr<TModuleJob>> FJobs;
    int FiRunning = 0;
    int FiDone = 0;
    int FiFailed = 0;
    bool FbStarted = false;
    bool FbCancelled = false;
    bool FbFinished = false;
    QList<TrBackupEntry> FResults;
    QString FsIndexError;
    QMetaObject::Connection FResetConn;
};
