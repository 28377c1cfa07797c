#include "uFwUpBatch.h"

#include "uFwFile.h"
#include "uFwUpRun.h"
#include "uFwUpRunLink.h"
#include "uProgressReader.h"
#include "uStopwatch.h"

#include "support/uPublic.h"

#include <QCoreApplication>

namespace {

// Registered for the whole batch so that the server does not stop each time one module's run
// ends and no other happens to observe it; it takes no event.
class TKeeper : public IObserver_FwUp
{
public:
    void HandleBootpPkt(const TBootpPacket &, const TrSocketBinding &) override {}
    void HandleTftpTransferComplete(bool, const TPeerInfo &) override {}
    void HandleReadFile(const TPeerInfo &, bool &, std::unique_ptr<QIODevice> &) override {}
    QString GetDevIp() override { return QString(); }
    bool GetbEnable() override { return false; }
};

QString NormalMac(const QString &AsMac)
{
    return StrRemove(AsMac, QStringLiteral(" ")).toUpper();
}

} // namespace

struct TFwUpBatch::TrSlot
{
    std::shared_ptr<TFwUpRun> Run;
    std::shared_ptr<TFwUpRunLink> Link;
    std::shared_ptr<TrFwUpProgress> Progress;
    std::unique_ptr<QObject> Ctx;   // the run's connections; gone with it
    QElapsedTimer Clock;
};

TFwUpBatch::TFwUpBatch(std::shared_ptr<ISubject_FwUp> AServer, QObject *AParent)
    : QObject(AParent), FServer(std::move(AServer)), FKeeper(std::make_shared<TKeeper>()),
      FiLimitSec(TFwUpRun::cDefLimitSec)
{
    FRefresh.setInterval(ciProgressMs);
    connect(&FRefresh, &QTimer::timeout, this, &TFwUpBatch::Refresh);
}

TFwUpBatch::~TFwUpBatch()
{
    blockSignals(true);
    Cancel();
}

void TFwUpBatch::SetParallel(int AiCount)
{
    FiParallel = qBound(1, AiCount, ciMaxParallel);
}

void TFwUpBatch::SetTiming(int AiLimitSec, int AiTickMs)
{
    FiLimitSec = qMax(1, AiLimitSec);
    FiTickMs = qMax(10, AiTickMs);
}

bool TFwUpBatch::Fail(const QString &AsWhy)
{
    FsLastError = AsWhy;
    return false;
}

QString TFwUpBatch::StateText(TeFwUpRowState AState)
{
    switch (AState) {
    case rsQueued: return QCoreApplication::translate("uFwUpBatch", "等待");
    case rsRunning: return QCoreApplication::translate("uFwUpBatch", "升级中");
    case rsSucceeded: return QCoreApplication::translate("uFwUpBatch", "成功");
    case rsFailed: return QCoreApplication::translate("uFwUpBatch", "失败");
    case rsCancelled: return QCoreApplication::translate("uFwUpBatch", "已取消");
    }
    return QString();
}

TrFwUpRow TFwUpBatch::Row(int AiRow) const
{
    return AiRow >= 0 && AiRow < RowCount() ? FRows[size_t(AiRow)] : TrFwUpRow();
}

int TFwUpBatch::CountIn(TeFwUpRowState AState) const
{
    int n = 0;
    for (const TrFwUpRow &r : FRows)
        n += r.eState == AState;
    return n;
}

bool TFwUpBatch::Prepare()
{
    QString why;
    const std::shared_ptr<TFwFile> file = TFwFile::Open(FsFile, &why);
    if (!file)
        return Fail(QCoreApplication::translate("uFwUpBatch", "固件文件 %1 无法读取: %2").arg(FsFile, why));
    if (file->Size() < 4)
        return Fail(TFwUpRun::StartFailText(sfFileTooShort));
    if (file->Size() == 4)
        return Fail(QCoreApplication::translate("uFwUpBatch", "固件文件只有4字节的标识, 没有可传输的固件"));
    FuiImageBytes = quint64(file->Size() - 4);
    FServer->RegisterObserver(FKeeper);
    if (!FServer->GetbServerActive() && !FServer->StartServer()) {
        FServer->UnregisterObserver(FKeeper.get());
        return Fail(TFwUpRun::StartFailText(sfServerNotStarted));
    }
    return true;
}

