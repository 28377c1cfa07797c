#include "uDmSql.h"

#include "model/uOrder.h"
#include "support/uAppFiles.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

const QString TDataModuleSql::csDefDbFile = QStringLiteral("Cmdbase.db");

// Every path of up to five category levels below 'Dev', with each command of any category
// on the path and each parameter of that command.
const QString TDataModuleSql::csSqlCCP = QStringLiteral(
    "SELECT * FROM category AS a"
    " LEFT JOIN category AS b ON b.catg_own_category = a.catg_name"
    " LEFT JOIN category AS c ON c.catg_own_category = b.catg_name"
    " LEFT JOIN category AS d ON d.catg_own_category = c.catg_name"
    " LEFT JOIN category AS e ON e.catg_own_category = d.catg_name"
    " LEFT JOIN cmd ON cmd_own_category = a.catg_name OR cmd_own_category = b.catg_name"
    " OR cmd_own_category = c.catg_name OR cmd_own_category = d.catg_name"
    " OR cmd_own_category = e.catg_name"
    " LEFT JOIN param ON param_own_cmd = cmd_name"
    " WHERE a.catg_own_category = 'Dev'"
    " ORDER BY a.catg_order, b.catg_order, c.catg_order, d.catg_order, e.catg_order,"
    " cmd_order, param_order");

const QString TDataModuleSql::csSqlCatgs = QStringLiteral(
    "SELECT * FROM category ORDER BY catg_own_category, catg_order");

namespace {

QAtomicInteger<int> giConnSerial;

}  // namespace

TDataModuleSql::TDataModuleSql()
    : FsConnName(QStringLiteral("vireo-catalogue-%1").arg(giConnSerial.fetchAndAddRelaxed(1)))
{
}

TDataModuleSql::~TDataModuleSql()
{
    DataModuleDestroy();
}

bool TDataModuleSql::DataModuleCreate(QString *AsError)
{
    return SetDatabase(FindCatalogueFile(csDefDbFile), AsError);
}

void TDataModuleSql::DataModuleDestroy()
{
    Close();
}

void TDataModuleSql::Close()
{
    FDataSet.Clear();
    FQuery.reset();
    if (QSqlDatabase::contains(FsConnName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(FsConnName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(FsConnName);
    }
}

bool TDataModuleSql::Connected() const
{
    return FQuery != nullptr;
}

bool TDataModuleSql::SetDatabase(const QString &AsDbFile, QString *AsError)
{
    Close();
    FsDbFile = AsDbFile;
    FsOpenError.clear();
    const QString why = Open(QFileInfo(AsDbFile).absoluteFilePath());
    if (why.isEmpty()) return true;
    Close();  // every handle on the connection is gone by now
    FsOpenError = QStringLiteral("Unable to open the catalogue %1: %2").arg(AsDbFile, why);
    if (AsError) *AsError = FsOpenError;
    return false;
}

QString TDataModuleSql::Open(const QString &AsPath)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FsConnName);
    if (!db.isValid()) return QStringLiteral("the SQLite driver is not available");
    // mode=rw: the engine refuses a missing file instead of creating an empty one.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    db.setDatabaseName(QUrl::fromLocalFile(AsPath).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    if (!db.open()) return db.lastError().text();
    // SQLite reads the file lazily: make it show now whether this is a database at all.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) return probe.lastError().text();
    FQuery = std::make_unique<QSqlQuery>(db);
    return QString();
}

TDataSet *TDataModuleSql::QueryBase(const QString &AsSql, QString *AsError)
{
    FDataSet.Clear();
    if (!FQuery) {
        const QString err = FsOpenError.isEmpty()
                                ? QStringLiteral("The catalogue database is not open")
                                : FsOpenError;
        if (AsError) *AsError = err;
        return nullptr;
    }
    FQuery->finish();
    FQuery->setForwardOnly(true);
    if (!FQuery->exec(AsSql)) {
        if (AsError) *AsError = FQuery->lastError().text();
        return nullptr;
    }
    FDataSet.Reset(FQuery.get());
    if (!FDataSet.LastError().isEmpty()) {
        if (AsError) *AsError = FDataSet.LastError();
        FDataSet.Clear();
        return nullptr;
    }
    return &FDataSet;
}

TDataSet *TDataModuleSql::QueryCCP(QString *AsError)
{
    return QueryBase(csSqlCCP, AsError);
}

TDataSet *TDataModuleSql::QueryCatgs(QString *AsError)
{
    return QueryBase(csSqlCatgs, AsError);
}

QString TDataModuleSql::GetCatgRowName(const QString &AsCatgName)
{
    return QStringLiteral("cxGrid_Catg_") + AsCatgName;
}

bool TDataModuleSql::DefQueryOrders(TOrders *AOrders, QString *AsError)
{
    if (!AOrders) return true;
    TDataSet *ds = QueryCCP(AsError);
    if (!ds) return false;
    AOrders->Clear();

    auto readFailed = [&]() {
        if (AsError) *AsError = ds->LastError();
        return false;
    };
    QString cmdName, paramName, text;
    for (; !ds->Eof(); ds->Next()) {
        if (!ds->FieldAsString(QStringLiteral("cmd_name"), cmdName)) return readFailed();
        if (cmdName.isEmpty()) continue;
        TQueryOrder *order = AOrders->FindQueryCmd(cmdName);
        if (!order) {
            order = AOrders->AddQuery(cmdName);
            if (!ds->FieldAsString(QStringLiteral("cmd_own_category"), text)) return readFailed();
            order->SetCatg(text);
        }
        if (!ds->FieldAsString(QStringLiteral("param_name"), paramName)) return readFailed();
        if (paramName.isEmpty()) continue;

        TOdrParam *param = order->Params()->Add();
        param->SetParamName(paramName);
        const struct
        {
            const char *sField;
            void (TOdrParam::*Set)(const QString &);
        } fields[] = {
            {"param_caption", &TOdrParam::SetParamCaption},
            {"param_hint", &TOdrParam::SetParamHint},
            {"param_type", &TOdrParam::SetParamType},
            {"param_optional", &TOdrParam::SetParamOptional},
            {"param_def", &TOdrParam::SetParamDef},
            {"param_own_cmd", &TOdrParam::SetParamOwnCmd},
        };
        for (const auto &f : fields) {
            if (!ds->FieldAsString(QString::fromLatin1(f.sField), text)) return readFailed();
            (param->*f.Set)(text);
        }
    }
    if (!ds->LastError().isEmpty()) return readFailed();  // the engine failed while stepping
    return true;
}
