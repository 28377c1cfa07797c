#include "session/uSession.h"
#include "support/uCoreText.h"

#include "catalogue/uDmSql.h"
#include "model/uDevice.h"
#include "session/uParamFile.h"
#include "support/uHostUtils.h"
#include "support/uIniOpt.h"
#include "support/uRichEditCtrl.h"
#include "trx/uUartTrx.h"
#include "trx/uUdpTrx.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

const QString csEchoOn = QStringLiteral("AT+E=ON\r");

} // namespace

TSession::TSession(QObject *AParent) : QObject(AParent)
{}

TSession::~TSession()
{
    // Listeners are told nothing more; the jobs still waiting keep only what they compare.
    Detach();
}

void TSession::Log(TeSessionLog AKind, const QString &AsText)
{
    Q_EMIT logLine(AKind, AsText);
}

// ---------------------------------------------------------------- settings

void TSession::SetCatalogue(TDataModuleSql *ADm)
{
    FDm = ADm;
    // Read the catalogue's orders once now: the data module keeps them while the file is
    // unchanged, so the first read of a device does not wait for the query. A failure here is
    // reported by that read.
    if (ADm) {
        TOrders warm;
        ADm->DefQueryOrders(&warm);
    }
}

int TSession::MaxSendOrdersCount() const
{
    const TIniOpt *opt = FOpt ? FOpt : IniOpt.get();
    return opt ? opt->ATMaxSendOrdersCount() : 1;
}

int TSession::SendOrdersDelayMs() const
{
    const TIniOpt *opt = FOpt ? FOpt : IniOpt.get();
    return opt ? opt->ATSendOrdersDelayMs() : 80;
}

int TSession::MaxSendBufLen() const
{
    const TIniOpt *opt = FOpt ? FOpt : IniOpt.get();
    return opt ? opt->ATMaxSendBufLen() : 2;
}

void TSession::SetUdpParams(const TrUdpTrxParam &AParam)
{
    FUdpParams = AParam;
    if (FTrx && FTransport == tpNetwork)
        FTrx->SetTrxParam(std::any(AParam));
}

void TSession::SetSerialParams(const TrOpenCom &AParam)
{
    FSerialParams = AParam;
    if (FTrx && FTransport == tpSerial)
        FTrx->SetTrxParam(std::any(AParam));
}

// ---------------------------------------------------------------- transport

bool TSession::SwitchTransport(TeTransport ATransport)
{
    // A wait inside a batch handles events: a switch there would free the transceiver that is
    // sending. It is refused (the transceiver logs why).
    if (FTrx && FTrx->RefusedWhileBusy(QCoreApplication::translate("uSession", "切换通信方式")))
        return false;
    Detach();
    TTrx *trx = nullptr;
    if (ATransport == tpNetwork) {
        trx = new TUdpTrx(this);
        trx->setObjectName(QStringLiteral("UdpTrx"));
    } else if (ATransport == tpSerial) {
        trx = new TUartTrx(this);
        trx->setObjectName(QStringLiteral("UartTrx"));
    }
    if (trx)
        Attach(trx, true);
    Q_EMIT transceiverChanged(trx);
    return true;
}

void TSession::UseTrx(TTrx *ATrx)
{
    if (ATrx == FTrx)
        return;
    Detach();
    if (ATrx)
        Attach(ATrx, false);
    Q_EMIT transceiverChanged(ATrx);
}

void TSession::Detach()
{
    if (FTrx) {
        QPointer<TSession> self(this);
        Q_EMIT transceiverAboutToChange(FTrx);
        if (!self)
            return;
    }
    for (const auto &c : FTrxConns)
        disconnect(c);
    FTrxConns.clear();
    TTrx *old = FTrx;
    const bool owned = FbOwned;
    FTrx = nullptr;
    FbOwned = false;
    FTransport = tpNone;
    if (FTrafficLog)
        FTrafficLog->deleteLater();
    FTrafficLog = nullptr;
    if (!old || !owned)
        return;
    old->SetIsActive(false);
    // A switch is refused while the transceiver is busy, so this runs in the middle of a batch
    // only when the session itself goes: the transceiver goes once the batch has unwound.
    if (old->GetIsBusy())
        old->deleteLater();
    else
        delete old;
}

