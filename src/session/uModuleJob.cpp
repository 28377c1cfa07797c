#include "session/uModuleJob.h"

#include "model/uDevice.h"
#include "parse/uParseCan.h"
#include "session/uParamSet.h"
#include "session/uParamFile.h"
#include "trx/uTRX.h"

#include <QCoreApplication>

namespace {
const QString csEchoOn = QStringLiteral("AT+E=ON\r");

} // namespace

TModuleJob::TModuleJob(TTrx *ATrx, TDevice *ADev, const TrModuleJobOptions &AOptions, QObject *AParent)
    : QObject(AParent), FTrx(ATrx), FDev(ADev), FOpt(AOptions), FOrders()
{
    if (ADev) {
        FsMac = ADev->DsMac();
        FsIp = ADev->DsIp();
        FsName = ADev->DsName();
        FsVer = ADev->DsVer();
    }
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        if (FiNext < FPackets.size())
            SendNext();
        else
            Finish(QCoreApplication::translate("uModuleJob", "未收到回复"));
    });
}

TModuleJob::~TModuleJob()
{
    for (const auto &c : FConns)
        disconnect(c);
}

void TModuleJob::SetQueries(const TOrders *AOrders)
{
    FbWrite = false;
    FOrders.Clear();
    for (int i = 0; i < AOrders->Count(); ++i) {
        const auto *q = OrderAs<TQueryOrder>(AOrders->GetItem(i));
        if (!q || !q->bExpand())
            continue;
        TQueryOrder *copy = FOrders.AddQuery(q->sCmdWord());
        copy->SetCatg(q->sCatg());
        copy->SetExpand(true);
        for (int k = 0; k < q->Params()->Count(); ++k) {
            const TOdrParam *src = q->Params()->GetItem(k);
            TOdrParam *p = copy->Params()->Add();
            p->SetParamOwnCmd(src->sParamOwnCmd());
            p->SetParamType(src->sParamType());
            p->SetParamName(src->sParamName());
            p->SetParamCaption(src->sParamCaption());
            p->SetParamOptional(src->sParamOptional());
            p->SetByIndex(piDef, src->GetByIndex(piDef));
        }
    }
    FPackets.clear();
    const int n = FOrders.Count();
    const int per = FOpt.iMaxSendCount > 0 ? FOpt.iMaxSendCount : qMax(1, n);
    for (int i = 0; i < n; i += per) {
        QList<int> packet;
        for (int k = i; k < qMin(n, i + per); ++k)
            packet << k;
        FPackets << packet;
    }
}

void TModuleJob::SetSaves(const TParamSet &ASet)
{
    FbWrite = true;
    FOrders.Clear();
    FPackets.clear();
    QList<int> packet;
    int len = 0;
    for (const TParamSet::TrItem &item : ASet.Items()) {
        FOrders.AddSave(item.sCmd, item.sValues);
        // Each line goes with CR LF, as an import sends it.
        const int piece = int(item.sCmd.size() + item.sValues.size()) + 6;
        if (!packet.isEmpty() && len + piece > FOpt.iMaxSendBufLen) {
            FPackets << packet;
            packet.clear();
            len = 0;
        }
        packet << FOrders.Count() - 1;
        len += piece;
    }
    if (!packet.isEmpty())
        FPackets << packet;
}

void TModuleJob::Start()
{
    if (FbStarted)
        return;
    FbStarted = true;
    if (!FTrx || !FDev) {
        Finish(QCoreApplication::translate("uModuleJob", "设备已不在列表中"));
        return;
    }
    if (FOrders.Count() == 0) {
        Finish(QString());
        return;
    }
    FConns << connect(FTrx, &TTrx::textReceived, this, &TModuleJob::OnText);
    FConns << connect(FTrx, &TTrx::devicesAboutToReset, this, [this] { Abort(QCoreApplication::translate("uModuleJob", "设备列表已清空")); });
    FConns << connect(FTrx, &QObject::destroyed, this, [this] { Abort(QCoreApplication::translate("uModuleJob", "通信已关闭")); });
    if (!FTrx->SendStrToDev(FDev, csEchoOn)) {
        Finish(QCoreApplication::translate("uModuleJob", "发送失败"));
        return;
    }
    SendNext();
}

void TModuleJob::SendNext()
{
    if (FbFinished || !FTrx)
        return;
    const QList<int> &packet = FPackets.at(FiNext++);
    QString text;
    for (int i : packet) {
        TOrder *o = FOrders.GetItem(i);
        // A write goes line by line with CR LF, as an import does; the module answers each.
        text += FbWrite ? o->sToSendText() + QLatin1Char('\n') : o->sToSendText();
        o->SetOrderStatus(osWaitResult);
    }
    if (!FTrx->SendStrToDev(FDev, text)) {
        Finish(QCoreApplication::translate("uModuleJob", "发送失败"));
        return;
    }
    FTimer.start(FiNext < FPackets.size() ? FOpt.iDelayMs : FOpt.iWaitMs);
}

void TModuleJob::OnText(TDevice *ADev, const QString &AsText)
{
    if (ADev != FDev || FbFinished || TCanStatusParse::IsCanPacket(AsText))
        return;
    const TOrderArray answered = FParse.GetArrOrder(&FOrders, AsText);
    for (TOrder *o : answered) {
        const bool wasWaiting = o->OrderStatus() == osWaitResult;
        if (auto *q = OrderAs<TQueryOrder>(o))
            FParse.GetQueryOrder(q, q->Params(), q->sNewRcv());
        else
            FParse.GetSaveOrder(o, o->sNewRcv());
        if (wasWaiting)
            ++FiAnswered;
    }
    if (FiAnswered >= FOrders.Count() && FiNext >= FPackets.size())
        Finish(QString());
}

void TModuleJob::Abort(const QString &AsWhy)
{
    if (!FbFinished)
        Finish(AsWhy);
}

void TModuleJob::Finish(const QString &AsError)
{
    if (FbFinished)
        return;
    FbFinished = true;
    FTimer.stop();
    for (const auto &c : FConns)
        disconnect(c);
    FConns.clear();
    bool all = true;
    for (int i = 0; i < FOrders.Count(); ++i) {
        const TOrderStatus s = FOrders.GetItem(i)->OrderStatus();
        all = all && (s == osSuccess || s == osFailure);
    }
    FsError = all ? QString() : (AsError.isEmpty() ? QCoreApplication::translate("uModuleJob", "未收到回复") : AsError);
    Q_EMIT finished();
}

QString TModuleJob::Why(const TOrder *AOrder) const
{
    if (AOrder->OrderStatus() == osFailure)
        return AOrder->sNewRcv();
    if (AOrder->OrderStatus() == osSuccess)
        return QString();
    return FsError.isEmpty() ? QCoreApplication::translate("uModuleJob", "未收到回复") : FsError;
}
