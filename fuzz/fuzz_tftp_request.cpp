// TFTP requests from the network: parsing never fails badly, and negotiation keeps every
// answer inside the service's limits and names only options that were asked for.
#include "check.h"
#include "fwup/uTftpProto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    const QByteArray data(reinterpret_cast<const char *>(AData), qsizetype(ASize));
    TrTftpRequest req;
    if (!ParseTftpRequest(data, req))
        return 0;
    FUZZ_CHECK(req.usOpcode == toRrq || req.usOpcode == toWrq);
    FUZZ_CHECK(!req.sFileName.isEmpty() && !req.sFileName.contains('\0'));
    FUZZ_CHECK(req.sMode == "octet" || req.sMode == "netascii" || req.sMode == "mail");
    for (int i = 0; i < req.Options.size(); ++i) {
        FUZZ_CHECK(req.Options[i].first == req.Options[i].first.toLower());
        for (int j = i + 1; j < req.Options.size(); ++j)
            FUZZ_CHECK(req.Options[i].first != req.Options[j].first);
    }
    // The same request rebuilt reads back the same.
    TrTftpRequest again;
    QByteArray rebuilt = BuildTftpRrq(req.sFileName, req.sMode, req.Options);
    rebuilt[1] = char(req.usOpcode);
    FUZZ_CHECK(ParseTftpRequest(rebuilt, again));
    FUZZ_CHECK(again.sFileName == req.sFileName && again.Options == req.Options);

    for (const int maxBlk : {8, 512, 1468, 65464}) {
        TrTftpLimits lim;
        lim.iMaxBlkSize = maxBlk;
        const qint64 size = ASize % 3 == 0 ? -1 : qint64(ASize) * 1000;
        const TrTftpNegotiated n = NegotiateTftpOptions(req, lim, size);
        FUZZ_CHECK(n.iBlkSize >= 8 && (n.iBlkSize <= maxBlk || n.iBlkSize == 512));
        FUZZ_CHECK(n.iWindowSize >= 1 && n.iWindowSize <= lim.iMaxWindowSize);
        FUZZ_CHECK(n.iWindowSize == 1 || n.iWindowSize * n.iBlkSize <= lim.iMaxWindowBytes);
        FUZZ_CHECK(n.iTimeoutSec >= 0 && n.iTimeoutSec <= 255);
        for (const auto &o : n.Oack) {
            bool asked = false;
            for (const auto &r : req.Options)
                asked = asked || r.first == o.first;
            FUZZ_CHECK(asked);
            FUZZ_CHECK(o.first != "tsize" || (size > 0 && o.second == QByteArray::number(size)));
        }
    }
    return 0;
}
