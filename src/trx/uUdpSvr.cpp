#include "trx/uUdpSvr.h"
#include "support/uCoreText.h"

#include <QCoreApplication>

#include "parse/uParseCan.h"
#include "support/IpHlpApi2.h"
#include "support/uHostUtils.h"
#include "support/uPublic.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#ifdef Q_OS_WIN
#include <winsock2.h>
#endif

namespace {

// Room for the answers of many modules arriving at once; the kernel may grant less.
constexpr int cSocketReceiveBuffer = 4 * 1024 * 1024;

// Windows reports ICMP port-unreachable as a connection reset on the next receive of a
// UDP socket unless SIO_UDP_CONNRESET is switched off; elsewhere there is nothing to do.
bool SwitchOffConnReset(QUdpSocket *ASocket)
{
#ifdef Q_OS_WIN
    const qintptr fd = ASocket->socketDescriptor();
    if (fd == -1)
        return false;
    DWORD bytes = 0;
    BOOL off = FALSE;
    return WSAIoctl(SOCKET(fd), 0x9800000C, &off, sizeof(off), nullptr, 0, &bytes, nullptr, nullptr) == 0;
#else
    Q_UNUSED(ASocket);
    return true;
#endif
}

QString Whois(const QString &AIp, quint16 APort, const char *AArrow, const QString &APeer, quint16 APeerPort)
{
    return AIp + u':' + QString::number(APort) + u' ' + QLatin1String(AArrow) + u' ' + APeer + u':'
           + QString::number(APeerPort);
}

} // namespace

TUdpSvr::TUdpSvr(QObject *AOwner)
    : QObject(AOwner), FiLastPort(giDefSearchPort), FLocalIps(GetLocalIpList)
{
}

TUdpSvr::~TUdpSvr()
{
    CloseAll();
}

QString TUdpSvr::BytesToText(const QByteArray &ABytes)
{
    return BytesToStr(ABytes);
}

QByteArray TUdpSvr::TextToBytes(const QString &AsText)
{
    return StrToBytes(AsText);
}

bool TUdpSvr::MayBeCanPacket(const QByteArray &AData)
{
    for (const char c : AData)
        if (c != ' ')
            return c == 'A' || c == 'a';
    return false;
}

bool TUdpSvr::MayBeCanPacket(const QString &AsText)
{
    for (const QChar c : AsText)
        if (c != u' ')
            return c == u'A' || c == u'a';
    return false;
}

TRichEditCtrl *TUdpSvr::CreatLogCtrl(TLogPane *ARichEdit)
{
    delete FLogCtrl.data();
    if (!ARichEdit)
        return nullptr;
    FLogCtrl = new TRichEditCtrl(ARichEdit, QString());
    FLogCtrl->SetHeadFilter(DefHeadFilter);
    FLogCtrl->SetMsgFontSize(12);
    return FLogCtrl;
}

TrSocketBinding TUdpSvr::Binding(int AIndex) const
{
    if (AIndex < 0 || AIndex >= BindingCount())
        return TrSocketBinding();
    return FBindings[size_t(AIndex)]->Info;
}

bool TUdpSvr::BindingsCurrent(const QStringList &AList, quint16 AiPort) const
{
    if (int(FBindings.size()) != AList.size())
        return false;
    for (int i = 0; i < AList.size(); ++i) {
        const TrSocketBinding &b = FBindings[size_t(i)]->Info;
        if (b.sIP != AList.at(i) || b.iPort != AiPort)
            return false;
    }
    return true;
}

