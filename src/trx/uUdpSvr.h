// The UDP endpoint of the network transport: one socket binding per local IPv4 address,
// all on the same port, so that a broadcast leaves through every interface and every
// answer comes back on the binding of the interface it was reached through. Sends go
// through one chosen binding or through all; every datagram is written to the traffic log.
//
// Sockets live on the user-interface thread's event loop: received datagrams and receive
// errors are handled there, one at a time, in arrival order. A binding reads a bounded share per
// turn of the loop (ciReadBudgetCount datagrams or ciReadBudgetMs, whichever comes first) and
// leaves the rest in its socket's buffer for the next turn, so that a sender that keeps the
// socket full cannot keep the window from painting or taking a click.
#pragma once

#include "model/uBinding.h"
#include "support/uRichEditCtrl.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QUdpSocket;

class TUdpSvr : public QObject
{
    Q_OBJECT
public:
    // Largest datagram delivered; longer ones are a receive error and are dropped.
    static constexpr int cRecvBufferSize = 8192;
    // Reading budget of one binding per turn of the event loop.
    static constexpr int ciReadBudgetCount = 256;
    static constexpr int ciReadBudgetMs = 8;
    // A received datagram is logged up to this many bytes and line breaks (text and hex form
    // alike), followed by its size when it was longer.
    static constexpr int ciMaxLoggedBytes = 2048;
    static constexpr int ciMaxLoggedLines = 64;
    // How many of the datagram's first bytes its log entry shows.
    static qsizetype LoggedSize(const QByteArray &AData);

    using TUdpReadEvent = std::function<void(const QByteArray &AData, const TrSocketBinding &ABinding)>;
    using TLocalIpSource = std::function<int(QStringList &AList)>;

    explicit TUdpSvr(QObject *AOwner = nullptr);
    ~TUdpSvr() override;

    TRichEditCtrl *LogCtrl() const { return FLogCtrl; }
    // Replaces the traffic log writer by a new one on the pane and returns it.
    TRichEditCtrl *CreatLogCtrl(TLogPane *ARichEdit);

    // Makes the bindings match the local IPv4 addresses on AiPort and opens the server.
    // False when the port is held by another program or a binding failed.
    bool F5Bindings(quint16 AiPort);
    // F5Bindings, whatever its result, then one broadcast of AsKey through every binding;
    // true when both succeeded.
    bool SearchDev(const QString &AsKey, quint16 AiPort);
    // One datagram: through binding AiBindingIndex when it is a valid position, else
    // through every binding in list order. False (reason in LastError, logged as a
    // warning) when a send failed; the remaining bindings are then not tried. False also
    // when a binding's connection-reset control failed: nothing went out through that one
    // (nor was logged), the others are still tried. A text with a character that no byte
    // can carry is refused the same way, before anything is sent.
    bool SendStrTo(const QString &AIP, quint16 APort, const QString &AsStr, int AiBindingIndex);
    bool SendBufTo(const QString &AIP, quint16 APort, const QByteArray &ABuffer, int AiBindingIndex);

    bool Active() const { return FbActive; }
    // Opens (on the last port, 48899 at first) or closes every binding.
    bool SetActive(bool AbActive);
    int BindingCount() const { return int(FBindings.size()); }
    TrSocketBinding Binding(int AIndex) const;
    QString LastError() const { return FsLastError; }

    // The read event: a received datagram with the binding it arrived on.
    void SetOnUDPRead(TUdpReadEvent AEvent) { FOnUDPRead = std::move(AEvent); }
    // Where the local addresses come from (GetLocalIpList unless replaced).
    void SetLocalIpSource(TLocalIpSource ASource) { FLocalIps = std::move(ASource); }

    // One byte per character, byte-transparent both ways (BytesToStr / StrToBytes): what a
    // module sent comes back to it unchanged.
    static QString BytesToText(const QByteArray &ABytes);
    static QByteArray TextToBytes(const QString &AsText);
    // False when the text cannot be a CAN status packet (its first non-space character is
    // not the A of the start mark AA); a cheap test before the full decoding.
    static bool MayBeCanPacket(const QString &AsText);
    static bool MayBeCanPacket(const QByteArray &AData);

protected:
    // AsWhois labels the datagram in the log (local address <- peer).
    virtual void DoUDPRead(const QByteArray &AData, const TrSocketBinding &ABinding, const QString &AsWhois);
    virtual void DoOnUDPException(const QString &AsError);
    // Stops ICMP port-unreachable messages from being reported as connection resets on the
    // socket (Windows); true where the socket layer never reports them.
    virtual bool DisableUdpConnReset(QUdpSocket *ASocket);

private:
    // The address and log label of the last peer a binding talked to: a read sends to and
    // hears from the same module over and over, so neither is rebuilt per datagram.
    struct TPeerCache
    {
        QString sIP;
        quint16 iPort = 0;
        QHostAddress Addr;
        QString sWhois;
    };
    struct TBinding
    {
        QUdpSocket *Socket = nullptr;
        TrSocketBinding Info;
        TPeerCache Tx;
        TPeerCache Rx;
        QByteArray RxBuffer;
    };
    bool BindingsCurrent(const QStringList &AList, quint16 AiPort) const;
    void CloseAll();
    bool OpenAll(QString *AsError);
    void ReadPending(int AIndex);
    enum TeSendResult { srSent, srNotSent, srError };
    // srNotSent: the connection-reset control failed, nothing went out.
    TeSendResult BindingSendBufTo(TBinding &ABinding, const QString &AIP, quint16 APort, const QByteArray &ABuffer);
    void DoLog(const QString &AsMsg, TeLineType ALineType, const QString &AsWhois, THexAscType AHat);

    QPointer<TRichEditCtrl> FLogCtrl;
    std::vector<std::unique_ptr<TBinding>> FBindings;
    bool FbActive = false;
    quint16 FiLastPort;
    QString FsLastError;
    TUdpReadEvent FOnUDPRead;
    TLocalIpSource FLocalIps;
};
