#pragma once
// The command that sets a module's own address, as the parameter catalogue describes it, for
// sequential addressing. Nothing here names the command: it is the first command of the
// catalogue (in catalogue order) with parameters named "ip" and "mask" (letter case ignored);
// its parameter "gw" (or "gateway") is the gateway and "mode" the address mode, whose option
// "STATIC" means a fixed address. The shipped catalogue gives NETIP: mode, ip, mask, gw.
//
// Restart: the catalogue records no restart flag per command; every parameter change of these
// modules takes effect after a restart (the device list says so for every selection: "修改参数后
// 需重启"). So an address change is always followed by the restart that the management tool
// bar's "重启" sends, "AT+Z". A catalogue that one day marks commands that apply at once would
// need a column of its own (for example cmd_restart, 0 or 1); none is read now.

#include <QString>
#include <QStringList>

class TOrders;
class TDataModuleSql;

struct TrAddressCommand
{
    QString sCmdWord;          // empty: none found
    int iParamCount = 0;       // values the command takes, in order
    int iMode = -1, iIp = -1, iMask = -1, iGateway = -1;   // positions; -1: the command has none
    QString sStaticMode;       // the mode option for a fixed address; empty without a mode parameter
    QStringList Defaults;      // the catalogue's default values, one per parameter
    bool bNeedsRestart = true;
    QString sRestartWord = QStringLiteral("Z");

    bool Found() const { return !sCmdWord.isEmpty(); }
    // The values to save: ACurrent (what the module reported for the command; the catalogue's
    // defaults where it has no value) with the mode, address, mask and gateway replaced.
    QStringList SaveValues(const QStringList &ACurrent, const QString &AsIp, const QString &AsMask,
                           const QString &AsGateway) const;
    // "AT+NETIP=STATIC,198.18.1.10,255.255.255.0,198.18.1.254\r" (values as comma text).
    QString SaveText(const QStringList &AValues) const;
    // "AT+Z\r", or empty when no restart is needed.
    QString RestartText() const;
};

class TAddressCommand
{
public:
    // From a device's orders as the catalogue built them (TDataModuleSql::DefQueryOrders). Not
    // found (an empty sCmdWord) with the reason in AsWhy when the catalogue has no such command
    // or its mode parameter offers no STATIC.
    static TrAddressCommand Find(const TOrders &AOrders, QString *AsWhy = nullptr);
    // From an open catalogue.
    static TrAddressCommand FromCatalogue(TDataModuleSql &ACatalogue, QString *AsWhy = nullptr);
};
