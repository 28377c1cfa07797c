#pragma once
// Sequential addressing of many modules ("批量设置IP"): which module gets which address, before
// anything is written. Pure logic, no network: the caller collects what is known to be taken
// (search answers, replies to probes) and shows the plan as a preview table.
//
// Rules:
//  - the subnet is the start address with the mask; the mask must be contiguous, /1 to /30;
//  - neither the start address nor the gateway may be the subnet's network or broadcast
//    address, and the gateway must lie in the subnet;
//  - addresses are handed out upwards from the start, one per module in the chosen order (list
//    order, or MAC order), and never beyond the subnet's last host address: a plan that runs out
//    is refused as a whole;
//  - passed over (and listed, with the reason): addresses in Taken, the gateway, and addresses
//    that modules of this plan hold now, except a module's own address when no other module of
//    the plan holds it (the module then keeps it). A module is thus never given an address that
//    another module still answers at when its turn comes, whatever the order;
//  - a module listed twice (the same MAC, e.g. found over two interfaces) is planned once.
//
// Taken is what answers on the network apart from the modules of the plan: search answers of
// other devices and probe replies from addresses that none of the plan's modules holds. The
// plan's own modules' addresses are handled by the rule above.

#include <QString>
#include <QStringList>

#include <vector>

struct TrAddrModule
{
    QString sMac;        // 12 hexadecimal digits
    QString sName;
    QString sCurrentIp;  // where it answers now
};

enum TeAddrOrder {
    aoList,   // the order given
    aoMac,    // ascending MAC
};

// Why an address was passed over.
enum TeAddrSkip {
    akTaken,      // something else answers there
    akGateway,    // the gateway of the plan
    akModule,     // a module of this plan answers there until its own turn
};

struct TrAddrSkipped
{
    QString sIp;
    TeAddrSkip eWhy = akTaken;
};

struct TrAddrPlanRow
{
    QString sMac, sName, sCurrentIp;
    QString sNewIp;
    bool bKeeps = false;                   // the new address is the module's present one
    std::vector<TrAddrSkipped> Skipped;    // passed over right before sNewIp
};

enum TeAddrPlanError {
    apOk,
    apNoModules,
    apBadMac,
    apBadStart,
    apBadMask,          // not contiguous, or outside /1../30
    apBadGateway,
    apStartNotHost,     // the start is the subnet's network or broadcast address
    apGatewayOutside,   // the gateway is not in the start's subnet
    apGatewayNotHost,   // the gateway is the subnet's network or broadcast address
    apRangeRunsOut,     // the subnet has too few free host addresses from the start on
};

struct TrAddrPlanInput
{
    std::vector<TrAddrModule> Modules;
    QString sStart, sMask, sGateway;
    TeAddrOrder Order = aoList;
    QStringList Taken;
};

struct TrAddrPlan
{
    TeAddrPlanError eError = apOk;
    QString sError;                       // the operator's text; empty when planned
    QString sMask, sGateway;              // as they will be saved
    std::vector<TrAddrPlanRow> Rows;      // in the order the modules will be addressed
    std::vector<TrAddrSkipped> Skipped;   // every address passed over, in order
    bool Ok() const { return eError == apOk; }
};

TrAddrPlan MakeAddressPlan(const TrAddrPlanInput &AInput);
QString AddrSkipText(TeAddrSkip AWhy);
