#include "trx/uTRX.h"

#include <QCoreApplication>

#include "parse/uParseImpl.h"
#include "support/uHostUtils.h"
#include "support/uPublic.h"

#include <QMetaMethod>
#include <QPointer>

namespace {

// Received text passes through the single-byte code page and back: characters it
// cannot hold become '?'; ASCII is unchanged.
QString ThroughAnsi(const QString &AsText)
{
    QString out = AsText;
    for (QChar &c : out)
        if (c.unicode() > 0xFF)
            c = QLatin1Char('?');
    return out;
}

} // namespace

TTrx::TTrx(QObject *AOwner)
    : QObject(AOwner),
      FIParseOrder(std::make_shared<TMultiOrderParse>(gsDefSearchWord)),
      FIParseSearch(std::make_shared<TMultiOrderParse>(gsDefSearchWord)),
      FDelay(DelayPumping)
{
    FDropReport.setSingleShot(true);
    FDropReport.setInterval(ciDropReportMs);
    connect(&FDropReport, &QTimer::timeout, this, &TTrx::ReportDroppedAnswers);
}

TTrx::~TTrx()
{
    // Listeners holding device pointers drop them before the registry goes.
    if (FDevices.Count() > 0)
        ClearDevices();
}

void TTrx::ClearDevices()
{
    // What the last search dropped is told before its count starts again.
    if (FDropReport.isActive()) {
        FDropReport.stop();
        ReportDroppedAnswers();
    }
    FiDroppedAnswers = 0;
    FiDroppedReported = 0;
    FiForeignAnswers = 0;
    Q_EMIT devicesAboutToReset();
    FDevices.Clear();
    Q_EMIT devicesReset();
}

void TTrx::RaiseRcvText(TDevice *ADev, const QString &AsText)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&TTrx::textReceived)))
        return;
    TBusyGuard busy(this);
    Q_EMIT textReceived(ADev, AsText);
}

bool TTrx::HasCanStatusTaker() const
{
    return OnRcvCanStatus || isSignalConnected(QMetaMethod::fromSignal(&TTrx::canStatus));
}

void TTrx::RaiseCanStatus(TDevice *ADev, quint8 ACanCmd, quint32 ACanValue)
{
    TBusyGuard busy(this);
    QPointer<TTrx> self(this);
    if (OnRcvCanStatus)
        OnRcvCanStatus(ADev, ACanCmd, ACanValue);
    if (self)
        Q_EMIT canStatus(ADev, ACanCmd, ACanValue);
}

bool TTrx::DoSendStrToDev(TDevice *, const QString &)
{
    return true;
}

void TTrx::DoLogWarn(const QString &)
{
}

bool TTrx::RefusedWhileBusy(const QString &AsWhat)
{
    if (!GetIsBusy())
        return false;
    DoLogWarn(QCoreApplication::translate("uTRX", "%1被拒绝: 正在发送命令或处理回复，请稍后再试").arg(AsWhat));
    return true;
}

bool TTrx::SendStrToDev(TDevice *ADev, const QString &AsStr)
{
    if (!ADev)
        return false;
    // Every transport carries one byte per character: a character no byte can carry is
    // refused here, never sent as something else.
    const qsizetype bad = FirstNonByteChar(AsStr);
    if (bad >= 0) {
        DoLogWarn(QCoreApplication::translate("uTRX", "未发送: 文本含有无法按单字节发送的字符 \"%1\"").arg(AsStr.at(bad)));
        return false;
    }
    return DoSendStrToDev(ADev, AsStr);
}

bool TTrx::SendOrderToDev(TDevice *ADev, TOrder *AOrder)
{
    if (!AOrder)
        return false;
    return SendStrToDev(ADev, AOrder->sToSendText());
}

bool TTrx::SendOrdersToDev(TDevice *ADev, TOrders *AOrders, quint16 AiMaxSendCount, qint32 AiDelayMs)
{
    if (!ADev || !AOrders)
        return false;
    // One batch at a time: a batch started from a handler while another one pumps
    // messages could rebuild or free the orders the first one is walking.
    if (RefusedWhileBusy(QCoreApplication::translate("uTRX", "批量发送")))
        return false;
    TBusyGuard busy(this);
    QPointer<TTrx> self(this);
    QString packet;
    int n = 0;
    const int count = AOrders->Count();
    auto flush = [&]() -> bool {
        const bool sent = SendStrToDev(ADev, packet);
        packet.clear();
        n = 0;
        if (AiDelayMs > 0 && FDelay) {
            const auto delay = FDelay; // the wait may free this transceiver
            delay(AiDelayMs);
        }
        return sent && self;
    };
    for (int i = 0; i < count; ++i) {
        TOrder *order = AOrders->GetItem(i);
        const TQueryOrder *query = OrderAs<TQueryOrder>(order);
        if (query && !query->bExpand())
            continue;
        packet += order->sToSendText();
        order->SetOrderStatus(osWaitResult);
        ++n;
        if (n == AiMaxSendCount || i == count - 1) {
            if (!flush())
                return false;
        }
    }
    if (!packet.isEmpty())
        return flush();
    return true;
}

bool TTrx::SendStrToDevs(const QString &AsStr)
{
    bool ok = true;
    for (int i = 0; i < FDevices.Count(); ++i) {
        TDevice *dev = FDevices.GetItem(i);
        if (dev->DbChecked() && !SendStrToDev(dev, AsStr))
            ok = false;
    }
    return ok;
}

