// The registry of known modules: what each module's search answer told, where the answer
// came from (so that commands go back the same way), the operator's selection, and the
// module's own order collection.
#pragma once

#include "model/uBinding.h"
#include "model/uOrder.h"

#include <QHash>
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
    void SetDsIp(const QString &AValue)
    {
        FDsIp = AValue;
        KeyChanged();
    }
    void SetDsName(const QString &AValue) { FDsName = AValue; }
    void SetDsMac(const QString &AValue)
    {
        FDsMac = AValue;
        KeyChanged();
    }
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
    friend class TDevices;
    // The IP, MAC or binding changed: the registry's lookup of repeated answers must not trust
    // where it filed this device.
    void KeyChanged();

    TDevices *FCollection;
    bool FbFiled = false; // in the registry's lookup of repeated answers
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
        FSameIndex.clear();
        FiSameIndexed = 0;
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

    // Takes back the device appended last, before anybody has been told of it (an answer
    // that only repeats a listed one, or one beyond the registry's limit).
    void DropLast();
    // The first device with ADev's IP and MAC texts that answered on the same binding (index),
    // when it is another than ADev, else nullptr: the same module, heard twice on one interface.
    TDevice *FindSame(const TDevice *ADev) const;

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
    // Where the first device of each (MAC, IP, binding index) sits, so that telling a repeated
    // answer does not walk thousands of devices; built up lazily as devices are appended.
    struct TSameKey
    {
        QString sMac;
        QString sIp;
        qint32 iIndex = -1;
        bool operator==(const TSameKey &AOther) const
        {
            return iIndex == AOther.iIndex && sMac == AOther.sMac && sIp == AOther.sIp;
        }
        friend size_t qHash(const TSameKey &AKey, size_t ASeed = 0)
        {
            return qHashMulti(ASeed, AKey.sMac, AKey.sIp, AKey.iIndex);
        }
    };
    static TSameKey SameKeyOf(const TDevice *ADev);
    friend class TDevice;
    void ForgetSameIndex() const;

    std::vector<std::unique_ptr<TDevice>> FItems;
    quint64 FiGeneration = 0;
    mutable QHash<TSameKey, int> FSameIndex;
    mutable int FiSameIndexed = 0; // positions below this are in FSameIndex
};
