#include "session/uRestoreRun.h"

#include "catalogue/uDmSql.h"
#include "model/uDevice.h"
#include "session/uBackupName.h"
#include "trx/uTRX.h"

#include <QCoreApplication>

namespace {
} // namespace

TRestoreRun::TRestoreRun(TTrx *ATrx, TDataModuleSql *ACatalogue, const TrModuleJobOptions &AOptions, QObject *AParent)
    : QObject(AParent), FTrx(ATrx), FDm(ACatalogue), FOpt(AOptions)
{
}

TRestoreRun::~TRestoreRun()
{
    for (auto &job : FJobs)
        if (job)
            job->disconnect(this);
}

void TRestoreRun::Add(TDevice *ADev, const QString &AsFile)
{
    TrRestoreModule m;
    m.Dev = ADev;
    m.sMac = ADev ? TBackupName::NormalMac(ADev->DsMac()) : QString();
    m.sIp = ADev ? ADev->DsIp() : QString();
    m.sFile = AsFile;
    FModules << m;
}

void TRestoreRun::Check()
{
    if (IsBusy())
        return;
    if (!FbHasCatalogue && FDm)
        FbHasCatalogue = FDm->DefQueryOrders(&FCatalogue);
    for (TrRestoreModule &m : FModules) {
        QString why;
        if (!TParamSet::FromFile(m.sFile, &m.File, &why)) {
            m.sError = why;
            continue;
        }
        why = TRestorePlan::CheckOwnMac(m.File, m.sMac);
        if (!why.isEmpty())
            m.sError = why;
    }
    Run(false);
}

void TRestoreRun::Write()
{
    // Only after the check has ended: its reads must not be cut off.
    if (IsBusy())
        return;
    Run(true);
}

void TRestoreRun::Run(bool AbWrite)
{
    FbWrite = AbWrite;
    FTodo.clear();
    FiNext = 0;
    for (int i = 0; i < FModules.size(); ++i) {
        TrRestoreModule &m = FModules[i];
        if (!AbWrite && !m.sError.isEmpty() && !m.bChecked) {
            // Refused before any read (the file): checked as it is.
            m.bChecked = true;
            QMetaObject::invokeMethod(this, [this, i] { Q_EMIT moduleChecked(i); }, Qt::QueuedConnection);
        }
        if (!m.sError.isEmpty() || (AbWrite && (!m.bChecked || m.Differing.IsEmpty())))
            continue;
        FTodo << i;
    }
    FJobs.clear();
    FJobs.resize(size_t(FModules.size()));
    StartMore();
    if (FiRunning == 0 && FiNext >= FTodo.size())
        QMetaObject::invokeMethod(this, [this] { Q_EMIT(FbWrite ? written() : checked()); }, Qt::QueuedConnection);
}

void TRestoreRun::StartMore()
{
    while (FiRunning < FiParallel && FiNext < FTodo.size()) {
        const int index = FTodo.at(FiNext++);
        TrRestoreModule &m = FModules[index];
        auto job = std::make_unique<TModuleJob>(FTrx, m.Dev, FOpt);
        if (FbWrite) {
            job->SetSaves(m.Differing);
        } else {
            // The file's commands, with the catalogue's parameters where it knows them.
            TOrders wanted;
            for (const TParamSet::TrItem &item : m.File.Items()) {
                TQueryOrder *q = nullptr;
                if (FbHasCatalogue)
                    if (const TQueryOrder *known = FCatalogue.FindQueryCmd(item.sCmd)) {
                        q = wanted.AddQuery(item.sCmd);
                        for (int k = 0; k < known->Params()->Count(); ++k) {
                            TOdrParam *p = q->Params()->Add();
                            p->SetParamCaption(known->Params()->GetItem(k)->sParamCaption());
                            p->SetParamName(known->Params()->GetItem(k)->sParamName());
                        }
                    }
                if (!q)
                    q = wanted.AddQuery(item.sCmd);
                q->SetExpand(true);
            }
            job->SetQueries(&wanted);
        }
        connect(job.get(), &TModuleJob::finished, this, [this, index] { OnJobFinished(index); }, Qt::QueuedConnection);
        ++FiRunning;
        TModuleJob *raw = job.get();
        FJobs[size_t(index)] = std::move(job);
        raw->Start();
    }
}

void TRestoreRun::OnJobFinished(int AiModule)
{
    std::unique_ptr<TModuleJob> job = std::move(FJobs[size_t(AiModule)]);
    if (!job)
        return;
    --FiRunning;
    TrRestoreModule &m = FModules[AiModule];
    const TOrders *orders = job->Orders();
    if (!FbWrite) {
        m.Now = TParamSet::FromOrders(orders, &m.Unread);
        m.Differing = TRestorePlan::Differing(m.File, m.Now);
        m.bChecked = true;
        // A module that answered nothing cannot be compared: writing blind is not a restore.
        if (m.Now.IsEmpty() && !m.Unread.isEmpty())
            m.sError = QCoreApplication::translate("uRestoreRun", "模块未应答: %1").arg(job->sError().isEmpty() ? QCoreApplication::translate("uRestoreRun", "未收到回复") : job->sError());
        Q_EMIT moduleChecked(AiModule);
    } else {
        m.Lines.clear();
        for (int i = 0; i < orders->Count(); ++i) {
            const auto *s = OrderAs<TSaveOrder>(orders->GetItem(i));
            if (!s)
                continue;
            TrRestoreLineResult r;
            r.sCmd = s->sCmdWord();
            m.Differing.Value(r.sCmd, &r.sValues);
            r.Result = s->OrderStatus() == osSuccess ? rlOk : s->OrderStatus() == osFailure ? rlRefused : rlNoReply;
            r.sReply = r.Result == rlOk ? QString() : job->Why(s);
            m.Lines << r;
        }
        m.bWritten = true;
        Q_EMIT moduleWritten(AiModule);
    }
    job.reset();
    StartMore();
    if (FiRunning == 0 && FiNext >= FTodo.size())
        Q_EMIT(FbWrite ? written() : checked());
}