bool TTrx::SendOrderToDevs(TOrder *AOrder)
{
    if (!AOrder)
        return false;
    return SendStrToDevs(AOrder->sToSendText());
}

bool TTrx::SendOrdersToDevs(TOrders *AOrders, quint16 AiMaxSendCount, qint32 AiDelayMs)
{
    if (RefusedWhileBusy(QCoreApplication::translate("uTRX", "批量发送")))
        return false;
    // The registry cannot change meanwhile: searches are refused while busy.
    bool ok = true;
    for (int i = 0; i < FDevices.Count(); ++i) {
        TDevice *dev = FDevices.GetItem(i);
        if (dev->DbChecked() && !SendOrdersToDev(dev, AOrders, AiMaxSendCount, AiDelayMs))
            ok = false;
    }
    return ok;
}

void TTrx::RegisterOnNewDev(TNewDevEvent ANewDev)
{
    OnNewDev = std::move(ANewDev);
}

void TTrx::RegisterOnRcvQuery(TRcvQueryEvent ARcvQuery)
{
    OnRcvQuery = std::move(ARcvQuery);
}

void TTrx::RegisterOnRcvSave(TRcvSaveEvent ARcvSave)
{
    OnRcvSave = std::move(ARcvSave);
}

void TTrx::PerformParseOrder(TDevice *ADev, const QString &AsRcv)
{
    if (!ADev)
        return;
    // Handlers may pump messages; the device and its orders must outlive this loop.
    TBusyGuard busy(this);
    QPointer<TTrx> self(this);
    const TOrderArray answered = FIParseOrder->GetArrOrder(ADev->Orders(), ThroughAnsi(AsRcv));
    for (TOrder *order : answered) {
        switch (OrderClassIndex(order->OrderClass())) {
        case 0: {
            auto *query = static_cast<TQueryOrder *>(order);
            FIParseOrder->GetQueryOrder(query, query->Params(), query->sNewRcv());
            if (OnRcvQuery)
                OnRcvQuery(ADev, query);
            if (!self)
                return;
            Q_EMIT queryJudged(ADev, query);
            break;
        }
        case 1: {
            auto *save = static_cast<TSaveOrder *>(order);
            FIParseOrder->GetSaveOrder(save, save->sNewRcv());
            if (OnRcvSave)
                OnRcvSave(ADev, save);
            if (!self)
                return;
            Q_EMIT saveJudged(ADev, save);
            break;
        }
        default:
            break;
        }
        if (!self) // a handler freed the transceiver (a transport switch in a wait)
            return;
    }
}

void TTrx::ReportDroppedAnswers()
{
    if (FiDroppedAnswers == FiDroppedReported)
        return;
    FiDroppedReported = FiDroppedAnswers;
    if (FDevices.Count() < FiMaxDevices) {
        DoLogWarn(QCoreApplication::translate("uTRX", "不是从其所报地址发出的搜索应答已占满设备列表的一半 (%1 个设备), "
                                                      "本次搜索已丢弃 %2 个这样的应答 (上限见 Cfg.ini 的 [Search] MaxDevices)")
                          .arg(ForeignShare())
                          .arg(FiDroppedAnswers));
        return;
    }
    DoLogWarn(QCoreApplication::translate("uTRX", "设备列表已达上限 %1 个设备, 本次搜索已丢弃 %2 个应答 "
                                                  "(之后的应答也将丢弃; 上限见 Cfg.ini 的 [Search] MaxDevices)")
                      .arg(FiMaxDevices)
                      .arg(FiDroppedAnswers));
}

void TTrx::PerformParseSearch(const QString &AsRcv, const TrSocketBinding &ABinding)
{
    TDevice *dev = FIParseSearch->AddNewDev(&FDevices, AsRcv, ABinding);
    if (!dev)
        return;
    if (dev == FDevices.GetItem(FDevices.Count() - 1)) {
        // The same module heard again on the same interface (it answered twice, or another
        // sender repeats its answer): its row is brought up to date, not listed twice. It stays
        // reached the way its first answer came.
        if (TDevice *same = FDevices.FindSame(dev)) {
            const QString name = dev->DsName();
            const QString version = dev->DsVer();
            FDevices.DropLast();
            if (same->DsName() == name && same->DsVer() == version)
                return;
            same->SetDsName(name);
            same->SetDsVer(version);
            TBusyGuard busy(this);
            Q_EMIT deviceUpdated(same);
            return;
        }
        // A flood of invented answers must not grow the registry (and the list) without bound.
        // A module answers from the address it states; answers that do not (a sender inventing
        // them, a module behind address translation) may fill at most half of the registry, so
        // that such a flood cannot push the modules on the network out of the list.
        const bool foreign = dev->BindPeerIP() != dev->DsIp();
        if (FDevices.Count() > FiMaxDevices || (foreign && FiForeignAnswers >= ForeignShare())) {
            FDevices.DropLast();
            ++FiDroppedAnswers;
            if (FiDroppedReported == 0 && !FDropReport.isActive())
                FDropReport.start();
            return;
        }
        if (foreign)
            ++FiForeignAnswers;
    }
    TBusyGuard busy(this);
    QPointer<TTrx> self(this);
    if (OnNewDev)
        OnNewDev(dev);
    if (self)
        Q_EMIT newDevice(dev);
}