bool TFwUpBatch::Start(const QString &AsFile, const std::vector<TrFwUpTarget> &ATargets)
{
    if (FbRunning)
        return Fail(QCoreApplication::translate("uFwUpBatch", "批量升级正在进行"));
    if (ATargets.empty())
        return Fail(QCoreApplication::translate("uFwUpBatch", "没有选中设备"));
    for (const TrFwUpTarget &t : ATargets) {
        if (!IsMac(NormalMac(t.sMac)))
            return Fail(QCoreApplication::translate("uFwUpBatch", "设备 %1: %2").arg(t.sMac, TFwUpRun::StartFailText(sfBadMac)));
        if (!IsIp(t.sDevIp))
            return Fail(QCoreApplication::translate("uFwUpBatch", "设备 %1: %2").arg(t.sMac, TFwUpRun::StartFailText(sfBadDevIp)));
        if (!IsIp(t.sLocalIp))
            return Fail(QCoreApplication::translate("uFwUpBatch", "设备 %1: %2").arg(t.sMac, TFwUpRun::StartFailText(sfBadSvrIp)));
    }
    FsFile = AsFile;
    FsLastError.clear();
    if (!Prepare())
        return false;
    FRows.clear();
    FSlots.clear();
    for (const TrFwUpTarget &t : ATargets) {
        TrFwUpRow row;
        row.Target = t;
        row.Target.sMac = NormalMac(t.sMac);
        row.uiTotalBytes = FuiImageBytes;
        row.sResult = StateText(rsQueued);
        FRows.push_back(row);
        FSlots.push_back(std::make_unique<TrSlot>());
    }
    FbRunning = true;
    FRefresh.start();
    Schedule();
    return true;
}

void TFwUpBatch::Schedule()
{
    if (!FbRunning)
        return;
    const int limit = FbCheckMac ? FiParallel : 1;
    int running = CountIn(rsRunning);
    for (int i = 0; i < RowCount() && running < limit; ++i) {
        if (FRows[size_t(i)].eState != rsQueued)
            continue;
        bool addressBusy = false;
        for (const TrFwUpRow &r : FRows)
            addressBusy = addressBusy || (r.eState == rsRunning && r.Target.sDevIp == FRows[size_t(i)].Target.sDevIp);
        if (addressBusy)
            continue;
        if (StartRow(i))
            ++running;
        if (!FbRunning)
            return;
    }
    FinishIfDone();
}

bool TFwUpBatch::StartRow(int AiRow)
{
    TrFwUpRow &row = FRows[size_t(AiRow)];
    TrSlot &slot = *FSlots[size_t(AiRow)];
    slot.Progress = std::make_shared<TrFwUpProgress>();
    slot.Link = std::make_shared<TFwUpRunLink>(FServer, row.Target.sMac, slot.Progress);
    slot.Run = TFwUpRun::Make(slot.Link, FiLimitSec, FiTickMs);
    slot.Ctx = std::make_unique<QObject>();
    slot.Clock.start();
    row.eState = rsRunning;
    row.iStep = 0;
    row.sStep = TFwUpRun::StepFormat(0).arg(QString());
    row.uiBytes = 0;
    row.dBytesPerSec = 0;
    row.iElapsedMs = 0;
    row.sResult = StateText(rsRunning);
    ++row.iAttempts;

    connect(slot.Run.get(), &TFwUpRun::stepInfo, slot.Ctx.get(), [this, AiRow](int AiIndex, const QString &AsCaption, bool) {
        TrFwUpRow &r = FRows[size_t(AiRow)];
        // A run starts by resetting its three captions; those are no step under way.
        if (r.eState != rsRunning || AsCaption == TFwUpRun::StepFormat(AiIndex).arg(QString()))
            return;
        r.iStep = AiIndex;
        r.sStep = AsCaption;
        Q_EMIT rowChanged(AiRow);
    });
    connect(slot.Run.get(), &TFwUpRun::runEnded, slot.Ctx.get(), [this, AiRow](bool AbSuccess, int AiStep, const QString &AsCaption) {
        TrFwUpRow &r = FRows[size_t(AiRow)];
        r.iStep = AiStep;
        r.sStep = AsCaption;
        EndRow(AiRow, AbSuccess ? rsSucceeded : rsFailed,
               AbSuccess ? QCoreApplication::translate("uFwUpBatch", "成功") : AsCaption);
        Schedule();
    });

    slot.Run->ParamInit(FsFile, row.Target.sMac, row.Target.sDevIp, row.Target.sLocalIp, row.Target.iBindingIndex);
    slot.Run->SetNoChkMac(!FbCheckMac);
    if (!slot.Run->Start()) {
        EndRow(AiRow, rsFailed, TFwUpRun::StartFailText(slot.Run->StartFail()));
        return false;
    }
    Q_EMIT rowChanged(AiRow);
    return true;
}