void TSession::Attach(TTrx *ATrx, bool AbOwned)
{
    // Answers to saves sent through the old transceiver can no longer arrive.
    EndWaits(QCoreApplication::translate("uSession", "未收到回复"));
    FTrx = ATrx;
    FbOwned = AbOwned;
    FTransport = dynamic_cast<TUartTrx *>(ATrx) ? tpSerial : tpNetwork;
    if (FTrafficPane)
        FTrafficLog = ATrx->CreatLogCtrl(FTrafficPane);
    if (FTransport == tpNetwork && FUdpParams)
        ATrx->SetTrxParam(std::any(*FUdpParams));
    if (FTransport == tpSerial && FSerialParams)
        ATrx->SetTrxParam(std::any(*FSerialParams));
    FTrxConns << connect(ATrx, &TTrx::newDevice, this, &TSession::newDevice)
              << connect(ATrx, &TTrx::deviceUpdated, this, &TSession::deviceUpdated)
              << connect(ATrx, &TTrx::devicesAboutToReset, this, &TSession::OnDevicesAboutToReset)
              << connect(ATrx, &TTrx::devicesReset, this, &TSession::devicesReset)
              << connect(ATrx, &TTrx::queryJudged, this, &TSession::OnQueryJudged)
              << connect(ATrx, &TTrx::saveJudged, this, &TSession::OnSaveJudged)
              << connect(ATrx, &TTrx::canStatus, this, &TSession::canStatus)
              << connect(ATrx, &TTrx::textReceived, this, &TSession::textReceived)
              << connect(ATrx, &QObject::destroyed, this, [this] {
                     // Freed by its maker while still in use here (tests, fakes).
                     for (const auto &c : FTrxConns)
                         disconnect(c);
                     FTrxConns.clear();
                     FTransport = tpNone;
                     Q_EMIT transceiverChanged(nullptr);
                 });
}

TUdpTrx *TSession::UdpTrx() const
{
    return FTransport == tpNetwork ? dynamic_cast<TUdpTrx *>(FTrx.data()) : nullptr;
}

bool TSession::IsBusy() const
{
    return FTrx && FTrx->GetIsBusy();
}

bool TSession::RefusedWhileBusy(const QString &AsWhat)
{
    return FTrx && FTrx->RefusedWhileBusy(AsWhat);
}

bool TSession::SetOpen(bool AbOpen)
{
    return FTrx ? FTrx->SetIsActive(AbOpen) : !AbOpen;
}

bool TSession::IsOpen() const
{
    return FTrx && FTrx->GetIsActive();
}

QString TSession::LastError() const
{
    if (TUdpTrx *udp = UdpTrx())
        return udp->UdpSvr()->LastError();
    if (auto *uart = dynamic_cast<TUartTrx *>(FTrx.data())) {
        if (!uart->Comm())
            return CoreTr("uSession", "no serial port");
        if (!uart->GetIsActive())
            return CoreTr("uSession", "serial port %1 is not open").arg(uart->Comm()->CommName());
        return uart->Comm()->LastError();
    }
    return QString();
}

// ---------------------------------------------------------------- registry

TDevices *TSession::Devices() const
{
    return FTrx ? FTrx->GetDevices() : nullptr;
}

TDevice *TSession::CurrentDev() const
{
    return FTrx ? FTrx->GetCurrentDev() : nullptr;
}

QList<TDevice *> TSession::SelectedDevices() const
{
    QList<TDevice *> list;
    if (TDevices *devs = Devices())
        for (int i = 0; i < devs->Count(); ++i)
            if (devs->GetItem(i)->DbChecked())
                list << devs->GetItem(i);
    return list;
}

TDevice *TSession::FindDevice(const QString &AsMacOrIp) const
{
    if (TDevices *devs = Devices())
        for (int i = 0; i < devs->Count(); ++i) {
            TDevice *d = devs->GetItem(i);
            if (d->DsMac().compare(AsMacOrIp, Qt::CaseInsensitive) == 0 || d->DsIp() == AsMacOrIp)
                return d;
        }
    return nullptr;
}

bool TSession::IsAlive(const TDevice *ADev, const TOrder *AOrder) const
{
    TDevices *devs = Devices();
    for (int i = 0; devs && i < devs->Count(); ++i) {
        TDevice *d = devs->GetItem(i);
        if (d != ADev)
            continue;
        if (!AOrder)
            return true;
        for (int k = 0; k < d->Orders()->Count(); ++k)
            if (d->Orders()->GetItem(k) == AOrder)
                return true;
        return false;
    }
    return false;
}

// ---------------------------------------------------------------- what the transceiver tells

void TSession::EndWaits(const QString &AsWhy, const TDevice *ADev)
{
    FJobs.EndWaits(AsWhy, ADev);
}

