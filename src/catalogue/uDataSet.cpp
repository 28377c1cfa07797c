#include "uDataSet.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

void TDataSet::Clear()
{
    FQuery = nullptr;
    FRecord = QSqlRecord();
    FbEof = true;
    FsLastError.clear();
}

void TDataSet::Reset(QSqlQuery *AQuery)
{
    Clear();
    FQuery = AQuery;
    FRecord = AQuery->record();
    Next();
}

bool TDataSet::Next()
{
    if (!FQuery || !FQuery->isActive()) {
        FbEof = true;
        return false;
    }
    FbEof = !FQuery->next();
    if (FbEof && FQuery->lastError().isValid()) FsLastError = FQuery->lastError().text();
    return !FbEof;
}

bool TDataSet::HasField(const QString &AsName) const
{
    return FRecord.indexOf(AsName) >= 0;
}

int TDataSet::FieldIndex(const QString &AsName)
{
    const int idx = FRecord.indexOf(AsName);
    if (idx < 0) {
        FsLastError = QStringLiteral("Field '%1' not found").arg(AsName);
        return -1;
    }
    if (FbEof || !FQuery) {
        FsLastError = QStringLiteral("Field '%1': no current row").arg(AsName);
        return -1;
    }
    return idx;
}

bool TDataSet::FieldAsString(const QString &AsName, QString &AsValue)
{
    const int idx = FieldIndex(AsName);
    if (idx < 0) return false;
    const QVariant v = FQuery->value(idx);
    AsValue = v.isNull() ? QString() : v.toString();
    return true;
}

bool TDataSet::FieldAsInteger(const QString &AsName, qint64 &AiValue)
{
    const int idx = FieldIndex(AsName);
    if (idx < 0) return false;
    const QVariant v = FQuery->value(idx);
    if (v.isNull() || v.toString().trimmed().isEmpty()) {
        AiValue = 0;
        return true;
    }
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok) {
        FsLastError = QStringLiteral("Field '%1': '%2' is not an integer").arg(AsName, v.toString());
        return false;
    }
    AiValue = n;
    return true;
}
