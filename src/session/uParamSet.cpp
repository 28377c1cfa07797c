#include "session/uParamSet.h"

#include "model/uOrder.h"
#include "session/uImportJob.h"
#include "session/uParamFile.h"

#include <QFile>
#include <QFileInfo>

namespace {
// A parameter file of a module is a few kilobytes; anything far larger is not one.
constexpr qint64 ciMaxFileBytes = 4 * 1024 * 1024;
} // namespace

bool TParamSet::Value(const QString &AsCmd, QString *AsValues) const
{
    for (const TrItem &i : FItems)
        if (i.sCmd == AsCmd) {
            if (AsValues)
                *AsValues = i.sValues;
            return true;
        }
    return false;
}

void TParamSet::Set(const QString &AsCmd, const QString &AsValues)
{
    for (TrItem &i : FItems)
        if (i.sCmd == AsCmd) {
            i.sValues = AsValues;
            return;
        }
    FItems.append({AsCmd, AsValues});
}

QString TParamSet::ToText() const
{
    QString text;
    for (const TrItem &i : FItems)
        text += TParamFile::ExportLine(i.sCmd, i.sValues);
    return text;
}

bool TParamSet::SplitSaveLine(const QString &AsLine, QString *AsCmd, QString *AsValues)
{
    // The import's rule, and a command word of printable ASCII without blanks.
    QString cmd, values;
    if (!TImportJob::SplitSaveLine(AsLine, &cmd, &values))
        return false;
    for (const QChar c : cmd)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return false;
    *AsCmd = cmd;
    *AsValues = values;
    return true;
}

TParamSet TParamSet::FromText(const QString &AsText, QStringList *AOther)
{
    TParamSet set;
    const QStringList lines = TParamFile::SplitLines(AsText);
    for (int n = 0; n < lines.size(); ++n) {
        const QString &line = lines.at(n);
        if (line.trimmed().isEmpty())
            continue;
        QString cmd, values;
        if (SplitSaveLine(line, &cmd, &values))
            set.Set(cmd, values);
        else if (AOther)
            *AOther << QStringLiteral("%1: %2").arg(n + 1).arg(line);
    }
    return set;
}

bool TParamSet::FromFile(const QString &AsFileName, TParamSet *ASet, QString *AsError, QStringList *AOther)
{
    *ASet = TParamSet();
    const QFileInfo info(AsFileName);
    if (info.isFile() && info.size() > ciMaxFileBytes) {
        *AsError = QStringLiteral("%1 is too large for a parameter file (%2 bytes)").arg(AsFileName).arg(info.size());
        return false;
    }
    QString text;
    TeParamFileEncoding enc = peUtf8;
    if (!TParamFile::ReadImportFile(AsFileName, &text, AsError, &enc))
        return false;
    if (enc == peUtf8) {
        *AsError = QStringLiteral("%1 is not a parameter file: not UTF-16 text").arg(AsFileName);
        return false;
    }
    *ASet = FromText(text, AOther);
    if (ASet->IsEmpty()) {
        *AsError = QStringLiteral("%1 is not a parameter file: it holds no save command (AT+WORD=VALUES)").arg(AsFileName);
        return false;
    }
    return true;
}

TParamSet TParamSet::FromOrders(const TOrders *AOrders, QStringList *AFailed)
{
    TParamSet set;
    for (int i = 0; i < AOrders->Count(); ++i) {
        const auto *q = OrderAs<TQueryOrder>(AOrders->GetItem(i));
        if (!q)
            continue;
        if (q->OrderStatus() != osSuccess) {
            if (AFailed)
                *AFailed << q->sCmdWord();
            continue;
        }
        const TOdrParams *params = q->Params();
        set.Set(q->sCmdWord(), params->Count() ? params->GetByIndex(piQueried) : q->sNewRcv().mid(4));
    }
    return set;
}
