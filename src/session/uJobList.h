// The jobs of a session still under way: the reads, saves and imports it started, each owned by
// whoever asked for it (the list only watches them and forgets those that went). The session
// hands them the transceiver's judgements and tells them when what they await can no longer
// come.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class TDevice;
class TImportJob;
class TQueryOrder;
class TReadJob;
class TSaveJob;
class TSaveOrder;

class TJobList
{
public:
    void Add(TReadJob *AJob);
    void Add(TSaveJob *AJob);
    void Add(TImportJob *AJob);

    // Every job ends what it awaits (of ADev only, when given): the reads stop, the saves
    // fail as lost for AsWhy, the imports' waiting lines get no answer.
    void EndWaits(const QString &AsWhy, const TDevice *ADev = nullptr);
    // A query order was judged: the read that followed it counts it. True when one did.
    bool QueryJudged(const TDevice *ADev, const TQueryOrder *AOrder) const;
    // A save order was judged: the save job that sent it (else the import) takes it. True
    // when one did. Each call may run listeners that free the session: the caller checks
    // between the two.
    bool SaveJobJudged(TDevice *ADev, TSaveOrder *AOrder) const;
    bool ImportJobJudged(TDevice *ADev, TSaveOrder *AOrder) const;
    // Saves awaiting their answers.
    int PendingSaveCount() const;

private:
    QList<QPointer<TReadJob>> FReads;
    QList<QPointer<TSaveJob>> FSaves;
    QList<QPointer<TImportJob>> FImports;
};
