// The registry of known modules: what each module's search answer told, where the answer
// came from (so that commands go back the same way), the operator's selection, and the
// module's own order collection.
#pragma once

#include "model/uBinding.h"
#include "model/uOrder.h"

#include <QString>

#include <memory>
#include <vector>

class TDevices;

class TDevice
{
public:
    explicit TDevice(TDevices *ACollection);
    TDevice(const TDevice &) = delete;
    TDevice &operator=(const TDevice &) = delete;

    TDevices *Collection() const { return FCollection; }

    bool DbChecked() const { return FDbChecked; }
    void SetDbChecked(bool AValue) { FDbChecked = AValue; }
    TOrders *Orders() { return &FOrders; }
    const TOrders *Orders() const { return &FOrders; }

    const QString &DsIp() const { return FDsIp; }
    const QString &DsName() const { return FDsName; }
    const QString &DsMac() const { return FDsMac; }
    const QString &DsVer() const { return FDsVer; }
    void SetDsIp(const QString &AValue) { FDsIp = AValue; }
    void SetDsName(const QString &AValue) { FDsName = AValue; }
    void SetDsMac(const QString &AValue) { FDsMac = AValue; }
    void SetDsVer(const QString &AValue) { FDsVer = AValue; }

    const QString &BindIP() const { return FBindIP; }
    const QString &BindPeerIP() const { return FBindPeerIP; }
    quint16 BindPort() const { return FBindPort; }
    quint16 BindPeerPort() const { return FBindPeerPort; }
    qint32 BindIndex() const { return FBindIndex; }
    // Copies the binding's addresses, ports and index; the binding itself is not kept.
    void SetDBinding(const TrSocketBinding &AValue);

    bool PingReply() const { return FPingReply; }
    void SetPingReply(bool AValue) { FPingReply = AValue; }

    // Name and caption of the device's category row in the parameter grid.
    static QString GetDevRowName(const QString &AsMac);
    static QString GetDevRowCaption(const QString &AsMac);

private:
    TDevices *FCollection;
    bool FDbChecked = false;
    TOrders FOrders;
    QString FDsIp;
    QString FDsName;
    QString FDsMac;
    QString FDsVer;
    QString FBindIP;
    QString FBindPeerIP;
    quint16 FBindPort = 0;
    quint16 FBindPeerPort = 0;
    qint32 FBindIndex = -1;
    bool FPingReply = true;
};

class TDevices
{
public:
    TDevices() = default;
    TDevices(const TDevices &) = delete;
    TDevices &operator=(const TDevices &) = delete;

    int Count() const { return int(FItems.size()); }
    // nullptr when AIndex is out of range.
    TDevice *GetItem(int AIndex) const;
    // Removes every device (the start of each search).
    void Clear()
    {
        FItems.clear();
        ++FiGeneration;
    }
    // Changes on every Clear(): devices are only ever appended in between, so a position
    // remembered in the same generation still holds the same device.
    quint64 Generation() const { return FiGeneration; }

    // Appends a device without addresses (the one module behind a serial port).
    TDevice *Add();
    // Appends a device when AsIp passes IsIp and AsMac passes IsMac; nullptr otherwise.
    // Devices with the same MAC or address are not merged.
    TDevice *AddEx(const QString &AsIp, const QString &AsName, const QString &AsMac,
                   const QString &AsVer, const TrSocketBinding &ABinding);

    int SelectedCount() const;
    // The AIndex-th device with DbChecked (from 0, registry order), nullptr when none.
    TDevice *GetSelectedItem(int AIndex) const;
    // First device whose peer address and peer port equal the binding's.
    TDevice *GetDevByPeer(const TrSocketBinding &ABinding) const;
    // First device whose MAC text equals AsMac (case-sensitive).
    TDevice *GetDevByMac(const QString &AsMac) const;

    // Name and caption of the grid row that describes the selection.
    static QString GetDevsRowName(const TDevices *ADevs);
    static QString GetDevsRowCaption(const TDevices *ADevs);

private:
    std::vector<std::unique_ptr<TDevice>> FItems;
    quint64 FiGeneration = 0;
};
