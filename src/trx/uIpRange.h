#pragma once
// Address ranges for the unicast search of modules beyond the local segment: parsing what the
// operator typed ("198.18.16.0/20", "198.18.3.1-198.18.3.200" or one address) into inclusive
// ranges, with a bound on their size, and joining overlapping ranges so that no address is
// asked twice.
//
// A CIDR range holds every address of its block, the block's first and last included (a
// remote subnet's broadcast address is not forwarded by routers; a local one reaches the
// local modules, which a broadcast search reaches anyway). Host bits in a CIDR address are
// allowed and ignored: 198.18.3.7/24 is 198.18.3.0 - 198.18.3.255.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

struct TrIpRange
{
    quint32 uiFirst = 0; // host byte order, inclusive
    quint32 uiLast = 0;  // inclusive, never below uiFirst
    quint64 Count() const { return quint64(uiLast) - uiFirst + 1; }
    bool Contains(quint32 AuiIp) const { return AuiIp >= uiFirst && AuiIp <= uiLast; }
    // "first-last", or the one address.
    QString Text() const;
    bool operator==(const TrIpRange &AOther) const { return uiFirst == AOther.uiFirst && uiLast == AOther.uiLast; }
};

enum TeIpRangeError {
    reNone,
    reEmpty,       // nothing given
    reSyntax,      // neither a.b.c.d/n, nor first-last, nor one address
    reBadAddress,  // an address is not a plain dotted IPv4 address
    reBadPrefix,   // the prefix length is not 0..32
    reReversed,    // the last address lies before the first
    reTooLarge,    // more than ciMaxRangeAddresses addresses (one range, or all together)
};

// At most a /16 in one range, and as many in one search all told.
constexpr quint64 ciMaxRangeAddresses = 65536;

// One range. Blanks around the text and around '-' or '/' are allowed.
TeIpRangeError ParseIpRange(const QString &AsText, TrIpRange &ARange);
// Every text of AList (empty texts skipped), joined with MergeIpRanges. On an error AiBadIndex
// gets the position of the text at fault (-1 when the whole is too large or nothing was given)
// and ARanges is left empty.
TeIpRangeError ParseIpRanges(const QStringList &AList, std::vector<TrIpRange> &ARanges, int *AiBadIndex = nullptr);
// Sorted by first address, overlapping and adjoining ranges joined.
std::vector<TrIpRange> MergeIpRanges(std::vector<TrIpRange> ARanges);
quint64 AddressCount(const std::vector<TrIpRange> &ARanges);

// The operator's text for an error about AsText (the range as typed).
QString IpRangeErrorText(TeIpRangeError AError, const QString &AsText);
