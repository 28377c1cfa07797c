// Forward-only view on the catalogue's one shared result cursor. Every new query of the
// data module replaces the rows this object shows; read a result from its first row to the
// end before asking the data module for the next one.
#pragma once

#include <QSqlRecord>
#include <QString>
#include <QtGlobal>

class QSqlQuery;

class TDataSet
{
public:
    // True when there is no current row: the result was empty, Next() went past the last
    // row, or reading failed (LastError() is then set).
    bool Eof() const { return FbEof; }
    // Moves to the next row. False at the end of data or on an engine error.
    bool Next();

    bool HasField(const QString &AsName) const;
    // Text of the current row's column AsName; NULL reads as an empty text. False (with
    // LastError() "Field 'x' not found" or "no current row") when it cannot be read.
    bool FieldAsString(const QString &AsName, QString &AsValue);
    // Integer of the column; NULL or empty reads as 0. A value that is not an integer fails.
    bool FieldAsInteger(const QString &AsName, qint64 &AiValue);

    const QString &LastError() const { return FsLastError; }

private:
    friend class TDataModuleSql;
    void Reset(QSqlQuery *AQuery);  // after a query ran: takes its record, moves to row one
    void Clear();                   // no result
    int FieldIndex(const QString &AsName);

    QSqlQuery *FQuery = nullptr;
    QSqlRecord FRecord;
    bool FbEof = true;
    QString FsLastError;
};