bool TUdpSvr::F5Bindings(quint16 AiPort)
{
    QStringList ips;
    FLocalIps(ips);
    if (BindingsCurrent(ips, AiPort) && FbActive)
        return true;
    if (ips.isEmpty())
        return true;
    CloseAll();
    FBindings.clear();
    FiLastPort = AiPort;
    if (FLogCtrl) {
        QString list;
        for (const QString &ip : ips)
            list += ip + QStringLiteral("\r\n");
        DoLog(QCoreApplication::translate("uUdpSvr", "本机IP:\r\n%1\r\n").arg(list), ltHint, QString(), haUnknow);
        const int pid = GetUdpPortPid(AiPort);
        if (pid > 0) {
            FsLastError = CoreTr("uUdpSvr", "UDP port %1 is held by process %2 (%3)")
                              .arg(AiPort).arg(pid).arg(GetProcessPath(pid));
            DoLog(QCoreApplication::translate("uUdpSvr", "UDP端口被占用\r\n端口号: %1\r\n进程ID: %2\r\n路径: %3")
                          .arg(AiPort)
                          .arg(pid)
                          .arg(GetProcessPath(pid)),
                  ltWarn, QString(), haUnknow);
            return false;
        }
    }
    for (int i = 0; i < ips.size(); ++i) {
        auto b = std::make_unique<TBinding>();
        b->Info.sIP = ips.at(i);
        b->Info.iPort = AiPort;
        b->Info.iIndex = i;
        FBindings.push_back(std::move(b));
    }
    QString error;
    if (!OpenAll(&error)) {
        FsLastError = error;
        CloseAll();
        FBindings.clear();
        return false;
    }
    return true;
}

bool TUdpSvr::OpenAll(QString *AsError)
{
    for (size_t i = 0; i < FBindings.size(); ++i) {
        TBinding &b = *FBindings[i];
        b.Socket = new QUdpSocket(this);
        // No address sharing: a port that another program holds cannot be bound.
        if (!b.Socket->bind(QHostAddress(b.Info.sIP), b.Info.iPort, QAbstractSocket::DontShareAddress)) {
            *AsError = CoreTr("uUdpSvr", "cannot bind %1:%2: %3%4")
                           .arg(b.Info.sIP).arg(b.Info.iPort).arg(b.Socket->errorString(),
                                b.Info.iPort < 1024 ? QStringLiteral(" (ports below 1024 need root or "
                                                                     "CAP_NET_BIND_SERVICE)")
                                                    : QString());
            return false;
        }
        b.Socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, cSocketReceiveBuffer);
        if (b.Info.iPort == 0)
            b.Info.iPort = b.Socket->localPort();
        const int index = int(i);
        connect(b.Socket, &QUdpSocket::readyRead, this, [this, index] { ReadPending(index); });
    }
    FbActive = true;
    return true;
}

void TUdpSvr::CloseAll()
{
    for (auto &b : FBindings) {
        if (b->Socket) {
            b->Socket->disconnect(this);
            b->Socket->close();
            b->Socket->deleteLater();
            b->Socket = nullptr;
        }
    }
    FbActive = false;
}

bool TUdpSvr::SetActive(bool AbActive)
{
    if (AbActive == FbActive)
        return true;
    if (!AbActive) {
        CloseAll();
        FBindings.clear();
        return true;
    }
    return F5Bindings(FiLastPort) && FbActive;
}

bool TUdpSvr::SearchDev(const QString &AsKey, quint16 AiPort)
{
    const bool bound = F5Bindings(AiPort);
    const bool sent = SendStrTo(gsBroadcastIp, AiPort, AsKey, -1);
    return bound && sent;
}

bool TUdpSvr::SendStrTo(const QString &AIP, quint16 APort, const QString &AsStr, int AiBindingIndex)
{
    const qsizetype bad = FirstNonByteChar(AsStr);
    if (bad >= 0) {
        FsLastError = CoreTr("uUdpSvr", "the text holds a character that no byte can carry (U+%1)")
                          .arg(AsStr.at(bad).unicode(), 4, 16, QLatin1Char('0'));
        DoLog(QCoreApplication::translate("uUdpSvr", "未发送: 文本含有无法按单字节发送的字符 \"%1\"")
                  .arg(AsStr.at(bad)),
              ltWarn, QString(), haUnknow);
        return false;
    }
    return SendBufTo(AIP, APort, TextToBytes(AsStr), AiBindingIndex);
}

