#include "trx/uUdpTrx.h"

#include <QCoreApplication>

#include "parse/uParseImpl.h"
#include "support/uPublic.h"

#include <QPointer>

TUdpTrx::TUdpTrx(QObject *AOwner)
    : TTrx(AOwner), FUdpSvr(new TUdpSvr(this)), FiSearchPort(giDefSearchPort)
{
    FUdpSvr->SetOnUDPRead([this](const QByteArray &AData, const TrSocketBinding &ABinding) {
        HandleUdpRead(AData, ABinding);
    });
    SetSearchWord(gsDefSearchWord);
}

TUdpTrx::~TUdpTrx() = default;

void TUdpTrx::SetSearchWord(const QString &AValue)
{
    FsSearchWord = AValue;
    FIParseSearch = std::make_shared<TMultiOrderParse>(AValue);
}

TDevice *TUdpTrx::GetCurrentDev()
{
    return FCurrentDev;
}

QString TUdpTrx::GetDevsRowCaption()
{
    return TDevices::GetDevsRowCaption(&FDevices);
}

void TUdpTrx::SetTrxParam(const std::any &ApParam)
{
    const auto *param = std::any_cast<TrUdpTrxParam>(&ApParam);
    if (!param)
        return;
    SetSearchWord(param->_sSearchWord);
    SetSearchPort(param->_iSearchPort);
    SetMaxDevices(param->_iMaxDevices);
}

bool TUdpTrx::GetIsActive()
{
    return FUdpSvr->Active();
}

bool TUdpTrx::SetIsActive(bool AbActive)
{
    if (AbActive && !FUdpSvr->Active())
        FUdpSvr->F5Bindings(FiSearchPort); // opens on the transceiver's port
    else
        FUdpSvr->SetActive(AbActive);
    return FUdpSvr->Active() == AbActive;
}

bool TUdpTrx::Search()
{
    // Emptying the registry frees every device and its orders: never while a batch or
    // a reply's handlers are using them.
    if (RefusedWhileBusy(QCoreApplication::translate("uUdpTrx", "搜索设备")))
        return false;
    FCurrentDev = nullptr;
    ClearDevices();
    return FUdpSvr->SearchDev(TSearchOrder::EncodeToSend(FsSearchWord), FiSearchPort);
}

TRichEditCtrl *TUdpTrx::CreatLogCtrl(TLogPane *ARichEdit)
{
    return FUdpSvr->CreatLogCtrl(ARichEdit);
}

void TUdpTrx::RegisterOnCanStatus(TRcvCanStatusEvent ARcvCanStatus)
{
    OnRcvCanStatus = std::move(ARcvCanStatus);
}

bool TUdpTrx::DoSendStrToDev(TDevice *ADev, const QString &AsStr)
{
    return FUdpSvr->SendStrTo(ADev->BindPeerIP(), ADev->BindPeerPort(), AsStr, ADev->BindIndex());
}

void TUdpTrx::DoLogWarn(const QString &AsMsg)
{
    if (TRichEditCtrl *log = FUdpSvr->LogCtrl())
        log->AddWarn(AsMsg);
}

TDevice *TUdpTrx::DevByPath(const TrSocketBinding &ABinding) const
{
    // A module reachable through two local interfaces answers the search on both, from the
    // same address and port: each answer is a device of its own, told apart by the binding.
    // The first device of a path is the one meant.
    if (FiPathGeneration != FDevices.Generation() || FiPathIndexed > FDevices.Count()) {
        FPathIndex.clear();
        FiPathIndexed = 0;
        FiPathGeneration = FDevices.Generation();
    }
    for (; FiPathIndexed < FDevices.Count(); ++FiPathIndexed) {
        const TDevice *d = FDevices.GetItem(FiPathIndexed);
        const TPathKey key{d->BindPeerIP(), d->BindPeerPort(), d->BindIndex()};
        if (!FPathIndex.contains(key))
            FPathIndex.insert(key, FiPathIndexed);
    }
    const auto it = FPathIndex.constFind(TPathKey{ABinding.sPeerIP, ABinding.iPeerPort, ABinding.iIndex});
    return it == FPathIndex.cend() ? nullptr : FDevices.GetItem(*it);
}

void TUdpTrx::HandleUdpRead(const QByteArray &AData, const TrSocketBinding &ABinding)
{
    const QString text = TUdpSvr::BytesToText(AData);
    TDevice *dev = DevByPath(ABinding);
    if (!dev) {
        PerformParseSearch(text, ABinding);
        return;
    }
    QPointer<TTrx> self(this);
    if (OnRcvText) {
        TBusyGuard busy(this);
        OnRcvText(dev, text);
    }
    if (!self)
        return;
    RaiseRcvText(dev, text);
    if (!self)
        return;
    // CAN status reports reach the reply matching only when nobody takes them.
    const bool canTaken = HasCanStatusTaker();
    const TrCanStatus status =
        canTaken && TUdpSvr::MayBeCanPacket(text) ? FCanParse.GetCanStatus(text) : TrCanStatus();
    if (canTaken && status.bValid) {
        RaiseCanStatus(dev, status.CanCmd, status.CanValue);
        return;
    }
    PerformParseOrder(dev, text);
}
