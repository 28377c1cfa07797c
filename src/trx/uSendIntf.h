// The interface through which the window (and the command-line companion) uses the active
// transceiver, and the events a transceiver raises.
#pragma once

#include <QString>
#include <QtGlobal>

#include <any>
#include <functional>

class TDevice;
class TDevices;
class TOrder;
class TOrders;
class TQueryOrder;
class TSaveOrder;
class TLogPane;
class TRichEditCtrl;

// Each event has one handler; an empty std::function counts as "not registered".
using TNewDevEvent = std::function<void(TDevice *ADev)>;
using TRcvQueryEvent = std::function<void(TDevice *ADev, TQueryOrder *AOrder)>;
using TRcvSaveEvent = std::function<void(TDevice *ADev, TSaveOrder *AOrder)>;
using TRcvCanStatusEvent = std::function<void(TDevice *ADev, quint8 ACanCmd, quint32 ACanValue)>;

// Not reference-counted: the transceiver is freed by its owner, never through ISend
// (hence the protected destructor).
class ISend
{
public:
    virtual TDevice *GetCurrentDev() = 0;
    virtual void SetCurrentDev(TDevice *ADev) = 0;
    virtual TDevices *GetDevices() = 0;
    virtual QString GetDevsRowCaption() = 0;
    // ApParam holds the transport's own settings record (TrUdpTrxParam, TrOpenCom);
    // a record of another transport is ignored.
    virtual void SetTrxParam(const std::any &ApParam) = 0;
    virtual bool GetIsActive() = 0;
    // Opens or closes the transport; true when the requested state was reached.
    virtual bool SetIsActive(bool AbActive) = 0;
    // Looks for devices; false when the search was refused (a batch is running).
    virtual bool Search() = 0;
    virtual TRichEditCtrl *CreatLogCtrl(TLogPane *ARichEdit) = 0;

    // The sends return false when the transport could not send (the reason is logged)
    // or, for the batch sends, when the batch was refused.
    virtual bool SendStrToDev(TDevice *ADev, const QString &AsStr) = 0;
    virtual bool SendStrToDevs(const QString &AsStr) = 0;
    virtual bool SendOrderToDev(TDevice *ADev, TOrder *AOrder) = 0;
    virtual bool SendOrdersToDev(TDevice *ADev, TOrders *AOrders, quint16 AiMaxSendCount, qint32 AiDelayMs) = 0;
    virtual bool SendOrderToDevs(TOrder *AOrder) = 0;
    virtual bool SendOrdersToDevs(TOrders *AOrders, quint16 AiMaxSendCount, qint32 AiDelayMs) = 0;

    virtual void RegisterOnNewDev(TNewDevEvent ANewDev) = 0;
    virtual void RegisterOnRcvQuery(TRcvQueryEvent ARcvQuery) = 0;
    virtual void RegisterOnRcvSave(TRcvSaveEvent ARcvSave) = 0;
    virtual void RegisterOnCanStatus(TRcvCanStatusEvent ARcvCanStatus) = 0;

    // True while a batch send, or a received reply's handlers, are running. Meanwhile the
    // registry and the orders in use must stay as they are: a search is refused, a batch
    // is refused, and callers must not rebuild a device's orders (a new read).
    virtual bool GetIsBusy() = 0;

protected:
    ~ISend() = default;
};
