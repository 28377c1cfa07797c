#include "session/uImportJob.h"

#include "model/uDevice.h"
#include "session/uParamFile.h"
#include "support/uHostUtils.h"
#include "trx/uTRX.h"

#include <QCoreApplication>
#include <QPointer>

TImportJob::TImportJob(const QStringList &ALines, const TrImportOptions &AOptions, QObject *AParent)
    : QObject(AParent), FLines(ALines), FOptions(AOptions)
{
    FWait.setSingleShot(true);
    connect(&FWait, &QTimer::timeout, this, [this] { Abort(); });
}

bool TImportJob::SplitSaveLine(const QString &AsLine, QString *AsWord, QString *AsValues)
{
    if (!AsLine.startsWith(QLatin1String("AT+")))
        return false;
    const int eq = AsLine.indexOf(u'=');
    if (eq <= 3)
        return false;
    *AsWord = AsLine.mid(3, eq - 3);
    *AsValues = AsLine.mid(eq + 1);
    return true;
}

void TImportJob::Run(TTrx *ATrx, const QList<TDevice *> &ADevs, int AiMaxSendBufLen, int AiDelayMs)
{
    FDevs = ADevs;
    FbRunning = true;
    QPointer<TTrx> trx(ATrx);
    QPointer<TImportJob> self(this);
    for (TDevice *dev : FDevs) {
        QList<TrImportLine> &list = FResults[dev];
        for (int i = 0; i < FLines.size(); ++i) {
            TrImportLine r;
            r.iLine = i + 1;
            r.sText = FLines.at(i);
            r.Status = r.sText.isEmpty() ? ilEmpty : ilSent;
            QString word, values;
            if (FOptions.bFollow && SplitSaveLine(r.sText, &word, &values)) {
                r.Order = dev->Orders()->AddSave(word, values);
                r.Order->SetOrderStatus(osWaitResult);
                r.Status = ilWaiting;
                ++FiWaiting;
            }
            list << r;
        }
    }
    {
        // Events run during the pauses. The import is one batch: the transceiver counts as busy
        // until it ends, so the transport cannot be switched nor the registry emptied under it.
        TTrx::TBusyGuard busy(ATrx);
        if (FOptions.bFollow)
            for (TDevice *dev : FDevs)
                FbAllSent = trx->SendStrToDev(dev, QStringLiteral("AT+E=ON\r")) && FbAllSent;
        const std::function<void(int)> delay = FOptions.Delay;
        TParamFile::SendPackets(
                TParamFile::PackLines(FLines, AiMaxSendBufLen),
                [&](const QString &AsPacket) {
                    if (!self || !trx)
                        return;
                    for (TDevice *dev : FDevs)
                        if (trx)
                            FbAllSent = trx->SendStrToDev(dev, AsPacket) && FbAllSent;
                    ++FiPackets;
                },
                [&] {
                    if (!self)
                        return;
                    if (delay)
                        delay(AiDelayMs);
                    else if (AiDelayMs > 0)
                        DelayPumping(AiDelayMs);
                    else
                        QCoreApplication::processEvents(); // no pause, but the window stays responsive
                });
    }
    if (!self)
        return;
    if (!trx)
        FbAllSent = false;
    FbRunning = false;
    if (FiWaiting > 0 && FOptions.iWaitMs > 0)
        FWait.start(FOptions.iWaitMs);
    else if (FiWaiting > 0)
        Abort();
    FinishIfDone();
}

QList<TrImportLine> TImportJob::Lines(const TDevice *ADev) const
{
    const auto it = FResults.find(ADev);
    return it == FResults.end() ? QList<TrImportLine>() : it->second;
}

bool TImportJob::Judged(TDevice *ADev, TSaveOrder *AOrder)
{
    const auto it = FResults.find(ADev);
    if (it == FResults.end())
        return false;
    for (TrImportLine &r : it->second) {
        if (r.Order != AOrder || r.Status != ilWaiting)
            continue;
        r.Status = AOrder->OrderStatus() == osSuccess ? ilOk : ilFailed;
        if (r.Status == ilFailed)
            r.sReply = AOrder->sNewRcv().trimmed();
        --FiWaiting;
        const TrImportLine line = r;
        QPointer<TImportJob> self(this);
        Q_EMIT lineJudged(ADev, line);
        if (self)
            FinishIfDone();
        return true;
    }
    return false;
}

void TImportJob::Abort(const TDevice *ADev)
{
    for (auto &entry : FResults) {
        if (ADev && entry.first != ADev)
            continue;
        for (TrImportLine &r : entry.second) {
            if (r.Status != ilWaiting)
                continue;
            r.Status = ilNoReply;
            r.Order = nullptr; // the order may be going
            --FiWaiting;
        }
    }
    FinishIfDone();
}

void TImportJob::FinishIfDone()
{
    if (FbRunning || FbFinished || FiWaiting > 0)
        return;
    FWait.stop();
    FbFinished = true;
    Q_EMIT finished();
}
