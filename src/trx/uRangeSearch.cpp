#include "trx/uRangeSearch.h"

#include "support/uIpv4.h"
#include "support/uPublic.h"
#include "support/uRouteSource.h"
#include "trx/uUdpSvr.h"

#include <QCoreApplication>

TRangeSearch::TRangeSearch(TUdpSvr *AServer, QObject *AParent) : QObject(AParent), FServer(AServer)
{
    FTick.setInterval(ciTickMs);
    FTick.setTimerType(Qt::PreciseTimer);
    connect(&FTick, &QTimer::timeout, this, &TRangeSearch::Turn);
    FAnswerWait.setSingleShot(true);
    connect(&FAnswerWait, &QTimer::timeout, this, [this] { Finish(false); });
}

TRangeSearch::~TRangeSearch() = default;

void TRangeSearch::SetRate(int AiPerSecond)
{
    FiRate = qBound(ciMinRate, AiPerSecond, ciMaxRate);
}

bool TRangeSearch::Fail(const QString &AsWhy)
{
    FsLastError = AsWhy;
    return false;
}

bool TRangeSearch::Start(const std::vector<TrIpRange> &ARanges, const QStringList &ABroadcasts,
                         const QString &AsSearchWord, quint16 AiPort)
{
    if (FbRunning)
        return Fail(QCoreApplication::translate("uRangeSearch", "范围搜索正在进行"));
    if (!FServer)
        return Fail(QCoreApplication::translate("uRangeSearch", "没有UDP服务"));
    std::vector<quint32> broadcasts;
    for (const QString &text : ABroadcasts) {
        quint32 ip = 0;
        if (!ParseIpv4(text.trimmed(), ip))
            return Fail(QCoreApplication::translate("uRangeSearch", "定向广播地址 \"%1\" 无效").arg(text.trimmed()));
        broadcasts.push_back(ip);
    }
    const quint64 total = AddressCount(ARanges) + broadcasts.size();
    if (total == 0)
        return Fail(IpRangeErrorText(reEmpty, QString()));
    if (total > ciMaxRangeAddresses)
        return Fail(QCoreApplication::translate("uRangeSearch", "一次最多搜索 %1 个地址, 所给范围共有 %2 个")
                        .arg(ciMaxRangeAddresses)
                        .arg(total));
    const qsizetype bad = FirstNonByteChar(AsSearchWord);
    if (bad >= 0)
        return Fail(QCoreApplication::translate("uRangeSearch", "搜索关键字含有无法按单字节发送的字符 \"%1\"")
                        .arg(AsSearchWord.at(bad)));
    if (!FServer->Active() && !FServer->F5Bindings(AiPort))
        return Fail(QCoreApplication::translate("uRangeSearch", "UDP服务无法打开: %1").arg(FServer->LastError()));
    if (FServer->BindingCount() == 0)
        return Fail(QCoreApplication::translate("uRangeSearch", "本机没有可用的IPv4地址"));

    FBindingOfSource.clear();
    for (int i = 0; i < FServer->BindingCount(); ++i) {
        quint32 ip = 0;
        if (ParseIpv4(FServer->Binding(i).sIP, ip) && !FBindingOfSource.contains(ip))
            FBindingOfSource.insert(ip, i);
    }
    FRoutes = std::make_unique<TRouteSource>();
    FBucket = std::make_unique<TTokenBucket>(FiRate, qMax(1.0, FiRate * ciBurstMs / 1000.0), FClock);
    FWord = TUdpSvr::TextToBytes(AsSearchWord);
    FiPort = AiPort;
    FBroadcasts = std::move(broadcasts);
    FRanges = ARanges;
    FiBroadcastPos = FiRangePos = 0;
    FiRangeOffset = 0;
    FiTotal = total;
    FiSent = FiSkipped = FiNoRoute = FiSendErrors = 0;
    FiLastProgressUs = 0;
    FsLastError.clear();
    FbRunning = FbSending = true;
    FTick.start();
    Turn();
    return true;
}

bool TRangeSearch::NextTarget(quint32 &AuiIp)
{
    if (FiBroadcastPos < FBroadcasts.size()) {
        AuiIp = FBroadcasts[FiBroadcastPos++];
        return true;
    }
    while (FiRangePos < FRanges.size()) {
        const TrIpRange &r = FRanges[FiRangePos];
        if (FiRangeOffset < r.Count()) {
            AuiIp = quint32(r.uiFirst + FiRangeOffset++);
            return true;
        }
        ++FiRangePos;
        FiRangeOffset = 0;
    }
    return false;
}

void TRangeSearch::SendOne(quint32 AuiIp)
{
    if (FBindingOfSource.contains(AuiIp)) {
        ++FiSkipped;   // this host itself
        return;
    }
    const quint32 source = FRoutes->SourceFor(AuiIp);
    const auto it = source ? FBindingOfSource.constFind(source) : FBindingOfSource.cend();
    if (it == FBindingOfSource.cend()) {
        ++FiSkipped;
        ++FiNoRoute;
        return;
    }
    if (FServer->SendBufTo(Ipv4Text(AuiIp), FiPort, FWord, *it)) {
        ++FiSent;
    } else {
        ++FiSkipped;
        ++FiSendErrors;
    }
}

void TRangeSearch::Turn()
{
    if (!FbSending)
        return;
    if (!FServer || !FServer->Active()) {
        FsLastError = QCoreApplication::translate("uRangeSearch", "UDP服务已关闭, 范围搜索中止");
        Finish(true);
        return;
    }
    const int due = FBucket->Take(ciMaxPerTurn);
    quint32 ip = 0;
    int n = 0;
    for (; n < due && NextTarget(ip); ++n) {
        SendOne(ip);
        if (!FbSending)
            return;   // a handler of the server's log ended us
    }
    if (Done() >= FiTotal) {
        EndSending();
        return;
    }
    EmitProgress(false);
}

void TRangeSearch::EmitProgress(bool AbForce)
{
    const qint64 now = TTokenBucket::SteadyUs();
    if (!AbForce && now - FiLastProgressUs < qint64(ciProgressMs) * 1000)
        return;
    FiLastProgressUs = now;
    Q_EMIT progress(Done(), FiTotal);
}

void TRangeSearch::EndSending()
{
    FbSending = false;
    FTick.stop();
    FRoutes.reset();
    EmitProgress(true);
    if (FbRunning)
        FAnswerWait.start(FiAnswerWaitMs);
}

void TRangeSearch::Cancel()
{
    if (FbRunning)
        Finish(true);
}

void TRangeSearch::Finish(bool AbCancelled)
{
    if (!FbRunning)
        return;
    FbRunning = FbSending = false;
    FTick.stop();
    FAnswerWait.stop();
    FRoutes.reset();
    Q_EMIT finished(AbCancelled);
}
