#include "session/uJobList.h"

#include "session/uImportJob.h"
#include "session/uReadJob.h"
#include "session/uSaveJob.h"

namespace {

template <class T> void AddPruned(QList<QPointer<T>> &AJobs, T *AJob)
{
    AJobs.removeAll(QPointer<T>());
    AJobs.append(AJob);
}

} // namespace

void TJobList::Add(TReadJob *AJob)
{
    AddPruned(FReads, AJob);
}

void TJobList::Add(TSaveJob *AJob)
{
    AddPruned(FSaves, AJob);
}

void TJobList::Add(TImportJob *AJob)
{
    AddPruned(FImports, AJob);
}

void TJobList::EndWaits(const QString &AsWhy, const TDevice *ADev)
{
    // Copies: a job's end may run listeners that start or free jobs.
    const auto reads = FReads;
    const auto saves = FSaves;
    const auto imports = FImports;
    for (const QPointer<TReadJob> &job : reads)
        if (job && (!ADev || job->Device() == ADev))
            job->Abort();
    for (const QPointer<TSaveJob> &job : saves)
        if (job)
            job->Fail(srLost, AsWhy, ADev);
    for (const QPointer<TImportJob> &job : imports)
        if (job)
            job->Abort(ADev);
}

bool TJobList::QueryJudged(const TDevice *ADev, const TQueryOrder *AOrder) const
{
    const auto reads = FReads;
    for (const QPointer<TReadJob> &job : reads)
        if (job && job->Judged(ADev, AOrder))
            return true;
    return false;
}

bool TJobList::SaveJobJudged(TDevice *ADev, TSaveOrder *AOrder) const
{
    const auto saves = FSaves;
    for (const QPointer<TSaveJob> &job : saves)
        if (job && job->Judged(ADev, AOrder))
            return true;
    return false;
}

bool TJobList::ImportJobJudged(TDevice *ADev, TSaveOrder *AOrder) const
{
    const auto imports = FImports;
    for (const QPointer<TImportJob> &job : imports)
        if (job && job->Judged(ADev, AOrder))
            return true;
    return false;
}

int TJobList::PendingSaveCount() const
{
    int n = 0;
    for (const QPointer<TSaveJob> &job : FSaves)
        if (job)
            n += job->PendingCount();
    return n;
}
