// The parameter catalogue: a SQLite file of categories, AT commands and their parameters,
// read (never written) to build the parameter grid and each device's query orders.
//
// The data module owns one connection and one shared result cursor (TDataSet): every query
// replaces the previous result, so a caller reads its rows to the end before the next
// query. Failures are returned as false / nullptr with the error text; nothing throws.
#pragma once

#include "uDataSet.h"

#include <QString>
#include <memory>
#include <vector>

class QSqlQuery;
class TOrders;

class TDataModuleSql
{
public:
    static const QString csDefDbFile;  // "Cmdbase.db", resolved against the working folder
    static const QString csSqlCCP;     // categories, commands and parameters in display order
    static const QString csSqlCatgs;   // every category, by parent identifier then position

    TDataModuleSql();
    ~TDataModuleSql();  // closes the connection
    TDataModuleSql(const TDataModuleSql &) = delete;
    TDataModuleSql &operator=(const TDataModuleSql &) = delete;

    // Opens csDefDbFile; on failure the module stays closed and every query fails.
    bool DataModuleCreate(QString *AsError = nullptr);
    void DataModuleDestroy();

    // Closes the connection, then opens AsDbFile. A missing file is an error: the catalogue
    // is never created. A file that is not a readable SQLite database fails here as well.
    bool SetDatabase(const QString &AsDbFile, QString *AsError = nullptr);
    bool Connected() const;
    const QString &DbFile() const { return FsDbFile; }

    // Runs AsSql and returns the shared cursor on its first row, or nullptr with the
    // engine's error (also on a closed catalogue).
    TDataSet *QueryBase(const QString &AsSql, QString *AsError = nullptr);
    TDataSet *QueryCCP(QString *AsError = nullptr);
    TDataSet *QueryCatgs(QString *AsError = nullptr);
    // How many commands the catalogue holds; -1 (with the engine's error) when it cannot say.
    int CommandCount(QString *AsError = nullptr);

    // Replaces AOrders' content with one query order per catalogue command, each with its
    // parameters in display order. On a query error AOrders is left as it was; on a read
    // error (a missing column) the orders read so far stay.
    bool DefQueryOrders(TOrders *AOrders, QString *AsError = nullptr);

    static QString GetCatgRowName(const QString &AsCatgName);

private:
    // One row of the catalogue query as the orders are built from it. A read keeps the rows
    // of its query while the file is unchanged (the engine's data version says so), so the
    // next read of a device skips the query and the column lookups.
    struct TCcpRow
    {
        QString sCmdName;
        QString sCatg; // read for the row that adds its command only
        QString sParamName;
        QString sFields[6];
    };
    void Close();
    QString Open(const QString &AsPath);  // empty text on success, else why not
    qint64 DataVersion();                 // -1 when it cannot be read
    bool ReadQueryOrders(TOrders *AOrders, QString *AsError);
    void BuildQueryOrders(TOrders *AOrders) const;

    QString FsConnName;
    QString FsDbFile;
    QString FsOpenError;
    std::unique_ptr<QSqlQuery> FQuery;
    TDataSet FDataSet;
    std::vector<TCcpRow> FCcpRows;
    qint64 FiCcpVersion = -1; // data version the rows were read at; -1: none kept
};