bool TUdpSvr::DisableUdpConnReset(QUdpSocket *ASocket)
{
    return SwitchOffConnReset(ASocket);
}

bool TUdpSvr::SendBufTo(const QString &AIP, quint16 APort, const QByteArray &ABuffer, int AiBindingIndex)
{
    if (AiBindingIndex >= 0 && AiBindingIndex < BindingCount())
        return BindingSendBufTo(*FBindings[size_t(AiBindingIndex)], AIP, APort, ABuffer) == srSent;
    bool ok = true;
    for (auto &b : FBindings) {
        switch (BindingSendBufTo(*b, AIP, APort, ABuffer)) {
        case srSent:
            break;
        case srNotSent:
            ok = false; // the other bindings are still tried
            break;
        case srError:
            return false;
        }
    }
    return ok;
}

TUdpSvr::TeSendResult TUdpSvr::BindingSendBufTo(TBinding &ABinding, const QString &AIP, quint16 APort,
                                                const QByteArray &ABuffer)
{
    if (!ABinding.Socket)
        return srError;
    if (!DisableUdpConnReset(ABinding.Socket)) {
        // Nothing sent, nothing logged; the caller learns that nothing went out.
        FsLastError = CoreTr("uUdpSvr", "send from %1:%2 to %3:%4 not made: the connection-reset control failed")
                          .arg(ABinding.Info.sIP).arg(ABinding.Info.iPort).arg(AIP).arg(APort);
        return srNotSent;
    }
    TPeerCache &to = ABinding.Tx;
    if (to.sWhois.isEmpty() || to.iPort != APort || to.sIP != AIP) {
        to.sIP = AIP;
        to.iPort = APort;
        to.Addr = QHostAddress(AIP);
        to.sWhois = Whois(ABinding.Info.sIP, ABinding.Info.iPort, "->", AIP, APort);
    }
    if (ABinding.Socket->writeDatagram(ABuffer, to.Addr, APort) != ABuffer.size()) {
        FsLastError = CoreTr("uUdpSvr", "send from %1:%2 to %3:%4 failed: %5")
                          .arg(ABinding.Info.sIP).arg(ABinding.Info.iPort).arg(AIP).arg(APort)
                          .arg(ABinding.Socket->errorString());
        DoLog(QCoreApplication::translate("uUdpSvr", "发送失败: %1").arg(ABinding.Socket->errorString()), ltWarn, to.sWhois, haUnknow);
        return srError;
    }
    if (FLogCtrl) {
        DoLog(BytesToText(ABuffer), ltTx, to.sWhois, haAsc);
        if (gbDebug)
            DoLog(BytesToHexStr(ABuffer, QStringLiteral(" ")), ltTx, to.sWhois, haHex);
    }
    return srSent;
}

