// One read of one device's parameters: the query orders marked for reading when the read
// started, followed until each is answered, the device's orders go (a new read of the device,
// a search, a transport switch) or the wait runs out. Several jobs of several devices may be
// under way at once; each tells its own end.
#pragma once

#include <QObject>
#include <QSet>
#include <QTimer>

class TDevice;
class TQueryOrder;

class TReadJob : public QObject
{
    Q_OBJECT
public:
    // AiWaitMs: how long the answers are awaited after the last packet went (0: until they come
    // or the device's orders go).
    TReadJob(TDevice *ADev, int AiWaitMs, QObject *AParent = nullptr);

    TDevice *Device() const { return FDev; }
    // Follows AOrder (an order of the device that is sent now).
    void Follow(TQueryOrder *AOrder) { FWaiting.insert(AOrder); }
    // The batch is out: AbEchoSent and AbBatchSent tell whether the transport took the echo
    // switch and every packet. A batch that failed ends the job at once.
    void Sent(bool AbEchoSent, bool AbBatchSent);

    bool EchoSent() const { return FbEchoSent; }
    bool BatchSent() const { return FbBatchSent; }
    bool IsFinished() const { return FbFinished; }
    // Every followed order was answered (successfully or not).
    bool AllAnswered() const { return FbFinished && FbAllAnswered; }
    int WaitingCount() const { return int(FWaiting.size()); }

    // An order of ADev was judged; true when the job followed it.
    bool Judged(const TDevice *ADev, const TQueryOrder *AOrder);
    // The device's orders are going: nothing followed may be used any more.
    void Abort();

Q_SIGNALS:
    // Told once, never before ReadDevice has returned the job.
    void finished(bool AbAllAnswered);

private:
    void Finish(bool AbAllAnswered, Qt::ConnectionType AType = Qt::DirectConnection);

    TDevice *FDev;
    int FiWaitMs;
    QSet<const TQueryOrder *> FWaiting;
    QTimer FWait;
    bool FbSent = false;
    bool FbEchoSent = false;
    bool FbBatchSent = false;
    bool FbFinished = false;
    bool FbAllAnswered = false;
};
