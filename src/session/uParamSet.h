// A module's parameter set as command word and value text pairs, in the order they came: from a
// parameter file (one "AT+WORD=VALUES" line each), or from the query orders of a read. It is
// what backups write, restores send and comparisons set side by side.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TOrders;

class TParamSet
{
public:
    struct TrItem
    {
        QString sCmd;
        QString sValues;
    };

    const QList<TrItem> &Items() const { return FItems; }
    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.isEmpty(); }
    // The values of a command; false when the set has none.
    bool Value(const QString &AsCmd, QString *AsValues = nullptr) const;
    // Sets a command's values: in its place when present, else appended.
    void Set(const QString &AsCmd, const QString &AsValues);

    // The export text: one save command per item, each ended by CR.
    QString ToText() const;

    // "AT+WORD=VALUES" split into word and values; false for any other line.
    static bool SplitSaveLine(const QString &AsLine, QString *AsCmd, QString *AsValues);

    // The save commands of a parameter text. Empty lines are passed over; any other line that
    // is no save command goes to AOther (line number and text) when given. A command given
    // twice keeps the last values, in the place of the first.
    static TParamSet FromText(const QString &AsText, QStringList *AOther = nullptr);
    // A parameter file as backups write it: UTF-16 (with or without its byte order mark) holding
    // at least one save command. False with the reason otherwise.
    static bool FromFile(const QString &AsFileName, TParamSet *ASet, QString *AsError, QStringList *AOther = nullptr);
    // The values of the query orders that read successfully, in collection order. The words of
    // the others go to AFailed when given.
    static TParamSet FromOrders(const TOrders *AOrders, QStringList *AFailed = nullptr);

private:
    QList<TrItem> FItems;
};