void TUdpSvr::ReadPending(int AIndex)
{
    QElapsedTimer spent;
    spent.start();
    int iRead = 0;
    // A handler may close or rebuild the bindings; re-check the socket on every round.
    while (AIndex < BindingCount() && FBindings[size_t(AIndex)]->Socket
           && FBindings[size_t(AIndex)]->Socket->hasPendingDatagrams()) {
        TBinding &b = *FBindings[size_t(AIndex)];
        // The rest waits in the socket's buffer. Every read below left the socket's notifier
        // on, so the next turn of the loop (after painting, input and timers) brings us back.
        // Reading it from anywhere but readyRead would race with a notification already on
        // its way, which, finding nothing to read, turns the notifier off for good.
        if (iRead >= ciReadBudgetCount || spent.elapsed() >= ciReadBudgetMs)
            return;
        ++iRead;
        // One byte more than the limit tells an oversize datagram (it arrives cut). The
        // buffer is the binding's own: a handler may rebuild the bindings, so what it is
        // given is a copy of the bytes read.
        if (b.RxBuffer.size() != cRecvBufferSize + 1)
            b.RxBuffer.resize(cRecvBufferSize + 1);
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 size = b.Socket->readDatagram(b.RxBuffer.data(), b.RxBuffer.size(), &sender, &senderPort);
        if (size < 0) {
            if (b.Socket->error() != QAbstractSocket::UnknownSocketError)
                DoOnUDPException(QCoreApplication::translate("uUdpSvr", "接收错误: %1").arg(b.Socket->errorString()));
            break; // the next readyRead tries again
        }
        const quint32 addr = sender.toIPv4Address();
        TPeerCache &from = b.Rx;
        if (from.sWhois.isEmpty() || from.iPort != senderPort || from.Addr.toIPv4Address() != addr) {
            from.Addr = sender;
            from.iPort = senderPort;
            from.sIP = QHostAddress(addr).toString();
            from.sWhois = Whois(b.Info.sIP, b.Info.iPort, "<-", from.sIP, senderPort);
        }
        if (size > cRecvBufferSize) {
            DoOnUDPException(QCoreApplication::translate("uUdpSvr", "接收的数据报超过 %1 字节的接收缓冲区, 已丢弃: %2:%3 <- %4:%5")
                                 .arg(cRecvBufferSize).arg(b.Info.sIP).arg(b.Info.iPort).arg(from.sIP)
                                 .arg(senderPort));
            continue;
        }
        b.Info.sPeerIP = from.sIP;
        b.Info.iPeerPort = senderPort;
        const QString whois = from.sWhois; // the handler may rebuild the bindings
        DoUDPRead(QByteArray(b.RxBuffer.constData(), size), b.Info, whois);
    }
}

void TUdpSvr::DoUDPRead(const QByteArray &AData, const TrSocketBinding &ABinding, const QString &AsWhois)
{
    if (FLogCtrl) {
        const bool debug = gbDebug;
        const bool can = !debug && MayBeCanPacket(AData) && TCanStatusParse::IsCanPacket(BytesToText(AData));
        const TeLineType kind = AData.startsWith("ERR") ? ltRxErr : ltRxOk;
        // Whatever a sender puts in one datagram, its log entry stays small.
        const qsizetype shownSize = LoggedSize(AData);
        const bool cut = shownSize < AData.size();
        const QByteArray shown = cut ? AData.left(shownSize) : AData;
        const QString more = cut ? QCoreApplication::translate("uUdpSvr", " …(共 %1 字节, 只记录前 %2 字节)")
                                           .arg(AData.size()).arg(shownSize)
                                 : QString();
        if (!can)
            DoLog(BytesToText(shown) + more, kind, AsWhois, haAsc);
        if (debug)
            DoLog(BytesToHexStr(shown, QStringLiteral(" ")) + more, kind, AsWhois, haHex);
    }
    if (FOnUDPRead) {
        // copy: the handler may rebuild the bindings
        const TrSocketBinding binding = ABinding;
        FOnUDPRead(AData, binding);
    }
}

qsizetype TUdpSvr::LoggedSize(const QByteArray &AData)
{
    const qsizetype n = qMin<qsizetype>(AData.size(), ciMaxLoggedBytes);
    int breaks = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = AData[i];
        // CR LF is one break; a lone CR or LF is one too.
        if (c == '\n' || (c == '\r' && (i + 1 >= AData.size() || AData[i + 1] != '\n'))) {
            if (++breaks > ciMaxLoggedLines)
                return i;
        }
    }
    return n;
}

void TUdpSvr::DoOnUDPException(const QString &AsError)
{
    DoLog(AsError, ltWarn, objectName(), haUnknow);
}

void TUdpSvr::DoLog(const QString &AsMsg, TeLineType ALineType, const QString &AsWhois, THexAscType AHat)
{
    if (!FLogCtrl)
        return;
    const bool traffic = ALineType == ltTx || ALineType == ltRxOk || ALineType == ltRxErr || ALineType == ltRxOther;
    FLogCtrl->AddLine(AsMsg, ALineType, AsWhois, traffic ? AHat : haUnknow);
}