void TSession::OnDevicesAboutToReset()
{
    // Every device and its orders are about to go, and with them every awaited answer.
    EndWaits(QCoreApplication::translate("uSession", "未收到回复"));
    Q_EMIT devicesAboutToReset();
}

void TSession::OnQueryJudged(TDevice *ADev, TQueryOrder *AOrder)
{
    if (ADev && AOrder) {
        if (AOrder->OrderStatus() == osFailure)
            Log(slWarn,
                QCoreApplication::translate("uSession", "查询失败-%1-[%2]").arg(ADev->DsMac(), AOrder->sCmdWord()));
        else if (AOrder->OrderStatus() == osSuccess)
            Log(slOk,
                QCoreApplication::translate("uSession", "查询成功-%1-[%2]").arg(ADev->DsMac(), AOrder->sCmdWord()));
    }
    QPointer<TSession> self(this);
    Q_EMIT queryJudged(ADev, AOrder);
    if (!self)
        return;
    FJobs.QueryJudged(ADev, AOrder);
}

void TSession::OnSaveJudged(TDevice *ADev, TSaveOrder *AOrder)
{
    if (!ADev || !AOrder)
        return;
    QPointer<TSession> self(this);
    const bool taken = FJobs.SaveJobJudged(ADev, AOrder);
    if (!self)
        return;
    if (!taken)
        FJobs.ImportJobJudged(ADev, AOrder);
    if (!self)
        return;
    if (AOrder->OrderStatus() == osFailure)
        Log(slWarn, QCoreApplication::translate("uSession", "设置失败-%1-[%2]").arg(ADev->DsMac(), AOrder->sCmdWord()));
    else if (AOrder->OrderStatus() == osSuccess)
        Log(slOk, QCoreApplication::translate("uSession", "设置成功-%1-[%2]").arg(ADev->DsMac(), AOrder->sCmdWord()));
    Q_EMIT saveJudged(ADev, AOrder);
}

// ---------------------------------------------------------------- operations

bool TSession::Search(int AiWaitMs)
{
    if (!FTrx)
        return false;
    QPointer<TSession> self(this);
    const bool ok = FTrx->Search();
    if (ok && AiWaitMs > 0 && self)
        DelayPumping(AiWaitMs);
    return ok;
}

std::unique_ptr<TReadJob> TSession::ReadDevice(TDevice *ADev, const TReadPlan &APlan, int AiWaitMs, QString *AsError)
{
    QString error;
    auto refuse = [&](const QString &AsLine) {
        Log(slWarn, AsLine);
        if (AsError)
            *AsError = error.isEmpty() ? AsLine : error;
        return nullptr;
    };
    if (!FTrx || !ADev)
        return nullptr;
    if (FTrx->GetIsBusy())
        return refuse(QCoreApplication::translate("uSession", "读取参数被拒绝: 正在发送命令或处理回复，请稍后再试"));
    if (!FDm)
        return refuse(QCoreApplication::translate("uSession", "读取参数失败: 参数数据库未打开"));
    // The device's orders are rebuilt now: what awaited their answers ends, and whoever refers
    // to them lets go.
    EndWaits(QCoreApplication::translate("uSession", "未收到回复"), ADev);
    QPointer<TSession> self(this);
    Q_EMIT ordersRebuilding(ADev);
    if (!self || !FTrx)
        return nullptr;
    if (!FDm->DefQueryOrders(ADev->Orders(), &error))
        return refuse(QCoreApplication::translate("uSession", "读取参数失败: %1").arg(error));
    if (APlan && !APlan(ADev, &error))
        return refuse(QCoreApplication::translate("uSession", "读取参数失败: %1").arg(error));
    if (!self || !FTrx)
        return nullptr;
    auto job = std::make_unique<TReadJob>(ADev, AiWaitMs);
    FJobs.Add(job.get());
    TOrders *orders = ADev->Orders();
    for (int i = 0; i < orders->Count(); ++i)
        if (TQueryOrder *q = OrderAs<TQueryOrder>(orders->GetItem(i)); q && q->bExpand())
            job->Follow(q);
    FTrx->SetCurrentDev(ADev);
    QPointer<TTrx> trx(FTrx);
    QPointer<TReadJob> watch(job.get());
    const bool echo = trx->SendStrToDev(ADev, csEchoOn);
    // Answers arrive while the batch handles events.
    const bool batch = trx && trx->SendOrdersToDev(ADev, orders, quint16(std::clamp(MaxSendOrdersCount(), 0, 65535)),
                                                   SendOrdersDelayMs());
    if (watch)
        job->Sent(echo, batch);
    return job;
}

