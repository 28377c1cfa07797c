// One module's share of a fleet operation: a list of orders (the queries of a read, or the saves
// of a restore) sent to one device through the transceiver in use, with its own order collection
// and its own reply matching, so that many modules can be worked on at once without touching
// the orders the parameter grid shows.
//
// Echo goes on first ("AT+E=ON"), then the orders go in packets with the pause of the batch
// settings after each; packets are timed by the event loop, so nothing waits inside a send and
// several jobs interleave. Reads pack up to MaxSendOrdersCount orders a packet, writes whole
// lines up to MaxSendBufLen characters (the import's rule). After the last packet the answers
// are awaited for the answer wait; orders unanswered then count as "no reply". The job ends
// early when the device list is emptied or the transceiver goes.
#pragma once

#include "model/uOrder.h"
#include "parse/uParseImpl.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class TDevice;
class TTrx;
class TParamSet;

struct TrModuleJobOptions
{
    int iMaxSendCount = 1;     // orders per read packet (0: all in one)
    int iMaxSendBufLen = 2;    // characters per write packet (a longer line goes alone)
    int iDelayMs = 80;         // pause after each packet
    int iWaitMs = 3000;        // answer wait after the last packet
};

class TModuleJob : public QObject
{
    Q_OBJECT
public:
    TModuleJob(TTrx *ATrx, TDevice *ADev, const TrModuleJobOptions &AOptions, QObject *AParent = nullptr);
    ~TModuleJob() override;

    // The orders to run: AOrders' query orders whose bExpand is set are copied (with their
    // parameters) for a read; for a write, one save order per item of ASet.
    void SetQueries(const TOrders *AOrders);
    void SetSaves(const TParamSet &ASet);

    // Starts sending; finished follows (at once, when nothing can be sent).
    void Start();
    // Ends the job now: what was answered stays, the rest counts as AsWhy.
    void Abort(const QString &AsWhy);

    TDevice *Device() const { return FDev; }
    // What the search told of the device when the job was made (the device may be gone since).
    const QString &sMac() const { return FsMac; }
    const QString &sIp() const { return FsIp; }
    const QString &sName() const { return FsName; }
    const QString &sVersion() const { return FsVer; }

    bool IsFinished() const { return FbFinished; }
    // The job's orders, judged or not; status osWaitResult or osUnExecuted means no answer.
    const TOrders *Orders() const { return &FOrders; }
    int AnsweredCount() const { return FiAnswered; }
    int OrderCount() const { return FOrders.Count(); }
    // Why the job ended before every order was answered (empty when all were).
    const QString &sError() const { return FsError; }
    // Why an order failed: the module's answer, or FsError's reason when it gave none.
    QString Why(const TOrder *AOrder) const;

Q_SIGNALS:
    void finished();

private:
    void SendNext();
    void OnText(TDevice *ADev, const QString &AsText);
    void Finish(const QString &AsError);

    QPointer<TTrx> FTrx;
    TDevice *FDev;
    TrModuleJobOptions FOpt;
    QString FsMac, FsIp, FsName, FsVer;
    TOrders FOrders;
    TMultiOrderParse FParse;
    QList<QList<int>> FPackets;  // order indices of each packet
    int FiNext = 0;
    int FiAnswered = 0;
    bool FbWrite = false;
    bool FbStarted = false;
    bool FbFinished = false;
    QString FsError;
    QTimer FTimer;
    QList<QMetaObject::Connection> FConns;
};
