// What the companion's fleet verbs (backup, restore, diff) share: their exit codes, the batch
// settings of a module job, the catalogue, progress on a terminal, and finding the modules a
// command line names after a search.
#pragma once

#include "cli_command.h"

#include "session/uModuleJob.h"

#include <QList>
#include <QString>
#include <QStringList>

class QCommandLineParser;
class TCliSession;
class TDataModuleSql;
class TDevice;

// Some modules failed (backup, restore) or the sets differ (diff).
constexpr int ceSomeFailed = 1;

// --catalogue, shared with get and export.
void AddFleetCatalogueOption(QCommandLineParser &AParser);
// Opens the catalogue; false with the reason.
bool OpenFleetCatalogue(const QCommandLineParser &AParser, TDataModuleSql *ADm, QString *AsError);
// The module job settings of Cfg.ini with the command's --timeout as answer wait.
TrModuleJobOptions FleetJobOptions(const CliContext &ACtx);
// --parallel N (1 to 256); false with a usage message.
bool FleetParallel(const QCommandLineParser &AParser, int *AiParallel, QString *AsError);

// Progress on standard error, only when it is a terminal; overwritten in place.
void FleetProgress(const QString &AsText);
void FleetProgressEnd();

// The devices named by ATargets (MAC or IP) after the session's search, or every listed one
// with AbAll; names no device answers to go to ANotFound.
QList<TDevice *> FleetFindTargets(TCliSession &ASession, const QStringList &ATargets, bool AbAll,
                                  QStringList *ANotFound);
// A TARGET as the command line gives it: a MAC (12 hexadecimal digits, separators allowed) or
// an IPv4 address.
bool LooksLikeTarget(const QString &AsText);
// Pumps events until AbDone holds (no time bound: every job has its own).
void FleetWait(const std::function<bool()> &ADone);
