#include "uTftpProto.h"

#include <algorithm>

namespace {

// Reads one zero-terminated string starting at AiPos; false when no terminator.
bool TakeString(const QByteArray &AData, int &AiPos, QByteArray &AOut)
{
    const int end = AData.indexOf('\0', AiPos);
    if (end < 0)
        return false;
    AOut = AData.mid(AiPos, end - AiPos);
    AiPos = end + 1;
    return true;
}

// Decimal option value without sign or spaces; false when not a number or too long.
bool OptionNumber(const QByteArray &AsValue, qint64 &AiOut)
{
    if (AsValue.isEmpty() || AsValue.size() > 18)
        return false;
    qint64 v = 0;
    for (char c : AsValue) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    AiOut = v;
    return true;
}

} // namespace

bool ParseTftpRequest(const QByteArray &AData, TrTftpRequest &AReq, QString *AsErr)
{
    auto fail = [AsErr](const char *AsWhy) {
        if (AsErr)
            *AsErr = QString::fromLatin1(AsWhy);
        return false;
    };
    AReq = TrTftpRequest();
    if (AData.size() < 4)
        return fail("request too short");
    AReq.usOpcode = TftpU16(AData.constData());
    if (AReq.usOpcode != toRrq && AReq.usOpcode != toWrq)
        return fail("not a request");
    int pos = 2;
    if (!TakeString(AData, pos, AReq.sFileName) || AReq.sFileName.isEmpty())
        return fail("no file name");
    if (!TakeString(AData, pos, AReq.sMode))
        return fail("no transfer mode");
    AReq.sMode = AReq.sMode.toLower();
    if (AReq.sMode != "octet" && AReq.sMode != "netascii" && AReq.sMode != "mail")
        return fail("unknown transfer mode");
    // Options: name/value pairs. A trailing name without value is dropped.
    while (pos < AData.size()) {
        QByteArray name, value;
        if (!TakeString(AData, pos, name) || !TakeString(AData, pos, value))
            break;
        if (name.isEmpty())
            continue;
        name = name.toLower();
        const bool dup = std::any_of(AReq.Options.cbegin(), AReq.Options.cend(),
                                     [&name](const auto &o) { return o.first == name; });
        if (!dup)
            AReq.Options.append({name, value});
    }
    return true;
}

TrTftpNegotiated NegotiateTftpOptions(const TrTftpRequest &AReq, const TrTftpLimits &ALimits, qint64 AiSize)
{
    TrTftpNegotiated n;
    for (const auto &opt : AReq.Options) {
        qint64 v = 0;
        if (!OptionNumber(opt.second, v))
            continue;
        if (opt.first == "blksize") {
            if (v < 8)
                continue;
            const int cap = std::max(8, std::min(ALimits.iMaxBlkSize, 65464));
            n.iBlkSize = static_cast<int>(std::min<qint64>(v, cap));
            n.Oack.append({opt.first, QByteArray::number(n.iBlkSize)});
        } else if (opt.first == "tsize") {
            // Unknown sizes are not answered; neither is 0, which curl takes
            // for a broken OACK and so could never fetch an empty file.
            if (AiSize <= 0)
                continue;
            n.Oack.append({opt.first, QByteArray::number(AiSize)});
        } else if (opt.first == "timeout") {
            if (!ALimits.bAcceptTimeout || v < 1 || v > 255)
                continue;
            n.iTimeoutSec = static_cast<int>(v);
            n.Oack.append({opt.first, opt.second});
        } else if (opt.first == "windowsize") {
            if (v < 1 || ALimits.iMaxWindowSize < 1)
                continue;
            n.iWindowSize = static_cast<int>(std::min<qint64>(v, std::min(ALimits.iMaxWindowSize, 65535)));
            n.Oack.append({opt.first, QByteArray::number(n.iWindowSize)});
        }
    }
    if (n.iWindowSize > 1 && ALimits.iMaxWindowBytes > 0) {
        const int cap = std::max(1, ALimits.iMaxWindowBytes / n.iBlkSize);
        if (n.iWindowSize > cap) {
            n.iWindowSize = cap;
            for (auto &o : n.Oack)
                if (o.first == "windowsize")
                    o.second = QByteArray::number(cap);
        }
    }
    return n;
}

QByteArray BuildTftpError(quint16 AusCode, const QByteArray &AsMsg)
{
    QByteArray p(4, '\0');
    TftpPutU16(p.data(), toError);
    TftpPutU16(p.data() + 2, AusCode);
    p.append(AsMsg);
    p.append('\0');
    return p;
}

QByteArray BuildTftpOack(const TTftpOptionList &AOptions)
{
    QByteArray p(2, '\0');
    TftpPutU16(p.data(), toOack);
    for (const auto &o : AOptions) {
        p.append(o.first).append('\0').append(o.second).append('\0');
    }
    return p;
}

QByteArray BuildTftpAck(quint16 AusBlock)
{
    QByteArray p(4, '\0');
    TftpPutU16(p.data(), toAck);
    TftpPutU16(p.data() + 2, AusBlock);
    return p;
}

QByteArray BuildTftpRrq(const QByteArray &AsFile, const QByteArray &AsMode, const TTftpOptionList &AOptions)
{
    QByteArray p(2, '\0');
    TftpPutU16(p.data(), toRrq);
    p.append(AsFile).append('\0').append(AsMode).append('\0');
    for (const auto &o : AOptions)
        p.append(o.first).append('\0').append(o.second).append('\0');
    return p;
}
