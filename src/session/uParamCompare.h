// Two parameter sets side by side: one row per command word with the caption the parameter
// grid shows for it (its parameters' captions) and the values of each side. Rows follow the
// grid's order (the catalogue's); commands the catalogue does not know follow at the end, in
// the order the left set, then the right set, holds them. A command one side lacks shows an
// empty value there and counts as differing.
#pragma once

#include "session/uParamSet.h"

#include <QList>
#include <QString>

class TOrders;

struct TrCompareRow
{
    QString sCmd;
    QString sCaption;
    QString sLeft;
    QString sRight;
    bool bHasLeft = false;
    bool bHasRight = false;
    bool bDiffers = false;
};

class TParamCompare
{
public:
    // ACatalogue: query orders as the catalogue builds them (the grid's order and captions);
    // null: the left set's order, no captions.
    static QList<TrCompareRow> Compare(const TParamSet &ALeft, const TParamSet &ARight,
                                       const TOrders *ACatalogue, bool AbAll = false);
    // The caption of a command row: its parameters' captions joined by ", ".
    static QString Caption(const TOrders *ACatalogue, const QString &AsCmd);
    static int DiffCount(const QList<TrCompareRow> &ARows);
};
