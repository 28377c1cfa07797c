#include "uUdpBindings.h"

#include <QHostAddress>
#include <QNetworkInterface>

TUdpBindings::TUdpBindings(quint16 AiDefaultPort, bool AbListen, bool AbBroadcastRx)
    : FiDefaultPort(AiDefaultPort), FbListen(AbListen), FbBroadcastRx(AbBroadcastRx)
{
}

TUdpBindings::~TUdpBindings() { SetActive(false); }

void TUdpBindings::AddBinding(const QString &AsIp, quint16 AiPort)
{
    auto b = std::make_unique<TrBind>();
    b->sIp = AsIp;
    TrUdpAddr::FromIpText(AsIp, b->uiIp);
    b->iPort = AiPort;
    FBindings.push_back(std::move(b));
}

void TUdpBindings::ClearBindings()
{
    if (!FbActive)
        FBindings.clear();
}

TrSocketBinding TUdpBindings::Binding(int AiIndex) const
{
    TrSocketBinding b;
    if (AiIndex < 0 || AiIndex >= BindingCount())
        return b;
    b.sIP = FBindings[AiIndex]->sIp;
    b.iPort = FBindings[AiIndex]->iPort;
    b.iIndex = AiIndex;
    return b;
}

bool TUdpBindings::SetActive(bool AbActive, QString *AsErr)
{
    if (AbActive == FbActive)
        return true;
    if (AbActive) {
        QString err;
        bool ok = true;
        const bool reuse = FbBroadcastRx;
        for (auto &b : FBindings) {
            if (!b->Sock.Open(b->uiIp, b->iPort, reuse, &err)) {
                err = QStringLiteral("%1:%2: %3").arg(b->sIp).arg(b->iPort).arg(err);
                ok = false;
                break;
            }
            b->Sock.EnableBroadcast();
        }
#ifndef _WIN32
        // Windows hands broadcasts to address-bound sockets; Linux does not.
        if (ok && FbBroadcastRx && !FBindings.empty()) {
            if (!FWildcard.Open(0, FBindings.front()->iPort, true, &err) || !FWildcard.EnablePktInfo()) {
                err = QStringLiteral("0.0.0.0:%1: %2").arg(FBindings.front()->iPort).arg(err);
                ok = false;
            }
        }
#endif
        if (!ok) {
            for (auto &b : FBindings)
                b->Sock.Close();
            FWildcard.Close();
            if (AsErr)
                *AsErr = err;
            return false;
        }
        FbStopping = false;
        FbActive = true;
        if (FbListen) {
            for (int i = 0; i < BindingCount(); ++i)
                FBindings[i]->Thread = std::thread(&TUdpBindings::Listen, this, &FBindings[i]->Sock, i);
            if (FWildcard.IsOpen())
                FWildcardThread = std::thread(&TUdpBindings::Listen, this, &FWildcard, -1);
        }
        return true;
    }
    FbStopping = true;
    for (auto &b : FBindings)
        b->Sock.Shutdown();
    FWildcard.Shutdown();
    for (auto &b : FBindings)
        if (b->Thread.joinable())
            b->Thread.join();
    if (FWildcardThread.joinable())
        FWildcardThread.join();
    for (auto &b : FBindings)
        b->Sock.Close();
    FWildcard.Close();
    FbActive = false;
    return true;
}

bool TUdpBindings::SendTo(int AiIndex, const TrUdpAddr &ATo, const QByteArray &AData)
{
    if (AiIndex < 0 || AiIndex >= BindingCount() || !FBindings[AiIndex]->Sock.IsOpen())
        return false;
    return FBindings[AiIndex]->Sock.SendTo(ATo, AData.constData(), AData.size());
}

bool TUdpBindings::DisableUdpConnReset(int AiIndex)
{
    if (AiIndex < 0 || AiIndex >= BindingCount())
        return false;
    return FBindings[AiIndex]->Sock.DisableUdpConnReset();
}

int TUdpBindings::IndexOfArrival(quint32 AuiArrivalIp, int AiIfIndex) const
{
    for (int i = 0; i < BindingCount(); ++i)
        if (FBindings[i]->uiIp == AuiArrivalIp)
            return i;
    if (AiIfIndex > 0) {
        const QNetworkInterface nif = QNetworkInterface::interfaceFromIndex(AiIfIndex);
        for (const QNetworkAddressEntry &e : nif.addressEntries()) {
            if (e.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            for (int i = 0; i < BindingCount(); ++i)
                if (FBindings[i]->uiIp == e.ip().toIPv4Address())
                    return i;
        }
    }
    return -1;
}

void TUdpBindings::Listen(TUdpSock *ASock, int AiIndex)
{
    QByteArray buf;
    TrUdpAddr from;
    while (!FbStopping) {
        quint32 arrival = 0;
        int ifIndex = 0;
        const TeRecvResult r = ASock->RecvFrom(buf, from, &arrival, &ifIndex);
        if (FbStopping)
            break;
        if (r != TeRecvResult::rrData) {
            if (r != TeRecvResult::rrTimeout)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));   // never spin
            continue;
        }
        const int index = AiIndex >= 0 ? AiIndex : IndexOfArrival(arrival, ifIndex);
        if (index < 0)
            continue;   // an interface we hold no binding for
        TrSocketBinding b = Binding(index);
        b.sPeerIP = from.ToIpText();
        b.iPeerPort = from.usPort;
        if (OnUdpRead)
            OnUdpRead(buf, b);
    }
}
