// A restore of backup files to the modules they belong to, in two steps. Check: each planned
// file is read (refused when it is not a UTF-16 parameter file with save commands, or when its
// own MAC line names another module), the module is read afresh (the file's commands), and the
// values that differ are counted. Write, only when asked after the check: the differing save
// commands go to each module as an import sends them, and every line gets its result (taken,
// refused with the module's answer, or no answer); a refused line does not stop the others.
// Modules are worked on a few at a time, like a backup.
#pragma once

#include "session/uModuleJob.h"
#include "session/uParamSet.h"
#include "session/uRestorePlan.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class TDataModuleSql;
class TDevice;
class TTrx;

enum TeRestoreLine { rlOk, rlRefused, rlNoReply };

struct TrRestoreLineResult
{
    QString sCmd;
    QString sValues;
    TeRestoreLine Result = rlNoReply;
    QString sReply;  // the module's answer to a refused line, or why there was none
};

struct TrRestoreModule
{
    TDevice *Dev = nullptr;    // only to compare and send while the list holds it
    QString sMac;
    QString sIp;
    QString sFile;
    QString sError;            // the module cannot be restored (file refused, read failed)
    TParamSet File;
    TParamSet Now;             // what the fresh read gave
    TParamSet Differing;       // what would be written
    QStringList Unread;        // commands of the file the fresh read did not get
    QList<TrRestoreLineResult> Lines;  // after the write
    bool bChecked = false;
    bool bWritten = false;
};

class TRestoreRun : public QObject
{
    Q_OBJECT
public:
    TRestoreRun(TTrx *ATrx, TDataModuleSql *ACatalogue, const TrModuleJobOptions &AOptions, QObject *AParent = nullptr);
    ~TRestoreRun() override;

    void SetParallel(int AiParallel) { FiParallel = qMax(1, AiParallel); }
    // A file for a device (the plan's rsWrite items).
    void Add(TDevice *ADev, const QString &AsFile);

    // Reads the files and the modules; checked follows. Ignored while a step runs.
    void Check();
    // Writes the differing values of every checked module; written follows. Ignored while a step
    // runs.
    void Write();

    const QList<TrRestoreModule> &Modules() const { return FModules; }
    bool IsBusy() const { return FiRunning > 0 || FiNext < FTodo.size(); }

Q_SIGNALS:
    void moduleChecked(int AiIndex);
    void checked();
    void moduleWritten(int AiIndex);
    void written();

private:
    void Run(bool AbWrite);
    void StartMore();
    void OnJobFinished(int AiModule);

    QPointer<TTrx> FTrx;
    TDataModuleSql *FDm;
    TrModuleJobOptions FOpt;
    int FiParallel = 8;
    bool FbWrite = false;
    QList<TrRestoreModule> FModules;
    QList<int> FTodo;
    int FiNext = 0;
    int FiRunning = 0;
    std::vector<std::unique_ptr<TModuleJob>> FJobs;
    TOrders FCatalogue;
    bool FbHasCatalogue = false;
};