int TSession::ReadCommands(TDevice *ADev, const QStringList &AWords)
{
    if (!FTrx || !ADev || !IsAlive(ADev))
        return 0;
    QPointer<TTrx> trx(FTrx);
    int sent = 0;
    for (const QString &word : AWords) {
        TQueryOrder *order = ADev->Orders()->FindQueryCmd(word);
        if (!order)
            continue;
        trx->SendOrderToDev(ADev, order);
        ++sent;
        if (!trx)
            break;
    }
    return sent;
}

bool TSession::SendEchoOn(TDevice *ADev)
{
    return FTrx && FTrx->SendStrToDev(ADev, csEchoOn);
}

std::unique_ptr<TSaveJob> TSession::Save(const QString &AsCmd, const QString &AsValues, const QList<TDevice *> &ADevs)
{
    if (!FTrx)
        return nullptr;
    auto job = std::make_unique<TSaveJob>(AsCmd, AsValues, FiSaveReplyWaitMs);
    connect(job.get(), &TSaveJob::result, this, [this](const TrSaveResult &AResult) {
        if (AResult.Result == srOk || AResult.Result == srFailed)
            return; // told when the answer was judged
        Log(slWarn, QCoreApplication::translate("uSession", "设置失败-%1-[%2]: %3")
                            .arg(AResult.sMac, AResult.sCmd, AResult.sWhy));
        Q_EMIT saveFailed(AResult.sMac, AResult.sCmd, AResult.sWhy);
    });
    FJobs.Add(job.get());
    QPointer<TSession> self(this);
    job->Run(FTrx, ADevs, [self](TDevice *ADev, TSaveOrder *AOrder) { return self && self->IsAlive(ADev, AOrder); });
    return job;
}

int TSession::PendingSaveCount() const
{
    return FJobs.PendingSaveCount();
}

bool TSession::SendText(const QList<TDevice *> &ADevs, const QString &AsText)
{
    QPointer<TTrx> trx(FTrx);
    bool ok = true;
    for (TDevice *dev : ADevs) {
        if (!trx)
            return false;
        if (!trx->SendStrToDev(dev, AsText))
            ok = false;
    }
    return ok;
}

bool TSession::EnterConfig()
{
    if (FbInEnterConfig || FTransport != tpSerial || !FTrx)
        return false; // pressed again during its own wait
    FbInEnterConfig = true;
    QPointer<TSession> self(this);
    QPointer<TTrx> trx(FTrx);
    bool ok = false;
    {
        // "+++", the pause and "a" are one sequence: the transceiver counts as busy throughout.
        TTrx::TBusyGuard busy(trx);
        ok = trx->SendStrToDev(nullptr, QStringLiteral("+++"));
        if (ok) {
            DelayPumping(ciEnterConfigPauseMs);
            // The transceiver may have gone during the wait.
            ok = trx && trx->SendStrToDev(nullptr, QStringLiteral("a"));
        }
    }
    if (self)
        FbInEnterConfig = false;
    return ok;
}

bool TSession::LeaveConfig()
{
    return FTrx && FTransport == tpSerial && FTrx->SendStrToDev(nullptr, QStringLiteral("AT+ENTM\r"));
}

std::unique_ptr<TImportJob> TSession::Import(const QStringList &ALines, const QList<TDevice *> &ADevs,
                                             const TrImportOptions &AOptions)
{
    if (!FTrx)
        return nullptr;
    auto job = std::make_unique<TImportJob>(ALines, AOptions);
    FJobs.Add(job.get());
    job->Run(FTrx, ADevs, MaxSendBufLen(), SendOrdersDelayMs());
    return job;
}

QString TSession::ExportText(const QList<QPair<QString, QString>> &ACmds)
{
    QString text;
    for (const auto &c : ACmds)
        text += TParamFile::ExportLine(c.first, c.second);
    return text;
}

TrUpgradeTarget TSession::UpgradeTarget(const TDevice *ADev)
{
    TrUpgradeTarget t;
    if (!ADev)
        return t;
    t.sMac = ADev->DsMac();
    t.sDevIp = ADev->BindPeerIP();
    t.sLocalIp = ADev->BindIP();
    t.iBindingIndex = ADev->BindIndex();
    return t;
}

bool TSession::RequestUpgrade(const TDevice *ADev)
{
    if (!ADev)
        return false;
    Q_EMIT upgradeRequested(UpgradeTarget(ADev));
    return true;
}
