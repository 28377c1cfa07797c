#include "trx/uIpRange.h"

#include "support/uIpv4.h"

#include <QCoreApplication>

#include <algorithm>

QString TrIpRange::Text() const
{
    return uiFirst == uiLast ? Ipv4Text(uiFirst) : Ipv4Text(uiFirst) + u'-' + Ipv4Text(uiLast);
}

TeIpRangeError ParseIpRange(const QString &AsText, TrIpRange &ARange)
{
    const QString text = AsText.trimmed();
    if (text.isEmpty())
        return reEmpty;
    const qsizetype slash = text.indexOf(u'/');
    const qsizetype dash = text.indexOf(u'-');
    if (slash >= 0 && dash >= 0)
        return reSyntax;
    if (slash >= 0) {
        quint32 ip = 0;
        if (!ParseIpv4(text.left(slash).trimmed(), ip))
            return reBadAddress;
        const QString prefixText = text.mid(slash + 1).trimmed();
        bool ok = false;
        const int prefix = prefixText.toInt(&ok);
        if (!ok || prefixText.isEmpty() || !prefixText.front().isDigit() || prefix < 0 || prefix > 32)
            return reBadPrefix;
        const quint32 mask = PrefixMask(prefix);
        const TrIpRange r{NetworkOf(ip, mask), BroadcastOf(ip, mask)};
        if (r.Count() > ciMaxRangeAddresses)
            return reTooLarge;
        ARange = r;
        return reNone;
    }
    if (dash >= 0) {
        quint32 first = 0, last = 0;
        if (text.indexOf(u'-', dash + 1) >= 0)
            return reSyntax;
        if (!ParseIpv4(text.left(dash).trimmed(), first) || !ParseIpv4(text.mid(dash + 1).trimmed(), last))
            return reBadAddress;
        if (last < first)
            return reReversed;
        const TrIpRange r{first, last};
        if (r.Count() > ciMaxRangeAddresses)
            return reTooLarge;
        ARange = r;
        return reNone;
    }
    quint32 ip = 0;
    if (!ParseIpv4(text, ip))
        return text.contains(u'.') ? reBadAddress : reSyntax;
    ARange = TrIpRange{ip, ip};
    return reNone;
}

std::vector<TrIpRange> MergeIpRanges(std::vector<TrIpRange> ARanges)
{
    std::sort(ARanges.begin(), ARanges.end(),
              [](const TrIpRange &a, const TrIpRange &b) { return a.uiFirst < b.uiFirst; });
    std::vector<TrIpRange> out;
    for (const TrIpRange &r : ARanges) {
        if (!out.empty() && quint64(r.uiFirst) <= quint64(out.back().uiLast) + 1)
            out.back().uiLast = std::max(out.back().uiLast, r.uiLast);
        else
            out.push_back(r);
    }
    return out;
}

quint64 AddressCount(const std::vector<TrIpRange> &ARanges)
{
    quint64 n = 0;
    for (const TrIpRange &r : ARanges)
        n += r.Count();
    return n;
}

TeIpRangeError ParseIpRanges(const QStringList &AList, std::vector<TrIpRange> &ARanges, int *AiBadIndex)
{
    ARanges.clear();
    if (AiBadIndex)
        *AiBadIndex = -1;
    std::vector<TrIpRange> all;
    for (int i = 0; i < AList.size(); ++i) {
        if (AList.at(i).trimmed().isEmpty())
            continue;
        TrIpRange r;
        const TeIpRangeError e = ParseIpRange(AList.at(i), r);
        if (e != reNone) {
            if (AiBadIndex)
                *AiBadIndex = i;
            return e;
        }
        all.push_back(r);
    }
    if (all.empty())
        return reEmpty;
    all = MergeIpRanges(std::move(all));
    if (AddressCount(all) > ciMaxRangeAddresses)
        return reTooLarge;
    ARanges = std::move(all);
    return reNone;
}

QString IpRangeErrorText(TeIpRangeError AError, const QString &AsText)
{
    const QString text = AsText.trimmed();
    switch (AError) {
    case reNone:
        return QString();
    case reEmpty:
        return QCoreApplication::translate("uIpRange", "没有指定搜索的地址范围");
    case reSyntax:
        return QCoreApplication::translate("uIpRange", "地址范围 \"%1\" 格式不对: 应为 a.b.c.d/n、起始IP-结束IP 或单个IP")
            .arg(text);
    case reBadAddress:
        return QCoreApplication::translate("uIpRange", "地址范围 \"%1\" 中的IP地址无效").arg(text);
    case reBadPrefix:
        return QCoreApplication::translate("uIpRange", "地址范围 \"%1\" 的前缀长度无效: 应为0到32").arg(text);
    case reReversed:
        return QCoreApplication::translate("uIpRange", "地址范围 \"%1\" 的结束IP小于起始IP").arg(text);
    case reTooLarge:
        return QCoreApplication::translate("uIpRange", "地址范围 \"%1\" 太大: 一次最多搜索 %2 个地址(/16)")
            .arg(text)
            .arg(ciMaxRangeAddresses);
    }
    return QString();
}
