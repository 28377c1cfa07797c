// Datagrams of any content, from known and unknown peers, sorted by the network
// transceiver: search answers, CAN status reports and AT reply text. No socket is opened.
#include "check.h"
#include "parse/uParseCan.h"
#include "support/uPublic.h"
#include "trx/uUdpTrx.h"

namespace {

TrSocketBinding Path(int AiIndex, const char *APeer)
{
    TrSocketBinding b;
    b.sIP = AiIndex == 0 ? QStringLiteral("198.18.1.1") : QStringLiteral("198.18.2.1");
    b.iPort = 48899;
    b.sPeerIP = QLatin1String(APeer);
    b.iPeerPort = 48899;
    b.iIndex = AiIndex;
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    TUdpTrx trx;
    // The same module found through both bindings, and a second module.
    trx.PerformParseSearch(QStringLiteral("198.18.1.2,A1B2C3D4E5F6,M1,V1"), Path(0, "198.18.1.2"));
    trx.PerformParseSearch(QStringLiteral("198.18.1.2,A1B2C3D4E5F6,M1,V1"), Path(1, "198.18.1.2"));
    trx.PerformParseSearch(QStringLiteral("198.18.1.3,A1B2C3D4E5F7,M2,V1"), Path(0, "198.18.1.3"));
    FUZZ_CHECK(trx.GetDevices()->Count() == 3);
    for (int d = 0; d < 3; ++d) {
        TOrders *orders = trx.GetDevices()->GetItem(d)->Orders();
        for (const char *w : {"VER", "UART", "MID"})
            orders->AddQuery(QLatin1String(w))->Params()->Add();
        orders->AddSave(QStringLiteral("MID"), QStringLiteral("x"));
    }

    TDevice *expected = nullptr;
    int canEvents = 0, newDevs = 0;
    trx.RegisterOnCanStatus([&](TDevice *ADev, quint8, quint32) {
        FUZZ_CHECK(ADev == expected);
        ++canEvents;
    });
    trx.RegisterOnRcvQuery([&](TDevice *ADev, TQueryOrder *AOrder) {
        FUZZ_CHECK(ADev == expected && AOrder->Collection() == ADev->Orders());
        FUZZ_CHECK(AOrder->OrderStatus() == osSuccess || AOrder->OrderStatus() == osFailure);
    });
    trx.RegisterOnRcvSave([&](TDevice *ADev, TSaveOrder *AOrder) {
        FUZZ_CHECK(ADev == expected && AOrder->Collection() == ADev->Orders());
    });
    trx.RegisterOnNewDev([&](TDevice *ADev) {
        FUZZ_CHECK(IsIp(ADev->DsIp()) && IsMac(ADev->DsMac()));
        ++newDevs;
    });

    // Datagrams are separated by 0xFF; the first byte of each chooses where it comes from.
    const QByteArray input(reinterpret_cast<const char *>(AData), int(ASize));
    for (const QByteArray &chunk : input.split('\xFF')) {
        if (chunk.isEmpty())
            continue;
        const int from = uchar(chunk.at(0)) % 4;
        const QByteArray datagram = chunk.mid(1);
        const TrSocketBinding b = from == 0   ? Path(0, "198.18.1.2")
                                  : from == 1 ? Path(1, "198.18.1.2")
                                  : from == 2 ? Path(0, "198.18.1.3")
                                              : Path(1, "198.18.9.9");
        // The device that answered the search on this path, if any (an unknown peer becomes
        // known once its datagram was a valid search answer).
        expected = nullptr;
        for (int i = 0; i < trx.GetDevices()->Count() && !expected; ++i) {
            TDevice *d = trx.GetDevices()->GetItem(i);
            if (d->BindPeerIP() == b.sPeerIP && d->BindPeerPort() == b.iPeerPort && d->BindIndex() == b.iIndex)
                expected = d;
        }
        const QString text = TUdpSvr::BytesToText(datagram);
        FUZZ_CHECK(text.size() == datagram.size());
        FUZZ_CHECK(TUdpSvr::TextToBytes(text) == datagram); // byte for byte both ways
        const int countBefore = trx.GetDevices()->Count(), canBefore = canEvents, newBefore = newDevs;
        trx.HandleUdpRead(datagram, b);
        // Only an unknown peer can add a device, one at most; only a known one raises CAN events.
        FUZZ_CHECK(trx.GetDevices()->Count() - countBefore == newDevs - newBefore);
        FUZZ_CHECK(newDevs - newBefore <= (expected ? 0 : 1));
        FUZZ_CHECK(canEvents - canBefore == (expected && TCanStatusParse::IsCanPacket(text) ? 1 : 0));
        FUZZ_CHECK(!trx.GetIsBusy());
    }
    return 0;
}
