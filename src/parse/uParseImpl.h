// The search-answer and AT-reply parser.
#pragma once

#include "parse/uParse.h"

#include <QStringList>

class TMultiOrderParse : public IParseSearch, public IParseOrder
{
public:
    explicit TMultiOrderParse(const QString &AsSearchWord = QString());

    const QString &sSearchWord() const { return FsSearchWord; }

    TDevice *AddNewDev(TDevices *ADevs, const QString &AsText,
                       const TrSocketBinding &ABinding) override;
    TOrderArray GetArrOrder(TOrders *AOrders, const QString &AsText) override;
    TOrderStatus GetQueryOrder(TOrder *AOrder, TOdrParams *AParams,
                               const QString &AsText) override;
    TOrderStatus GetSaveOrder(TOrder *AOrder, const QString &AsText) override;

    // Fields of a search answer by the comma-text rule: commas separate fields; outside
    // double quotes a space or control character also ends a field and is skipped around
    // fields; a double-quoted field may hold doubled quotes; a NUL ends the text.
    static QStringList SplitSearchFields(const QString &AsText);
    // AsText cut at every CR LF; the text after the last one is the last line (even when
    // empty); an empty text gives no lines.
    static QStringList CutLines(const QString &AsText);
    // AsText without any CR or LF: the form in which lines and order texts are compared.
    static QString StripCrLf(const QString &AsText);

private:
    QString FsSearchWord;
};
