// Transceiver base: owns the device registry and the two reply parsers, keeps the
// registered event handlers, turns received text into events, and implements every send
// operation on top of one transport hook (DoSendStrToDev) that each transport overrides.
#pragma once

#include "model/uDevice.h"
#include "support/uPublic.h"
#include "trx/uSendIntf.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class IParseOrder;
class IParseSearch;
struct TrSocketBinding;

class TTrx : public QObject, public ISend
{
    Q_OBJECT
public:
    explicit TTrx(QObject *AOwner = nullptr);
    ~TTrx() override;

    TDevices *Devices() { return &FDevices; }

    // Most devices the registry holds; search answers beyond are dropped and counted, and one
    // warning line per search tells how many. 0 or less: ciDefMaxDevices.
    static constexpr int ciDefMaxDevices = giDefMaxDevices;
    int MaxDevices() const { return FiMaxDevices; }
    void SetMaxDevices(int AiValue) { FiMaxDevices = AiValue > 0 ? AiValue : ciDefMaxDevices; }
    // Answers dropped for the limit since the registry was last emptied.
    int DroppedAnswers() const { return FiDroppedAnswers; }
    // Answers that do not come from the address they state take at most this many places.
    int ForeignShare() const { return qMax(1, FiMaxDevices / 2); }
    // The warning line about dropped answers comes this long after the first of them.
    static constexpr int ciDropReportMs = 1000;

    // Slots 10 to 18 of ISend; overridable by the transports. A text holding a character
    // that no byte can carry (above U+00FF) is refused with a warning, never sent.
    bool SendStrToDev(TDevice *ADev, const QString &AsStr) override;
    bool SendOrderToDev(TDevice *ADev, TOrder *AOrder) override;
    bool SendOrdersToDev(TDevice *ADev, TOrders *AOrders, quint16 AiMaxSendCount, qint32 AiDelayMs) override;
    bool SendStrToDevs(const QString &AsStr) override;
    bool SendOrderToDevs(TOrder *AOrder) override;
    bool SendOrdersToDevs(TOrders *AOrders, quint16 AiMaxSendCount, qint32 AiDelayMs) override;
    void RegisterOnNewDev(TNewDevEvent ANewDev) override;
    void RegisterOnRcvQuery(TRcvQueryEvent ARcvQuery) override;
    void RegisterOnRcvSave(TRcvSaveEvent ARcvSave) override;

    bool GetIsBusy() override { return FiBusy > 0; }
    // The one rule for a running batch: while the transceiver is busy (a batch, a wait after
    // a send, the handlers of a reply), nothing may change its registry or its orders, nor
    // free or replace it. True, with a warning naming AsWhat logged, when AsWhat has to be
    // refused now.
    bool RefusedWhileBusy(const QString &AsWhat);

    // The wait after each batch packet; DelayPumping unless replaced (tests count pauses).
    void SetDelayFunc(std::function<void(int)> ADelay) { FDelay = std::move(ADelay); }

    // Keeps the transceiver busy (GetIsBusy) while it lives. Used around every wait and
    // every event dispatch in which handlers could otherwise free what is in use.
    class TBusyGuard
    {
    public:
        explicit TBusyGuard(TTrx *ATrx) : FTrx(ATrx) { ++FTrx->FiBusy; }
        ~TBusyGuard()
        {
            if (FTrx) // the owner may have freed the transceiver during a wait
                --FTrx->FiBusy;
        }
        TBusyGuard(const TBusyGuard &) = delete;
        TBusyGuard &operator=(const TBusyGuard &) = delete;

    private:
        QPointer<TTrx> FTrx;
    };

Q_SIGNALS:
    // The events as signals, for any number of listeners (the device list, the grid, the CAN
    // monitor and the log all follow one transceiver). They are emitted on the transceiver's
    // thread, right after the registered handler of the same event, while the transceiver
    // is busy (GetIsBusy), so listeners must not rebuild the registry or the orders in use.

    // A search answer added ADev to the registry.
    void newDevice(TDevice *ADev);
    // A listed device answered the search again on the same binding: its name or version
    // changed (no new device is added).
    void deviceUpdated(TDevice *ADev);
    // The reply of a query or save order was judged (status and values are in the order).
    void queryJudged(TDevice *ADev, TQueryOrder *AOrder);
    void saveJudged(TDevice *ADev, TSaveOrder *AOrder);
    // A CAN status report of a known device (network transport only).
    void canStatus(TDevice *ADev, quint8 ACanCmd, quint32 ACanValue);
    // Every text received from a known device, before it is sorted.
    void textReceived(TDevice *ADev, const QString &AsText);
    // Around every emptying of the registry (each search, and the transceiver's end): from
    // devicesAboutToReset on, no device of the registry may be used any more.
    void devicesAboutToReset();
    void devicesReset();

public:
    // Received AT text of a known device: judged orders raise OnRcvQuery / OnRcvSave.
    void PerformParseOrder(TDevice *ADev, const QString &AsRcv);
    // Received text from no known device: a valid search answer becomes a device.
    void PerformParseSearch(const QString &AsRcv, const TrSocketBinding &ABinding);

protected:
    // The transport hook: sends one text to one device. The base sends nothing.
    virtual bool DoSendStrToDev(TDevice *ADev, const QString &AsStr);
    // A warning the operator must see (refused operations); the base drops it.
    virtual void DoLogWarn(const QString &AsMsg);
    // Empties the registry between devicesAboutToReset and devicesReset.
    void ClearDevices();
    // Raises textReceived for a text of a known device.
    void RaiseRcvText(TDevice *ADev, const QString &AsText);
    // True when a CAN status report has a taker: a registered handler or a listener.
    bool HasCanStatusTaker() const;
    // Raises the CAN status event: the registered handler, then the listeners.
    void RaiseCanStatus(TDevice *ADev, quint8 ACanCmd, quint32 ACanValue);

    TDevices FDevices;
    TNewDevEvent OnNewDev;
    TRcvQueryEvent OnRcvQuery;
    TRcvSaveEvent OnRcvSave;
    TRcvCanStatusEvent OnRcvCanStatus;
    std::shared_ptr<IParseOrder> FIParseOrder;
    std::shared_ptr<IParseSearch> FIParseSearch;

private:
    void ReportDroppedAnswers();

    int FiBusy = 0;
    std::function<void(int)> FDelay;
    int FiMaxDevices = ciDefMaxDevices;
    int FiDroppedAnswers = 0;
    int FiDroppedReported = 0; // answers dropped when the last warning line was written
    int FiForeignAnswers = 0;  // devices listed whose answer came from another address than stated
    QTimer FDropReport;
};
