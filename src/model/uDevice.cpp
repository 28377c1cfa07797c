#include "model/uDevice.h"

#include <QCoreApplication>

#include "support/uPublic.h"

TDevice::TDevice(TDevices *ACollection) : FCollection(ACollection), FOrders(TOrder::Class()) {}

void TDevice::SetDBinding(const TrSocketBinding &AValue)
{
    FBindIP = AValue.sIP;
    FBindPeerIP = AValue.sPeerIP;
    FBindPort = AValue.iPort;
    FBindPeerPort = AValue.iPeerPort;
    FBindIndex = AValue.iIndex;
    KeyChanged();
}

void TDevice::KeyChanged()
{
    if (FbFiled && FCollection)
        FCollection->ForgetSameIndex();
}

QString TDevice::GetDevRowName(const QString &AsMac)
{
    return QStringLiteral("cxGrid_Dev_") + AsMac;
}

QString TDevice::GetDevRowCaption(const QString &AsMac)
{
    return QCoreApplication::translate("uDevice", "从设备[ %1 ]读取到的参数 : ").arg(AsMac);
}

TDevice *TDevices::GetItem(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    return FItems[size_t(AIndex)].get();
}

TDevice *TDevices::Add()
{
    FItems.push_back(std::make_unique<TDevice>(this));
    return FItems.back().get();
}

TDevice *TDevices::AddEx(const QString &AsIp, const QString &AsName, const QString &AsMac,
                         const QString &AsVer, const TrSocketBinding &ABinding)
{
    if (!IsIp(AsIp) || !IsMac(AsMac))
        return nullptr;
    FItems.push_back(std::make_unique<TDevice>(this));
    TDevice *ADevice = FItems.back().get();
    ADevice->SetDsIp(AsIp);
    ADevice->SetDsName(AsName);
    ADevice->SetDsMac(AsMac);
    ADevice->SetDsVer(AsVer);
    ADevice->SetDBinding(ABinding);
    return ADevice;
}

void TDevices::DropLast()
{
    if (FItems.empty())
        return;
    const int last = Count() - 1;
    if (FiSameIndexed > last) {
        const auto it = FSameIndex.constFind(SameKeyOf(FItems.back().get()));
        if (it != FSameIndex.cend() && *it == last)
            FSameIndex.erase(it);
        FiSameIndexed = last;
    }
    FItems.pop_back();
}

TDevices::TSameKey TDevices::SameKeyOf(const TDevice *ADev)
{
    return TSameKey{ADev->DsMac(), ADev->DsIp(), ADev->BindIndex()};
}

void TDevices::ForgetSameIndex() const
{
    // Filed again from the first device on at the next lookup.
    FSameIndex.clear();
    FiSameIndexed = 0;
}

TDevice *TDevices::FindSame(const TDevice *ADev) const
{
    if (!ADev)
        return nullptr;
    for (; FiSameIndexed < Count(); ++FiSameIndexed) {
        TDevice *dev = FItems[size_t(FiSameIndexed)].get();
        dev->FbFiled = true;
        const TSameKey key = SameKeyOf(dev);
        if (!FSameIndex.contains(key))
            FSameIndex.insert(key, FiSameIndexed);
    }
    const auto it = FSameIndex.constFind(SameKeyOf(ADev));
    if (it == FSameIndex.cend())
        return nullptr;
    TDevice *first = FItems[size_t(*it)].get();
    return first == ADev ? nullptr : first; // ADev itself is the first with its key
}

int TDevices::SelectedCount() const
{
    int iCount = 0;
    for (const auto &ADevice : FItems)
        if (ADevice->DbChecked())
            ++iCount;
    return iCount;
}

TDevice *TDevices::GetSelectedItem(int AIndex) const
{
    if (AIndex < 0)
        return nullptr;
    for (const auto &ADevice : FItems)
        if (ADevice->DbChecked() && AIndex-- == 0)
            return ADevice.get();
    return nullptr;
}

TDevice *TDevices::GetDevByPeer(const TrSocketBinding &ABinding) const
{
    for (const auto &ADevice : FItems)
        if (ADevice->BindPeerIP() == ABinding.sPeerIP
            && ADevice->BindPeerPort() == ABinding.iPeerPort)
            return ADevice.get();
    return nullptr;
}

TDevice *TDevices::GetDevByMac(const QString &AsMac) const
{
    for (const auto &ADevice : FItems)
        if (ADevice->DsMac() == AsMac)
            return ADevice.get();
    return nullptr;
}

QString TDevices::GetDevsRowName(const TDevices *)
{
    return QStringLiteral("cxGrid_Devs_SelectedCount");
}

QString TDevices::GetDevsRowCaption(const TDevices *ADevs)
{
    const int n = ADevs ? ADevs->SelectedCount() : 0;
    QString sCaption;
    if (n == 0)
        sCaption = QCoreApplication::translate("uDevice", "没有选中设备");
    else if (n == 1)
        sCaption = QCoreApplication::translate("uDevice", "选中 [ %1 ] 共 1 个设备")
                           .arg(ADevs->GetSelectedItem(0)->DsMac());
    else
        sCaption = QCoreApplication::translate("uDevice", "选中 [ %1 .. %2 ] 共 %3 个设备")
                           .arg(ADevs->GetSelectedItem(0)->DsMac(), ADevs->GetSelectedItem(n - 1)->DsMac(),
                                QString::number(n));
    return sCaption + QCoreApplication::translate("uDevice", ",操作会对所有选中的设备生效。修改参数后需重启。");
}
