// The transceiver for modules on the network: searches by broadcasting the search word,
// sends to a module back to the address and port its search answer came from through the
// same local binding, and sorts every received datagram into search answers, CAN status
// reports and AT reply text.
#pragma once

#include "parse/uParseCan.h"
#include "trx/uTRX.h"
#include "trx/uUdpSvr.h"

#include <QHash>
#include <QString>

// Settings record of the network transport (SetTrxParam).
struct TrUdpTrxParam
{
    QString _sSearchWord;
    quint16 _iSearchPort = 0;
    qint32 _iMaxDevices = TTrx::ciDefMaxDevices; // most devices listed (SetMaxDevices)
};

class TUdpTrx : public TTrx
{
    Q_OBJECT
public:
    explicit TUdpTrx(QObject *AOwner = nullptr);
    ~TUdpTrx() override;

    TUdpSvr *UdpSvr() const { return FUdpSvr; }
    const QString &sSearchWord() const { return FsSearchWord; }
    void SetSearchWord(const QString &AValue);
    quint16 iSearchPort() const { return FiSearchPort; }
    void SetSearchPort(quint16 AValue) { FiSearchPort = AValue; }

    // ISend
    TDevice *GetCurrentDev() override;
    void SetCurrentDev(TDevice *ADev) override { FCurrentDev = ADev; }
    TDevices *GetDevices() override { return &FDevices; }
    QString GetDevsRowCaption() override;
    void SetTrxParam(const std::any &ApParam) override;
    bool GetIsActive() override;
    bool SetIsActive(bool AbActive) override;
    bool Search() override;
    TRichEditCtrl *CreatLogCtrl(TLogPane *ARichEdit) override;
    void RegisterOnCanStatus(TRcvCanStatusEvent ARcvCanStatus) override;

    // Every text received from a known device, before it is sorted (a monitor tap for
    // free-text sends); one handler, replaced by the next registration. The signal
    // textReceived carries the same texts to any number of listeners.
    using TRcvTextEvent = std::function<void(TDevice *ADev, const QString &AsText)>;
    void RegisterOnRcvText(TRcvTextEvent ARcvText) { OnRcvText = std::move(ARcvText); }

    // The server's read event.
    void HandleUdpRead(const QByteArray &AData, const TrSocketBinding &ABinding);

protected:
    bool DoSendStrToDev(TDevice *ADev, const QString &AsStr) override;
    void DoLogWarn(const QString &AsMsg) override;
    // The device that answered from this peer address and port on this binding.
    TDevice *DevByPath(const TrSocketBinding &ABinding) const;

private:
    // Where each answering path's device sits in the registry, so that telling which
    // device a datagram came from does not walk every device (a search may list hundreds).
    struct TPathKey
    {
        QString sPeerIP;
        quint16 iPeerPort = 0;
        int iIndex = 0;
        bool operator==(const TPathKey &AOther) const
        {
            return iPeerPort == AOther.iPeerPort && iIndex == AOther.iIndex && sPeerIP == AOther.sPeerIP;
        }
        friend size_t qHash(const TPathKey &AKey, size_t ASeed = 0)
        {
            return qHashMulti(ASeed, AKey.sPeerIP, AKey.iPeerPort, AKey.iIndex);
        }
    };
    mutable QHash<TPathKey, int> FPathIndex;
    mutable int FiPathIndexed = 0;           // registry positions below this are in FPathIndex
    mutable quint64 FiPathGeneration = 0;    // the registry generation FPathIndex belongs to
    TUdpSvr *FUdpSvr;
    TDevice *FCurrentDev = nullptr;
    QString FsSearchWord;
    quint16 FiSearchPort;
    TCanStatusParse FCanParse;
    TRcvTextEvent OnRcvText;
};
