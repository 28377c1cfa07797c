#pragma once
// The search beyond the local segment: the search word sent by unicast to every address of
// some ranges (uIpRange.h) and to directed broadcast addresses, paced at a set rate, through
// the UDP server of the network transport. Routers forward these where they never forward a
// broadcast, so modules of other subnets answer too.
//
// It only sends. Each datagram leaves through the binding of the local address that the
// routing table would send from (the binding of the subnet that holds the destination, else
// that of the route's interface: TRouteSource), so the module's answer comes back to that
// binding and the UDP transceiver takes it as it takes a broadcast answer: a new device of the
// registry with that binding, raising the new-device event (same columns, same interface
// column). Whether the registry is emptied first is the caller's choice; a range search joins
// what is listed.
//
// Pacing: a token bucket (uTokenBucket.h) at Rate() datagrams a second, holding at most
// ciBurstMs worth, is drained by a timer every ciTickMs; one turn of the event loop sends at
// most ciMaxPerTurn datagrams. No busy loop, no wait inside the event loop.
//
// Use (the window's "range search" and the companion's search --range):
//
//   TRangeSearch rs(trx->UdpSvr());
//   rs.SetRate(settings.rate);
//   connect(&rs, &TRangeSearch::progress, bar, ...);     // sent so far of the total
//   connect(&rs, &TRangeSearch::finished, this, ...);    // after the answer wait, or cancelled
//   std::vector<TrIpRange> ranges;
//   if (ParseIpRanges(texts, ranges, &bad) != reNone) ... IpRangeErrorText(...)
//   if (!rs.Start(ranges, {"198.18.3.255"}, trx->sSearchWord(), trx->iSearchPort())) ... rs.LastError()
//
// "Add device by IP" is a range of one address. Start opens the server when it is closed, on
// the given port; open bindings are not rebuilt, so the devices listed keep their binding
// positions (a broadcast search brings the bindings up to date).
//
// Everything runs on the thread the object lives on, which must be the server's; its sockets
// and the route look-ups belong to that thread's network namespace.

#include "trx/uIpRange.h"
#include "trx/uTokenBucket.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class TUdpSvr;
class TRouteSource;

class TRangeSearch : public QObject
{
    Q_OBJECT
public:
    static constexpr int ciDefRate = 2000;      // datagrams a second
    static constexpr int ciMinRate = 1;
    static constexpr int ciMaxRate = 100000;
    static constexpr int ciDefAnswerWaitMs = 500;
    static constexpr int ciTickMs = 5;
    static constexpr int ciMaxPerTurn = 256;
    static constexpr int ciBurstMs = 50;
    static constexpr int ciProgressMs = 100;    // progress is signalled at most this often

    explicit TRangeSearch(TUdpSvr *AServer, QObject *AParent = nullptr);
    ~TRangeSearch() override;

    // Clamped to ciMinRate..ciMaxRate; takes effect at the next Start.
    void SetRate(int AiPerSecond);
    int Rate() const { return FiRate; }
    // How long after the last datagram answers are waited for before finished (0 or more).
    void SetAnswerWaitMs(int AiMs) { FiAnswerWaitMs = qMax(0, AiMs); }
    int AnswerWaitMs() const { return FiAnswerWaitMs; }
    // The pacing clock (tests); takes effect at the next Start.
    void SetClock(TTokenBucket::TClock AClock) { FClock = std::move(AClock); }

    // Starts sending AsSearchWord to port AiPort of every address of ARanges (as given; join
    // them with MergeIpRanges or ParseIpRanges) and of every directed broadcast address of
    // ABroadcasts (dotted IPv4 texts), those first. False, with the reason in LastError and
    // nothing sent, when a search is running, an address text is bad, there is nothing or more
    // than ciMaxRangeAddresses to send, the word holds a character no byte can carry, or the
    // server cannot be opened.
    bool Start(const std::vector<TrIpRange> &ARanges, const QStringList &ABroadcasts, const QString &AsSearchWord,
               quint16 AiPort);
    // Stops sending; finished(true) is emitted before it returns. Nothing when not running.
    void Cancel();
    bool IsRunning() const { return FbRunning; }
    QString LastError() const { return FsLastError; }

    // Counts of the current (or last) search. Done = sent + skipped; skipped are the addresses
    // of this host's own bindings, those without a route or whose route leaves from no binding,
    // and failed sends.
    quint64 Total() const { return FiTotal; }
    quint64 Done() const { return FiSent + FiSkipped; }
    quint64 Sent() const { return FiSent; }
    quint64 Skipped() const { return FiSkipped; }
    quint64 NoRoute() const { return FiNoRoute; }
    quint64 SendErrors() const { return FiSendErrors; }

    // One turn of the pacing timer: sends what the bucket allows (at most ciMaxPerTurn). The
    // timer calls it; public so that a test with its own clock can drive it.
    void Turn();

Q_SIGNALS:
    // Done() and Total(), at most every ciProgressMs and once when the last datagram is sent.
    void progress(quint64 AiDone, quint64 AiTotal);
    // The search ended: all sent and the answer wait over, or cancelled (AbCancelled), or the
    // server was closed under it (AbCancelled, LastError says so).
    void finished(bool AbCancelled);

private:
    bool Fail(const QString &AsWhy);
    // The next destination, false when all are sent.
    bool NextTarget(quint32 &AuiIp);
    void SendOne(quint32 AuiIp);
    void EmitProgress(bool AbForce);
    void EndSending();
    void Finish(bool AbCancelled);

    QPointer<TUdpSvr> FServer;
    int FiRate = ciDefRate;
    int FiAnswerWaitMs = ciDefAnswerWaitMs;
    TTokenBucket::TClock FClock;
    QString FsLastError;

    bool FbRunning = false;
    bool FbSending = false;
    QByteArray FWord;
    quint16 FiPort = 0;
    std::vector<quint32> FBroadcasts;
    std::vector<TrIpRange> FRanges;
    size_t FiBroadcastPos = 0;
    size_t FiRangePos = 0;
    quint64 FiRangeOffset = 0;
    quint64 FiTotal = 0, FiSent = 0, FiSkipped = 0, FiNoRoute = 0, FiSendErrors = 0;
    qint64 FiLastProgressUs = 0;
    std::unique_ptr<TTokenBucket> FBucket;
    std::unique_ptr<TRouteSource> FRoutes;
    QHash<quint32, int> FBindingOfSource;   // local address -> binding position
    QTimer FTick;
    QTimer FAnswerWait;
};
