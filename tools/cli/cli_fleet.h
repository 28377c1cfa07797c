// The companion's fleet operations.
//  - Beyond the local segment and many at once: the unicast search of address ranges (search
//    --range), the upgrade of several modules at once (upgrade TARGET... --all --parallel) and
//    sequential addressing (address). Each lives in a file of its own; the subcommands they
//    extend call in through these few functions.
//  - Backup, restore and diff share their exit codes, the batch settings of a module job, the
//    catalogue, progress on a terminal, and finding the modules a command line names after a
//    search.
#pragma once

#include "cli_command.h"

#include "session/uModuleJob.h"
#include "trx/uIpRange.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QCommandLineParser;
class TCliSession;
class TDataModuleSql;
class TDevice;

// search --range CIDR|FIRST-LAST (repeatable) --rate N
void AddRangeSearchOptions(QCommandLineParser &AParser);
struct TrCliRanges
{
    std::vector<TrIpRange> Ranges;   // empty: no --range given
    int iRate = 0;
};
// Reads --range and --rate; false with a usage error message (a range larger than a /16 in
// all, a bad address, a rate out of bounds).
bool ReadRangeSearchOptions(QCommandLineParser &AParser, TrCliRanges &ARanges, QString *AsError);
// After the broadcast search: the ranges searched by unicast, paced at the rate; the answers
// join the session's device list. AiWaitMs: the answer wait after the last datagram.
bool RunRangeSearch(TCliSession &ASession, const TrCliRanges &ARanges, int AiWaitMs, QString *AsError);

// upgrade TARGET ... | --all [--parallel N] [--json]
void AddBatchUpgradeOptions(QCommandLineParser &AParser);
// Whether this upgrade is one for the batch runner: several targets, --all, --parallel, or
// --json without --mac/--ip.
bool WantsBatchUpgrade(const CliContext &ACtx);
int RunBatchUpgrade(CliContext &ACtx);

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
