#include "model/uAddressPlan.h"

#include "support/uIpv4.h"
#include "support/uPublic.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

TrAddrPlan Refuse(TeAddrPlanError AError, const QString &AsText)
{
    TrAddrPlan plan;
    plan.eError = AError;
    plan.sError = AsText;
    return plan;
}

} // namespace

QString AddrSkipText(TeAddrSkip AWhy)
{
    switch (AWhy) {
    case akTaken: return QCoreApplication::translate("uAddressPlan", "已被占用");
    case akGateway: return QCoreApplication::translate("uAddressPlan", "网关地址");
    case akModule: return QCoreApplication::translate("uAddressPlan", "待分配的设备正在使用");
    }
    return QString();
}

TrAddrPlan MakeAddressPlan(const TrAddrPlanInput &AInput)
{
    // The modules, each MAC once, in the order they will be addressed.
    std::vector<TrAddrModule> modules;
    QSet<QString> macs;
    for (const TrAddrModule &m : AInput.Modules) {
        if (!IsMac(m.sMac))
            return Refuse(apBadMac, QCoreApplication::translate("uAddressPlan", "设备MAC \"%1\" 无效").arg(m.sMac));
        if (!macs.contains(m.sMac.toUpper())) {
            macs.insert(m.sMac.toUpper());
            modules.push_back(m);
        }
    }
    if (modules.empty())
        return Refuse(apNoModules, QCoreApplication::translate("uAddressPlan", "没有选中设备"));
    if (AInput.Order == aoMac)
        std::stable_sort(modules.begin(), modules.end(), [](const TrAddrModule &a, const TrAddrModule &b) {
            return a.sMac.toUpper() < b.sMac.toUpper();
        });

    quint32 start = 0, mask = 0, gateway = 0;
    if (!ParseIpv4(AInput.sStart.trimmed(), start))
        return Refuse(apBadStart, QCoreApplication::translate("uAddressPlan", "起始IP \"%1\" 无效").arg(AInput.sStart));
    const int prefix = ParseIpv4(AInput.sMask.trimmed(), mask) ? MaskPrefix(mask) : -1;
    if (prefix < 1 || prefix > 30)
        return Refuse(apBadMask, QCoreApplication::translate("uAddressPlan", "子网掩码 \"%1\" 无效: 应为连续的掩码, 如255.255.255.0(/1到/30)").arg(AInput.sMask));
    if (!ParseIpv4(AInput.sGateway.trimmed(), gateway))
        return Refuse(apBadGateway, QCoreApplication::translate("uAddressPlan", "网关 \"%1\" 无效").arg(AInput.sGateway));
    const quint32 network = NetworkOf(start, mask), broadcast = BroadcastOf(start, mask);
    const QString subnet = QStringLiteral("%1/%2").arg(Ipv4Text(network)).arg(prefix);
    if (start == network || start == broadcast)
        return Refuse(apStartNotHost,
                      QCoreApplication::translate("uAddressPlan", "起始IP %1 是子网 %2 的网络地址或广播地址, 不能分配给设备").arg(Ipv4Text(start), subnet));
    if (!SameSubnet(gateway, start, mask))
        return Refuse(apGatewayOutside, QCoreApplication::translate("uAddressPlan", "网关 %1 不在起始IP的子网 %2 内").arg(Ipv4Text(gateway), subnet));
    if (gateway == network || gateway == broadcast)
        return Refuse(apGatewayNotHost, QCoreApplication::translate("uAddressPlan", "网关 %1 是子网 %2 的网络地址或广播地址").arg(Ipv4Text(gateway), subnet));

    QSet<quint32> taken;
    for (const QString &t : AInput.Taken) {
        quint32 ip = 0;
        if (ParseIpv4(t.trimmed(), ip))
            taken.insert(ip);
    }
    QHash<quint32, int> heldBy;   // address -> how many modules of the plan answer there now
    for (const TrAddrModule &m : modules) {
        quint32 ip = 0;
        if (ParseIpv4(m.sCurrentIp.trimmed(), ip))
            ++heldBy[ip];
    }

    TrAddrPlan plan;
    plan.sMask = Ipv4Text(mask);
    plan.sGateway = Ipv4Text(gateway);
    quint32 next = start;
    for (const TrAddrModule &m : modules) {
        TrAddrPlanRow row;
        row.sMac = m.sMac;
        row.sName = m.sName;
        row.sCurrentIp = m.sCurrentIp;
        quint32 own = 0;
        const bool hasOwn = ParseIpv4(m.sCurrentIp.trimmed(), own);
        for (;; ++next) {
            if (next >= broadcast) {
                return Refuse(apRangeRunsOut,
                              QCoreApplication::translate("uAddressPlan", "地址不够: 子网 %1 中从 %2 起可分配的地址只够 %3 个设备, 选中了 %4 个")
                                  .arg(subnet, Ipv4Text(start))
                                  .arg(plan.Rows.size())
                                  .arg(modules.size()));
            }
            TrAddrSkipped skip{Ipv4Text(next), akTaken};
            if (taken.contains(next)) {
                skip.eWhy = akTaken;
            } else if (next == gateway) {
                skip.eWhy = akGateway;
            } else if (heldBy.value(next) > 0 && !(hasOwn && own == next && heldBy.value(next) == 1)) {
                skip.eWhy = akModule;
            } else {
                break;
            }
            row.Skipped.push_back(skip);
            plan.Skipped.push_back(skip);
        }
        row.sNewIp = Ipv4Text(next);
        row.bKeeps = hasOwn && own == next;
        plan.Rows.push_back(std::move(row));
        ++next;
    }
    return plan;
}
