// The companion's fleet operations: the unicast search of address ranges beyond the local
// segment (search --range), the upgrade of several modules at once (upgrade TARGET... --all
// --parallel) and sequential addressing (address). Each lives in a file of its own; the
// subcommands they extend call in through these few functions.
#pragma once

#include "cli_command.h"

#include "trx/uIpRange.h"

#include <QString>

#include <vector>

class QCommandLineParser;
class TCliSession;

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
