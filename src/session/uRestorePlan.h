// Which backup file goes to which module. Each file goes only to the listed module whose MAC its
// name holds; a file whose module is not listed, a listed module without a file, a module the
// operator asked for that has another MAC, and a file whose own MAC line names another module
// are never written, and the plan says why. A folder with several backups of one module gives the
// newest (by the time in the name); the older ones are left out, said so.
//
// What is then written to a module is only what differs from what it holds now (a fresh read):
// the file's save commands whose values differ, or whose command could not be read.
#pragma once

#include "session/uParamSet.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TrPlanModule
{
    QString sMac;
    QString sIp;
    QString sName;
};

enum TeRestoreStep {
    rsWrite,       // the file goes to the module
    rsNoModule,    // no listed module has the file's MAC
    rsNotAsked,    // the module is listed but was not asked for
    rsOlder,       // a newer file of the same MAC is in the folder
    rsNoFile,      // a module asked for has no file
    rsBadName,     // the file's name holds no MAC
    rsOtherMac,    // the file names another MAC than the module it was given for
};

struct TrRestoreItem
{
    TeRestoreStep Step = rsWrite;
    QString sFile;      // path of the file (empty for rsNoFile)
    QString sMac;       // the MAC the file is for (the module's, for rsNoFile)
    int iModule = -1;   // index into the listed modules; -1 when none
    QString sWhy;       // for every step but rsWrite
};

class TRestorePlan
{
public:
    // The backup files of a folder (every *.txt whose name has the backup form).
    static QStringList FolderFiles(const QString &AsDir);

    // Files (paths) to modules. ATargets: the MACs or IPs asked for; empty: every listed module
    // that has a file. A module listed more than once (heard through two interfaces) counts once,
    // the first time.
    static QList<TrRestoreItem> Match(const QStringList &AFiles, const QList<TrPlanModule> &AModules,
                                      const QStringList &ATargets);
    // One file given for one module (restore FILE TARGET): written only when the MACs agree.
    static TrRestoreItem MatchOne(const QString &AsFile, const QList<TrPlanModule> &AModules, int AiModule);

    // Empty when the set may go to AsMac; otherwise why not (the file's MAC line names another).
    static QString CheckOwnMac(const TParamSet &AFile, const QString &AsMac);
    // The file's save commands to write to a module that holds ANow (its read; commands it
    // could not read are absent from it): those whose values differ or are absent.
    static TParamSet Differing(const TParamSet &AFile, const TParamSet &ANow);
    // Index of the listed module a target names (MAC in any form, or IP); -1 when none.
    static int FindModule(const QList<TrPlanModule> &AModules, const QString &AsTarget);
};