void TFwUpBatch::EndRow(int AiRow, TeFwUpRowState AState, const QString &AsResult)
{
    TrFwUpRow &row = FRows[size_t(AiRow)];
    if (row.eState != rsRunning)
        return;
    TrSlot &slot = *FSlots[size_t(AiRow)];
    row.eState = AState;
    row.sResult = AsResult;
    row.iElapsedMs = slot.Clock.isValid() ? slot.Clock.elapsed() : 0;
    if (slot.Progress) {
        row.uiBytes = slot.Progress->uiBytes;
        // A run that did not succeed leaves no transfer behind: one still going stops at its
        // next block with a TFTP error to the module.
        if (AState != rsSucceeded)
            slot.Progress->bCancel = true;
    }
    // Nothing more of this run reaches the row (the context may be the receiver of the very
    // signal being handled: it goes later).
    if (slot.Ctx) {
        if (slot.Run)
            QObject::disconnect(slot.Run.get(), nullptr, slot.Ctx.get(), nullptr);
        slot.Ctx.release()->deleteLater();
    }
    if (slot.Run) {
        slot.Run->Close();
        slot.Run.reset();
    }
    slot.Link.reset();
    Q_EMIT rowChanged(AiRow);
}

void TFwUpBatch::Refresh()
{
    const qint64 nowUs = TStopwatch::SteadyMs() * 1000;
    for (int i = 0; i < RowCount(); ++i) {
        TrFwUpRow &row = FRows[size_t(i)];
        const TrSlot &slot = *FSlots[size_t(i)];
        if (row.eState != rsRunning || !slot.Progress)
            continue;
        row.uiBytes = slot.Progress->uiBytes;
        row.iElapsedMs = slot.Clock.elapsed();
        const qint64 granted = slot.Progress->iGrantedUs;
        row.dBytesPerSec = granted > 0 && nowUs > granted ? double(row.uiBytes) * 1e6 / double(nowUs - granted) : 0;
        Q_EMIT rowChanged(i);
    }
}

int TFwUpBatch::RetryFailed()
{
    return Requeue(-1);
}

bool TFwUpBatch::Retry(int AiRow)
{
    return AiRow >= 0 && Requeue(AiRow) > 0;
}

int TFwUpBatch::Requeue(int AiRow)
{
    std::vector<int> rows;
    for (int i = 0; i < RowCount(); ++i) {
        const TeFwUpRowState s = FRows[size_t(i)].eState;
        if ((AiRow < 0 || AiRow == i) && (s == rsFailed || s == rsCancelled))
            rows.push_back(i);
    }
    if (rows.empty()) {
        Fail(QCoreApplication::translate("uFwUpBatch", "没有失败的设备可以重试"));
        return 0;
    }
    if (!FbRunning) {
        FsLastError.clear();
        if (!Prepare())
            return 0;
    }
    for (int i : rows) {
        FRows[size_t(i)].eState = rsQueued;
        FRows[size_t(i)].sResult = StateText(rsQueued);
        FRows[size_t(i)].uiTotalBytes = FuiImageBytes;
        Q_EMIT rowChanged(i);
    }
    if (!FbRunning) {
        FbRunning = true;
        FRefresh.start();
    }
    Schedule();
    return int(rows.size());
}

void TFwUpBatch::Cancel()
{
    if (!FbRunning)
        return;
    for (int i = 0; i < RowCount(); ++i) {
        TrFwUpRow &row = FRows[size_t(i)];
        if (row.eState == rsQueued) {
            row.eState = rsCancelled;
            row.sResult = StateText(rsCancelled);
            Q_EMIT rowChanged(i);
        } else if (row.eState == rsRunning) {
            EndRow(i, rsCancelled, StateText(rsCancelled));
        }
    }
    FinishIfDone();
}

void TFwUpBatch::FinishIfDone()
{
    if (!FbRunning || CountIn(rsQueued) > 0 || CountIn(rsRunning) > 0)
        return;
    FbRunning = false;
    FRefresh.stop();
    ReleaseServer();
    Q_EMIT finished();
}

void TFwUpBatch::ReleaseServer()
{
    // The server stops when no upgrade window observes it any more.
    FServer->UnregisterObserver(FKeeper.get());
}
