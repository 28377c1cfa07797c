#include "session/uParamCompare.h"

#include "model/uOrder.h"

#include <QSet>

QString TParamCompare::Caption(const TOrders *ACatalogue, const QString &AsCmd)
{
    if (!ACatalogue)
        return QString();
    for (int i = 0; i < ACatalogue->Count(); ++i) {
        const auto *q = OrderAs<TQueryOrder>(ACatalogue->GetItem(i));
        if (!q || q->sCmdWord() != AsCmd)
            continue;
        QStringList captions;
        for (int k = 0; k < q->Params()->Count(); ++k)
            captions << q->Params()->GetItem(k)->sParamCaption();
        return captions.join(QStringLiteral(", "));
    }
    return QString();
}

QList<TrCompareRow> TParamCompare::Compare(const TParamSet &ALeft, const TParamSet &ARight,
                                           const TOrders *ACatalogue, bool AbAll)
{
    QStringList order;
    QSet<QString> seen;
    auto add = [&](const QString &AsCmd) {
        if (!seen.contains(AsCmd)) {
            seen.insert(AsCmd);
            order << AsCmd;
        }
    };
    if (ACatalogue)
        for (int i = 0; i < ACatalogue->Count(); ++i)
            if (const auto *q = OrderAs<TQueryOrder>(ACatalogue->GetItem(i)))
                if (ALeft.Value(q->sCmdWord()) || ARight.Value(q->sCmdWord()))
                    add(q->sCmdWord());
    for (const TParamSet::TrItem &i : ALeft.Items())
        add(i.sCmd);
    for (const TParamSet::TrItem &i : ARight.Items())
        add(i.sCmd);

    QList<TrCompareRow> rows;
    for (const QString &cmd : order) {
        TrCompareRow row;
        row.sCmd = cmd;
        row.bHasLeft = ALeft.Value(cmd, &row.sLeft);
        row.bHasRight = ARight.Value(cmd, &row.sRight);
        row.bDiffers = row.bHasLeft != row.bHasRight || row.sLeft != row.sRight;
        if (!row.bDiffers && !AbAll)
            continue;
        row.sCaption = Caption(ACatalogue, cmd);
        rows << row;
    }
    return rows;
}

int TParamCompare::DiffCount(const QList<TrCompareRow> &ARows)
{
    int n = 0;
    for (const TrCompareRow &r : ARows)
        n += r.bDiffers ? 1 : 0;
    return n;
}
