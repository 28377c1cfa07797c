#include "uDmSql.h"

#include "model/uOrder.h"
#include "support/uAppFiles.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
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
    FCcpRows.clear();
    FiCcpVersion = -1;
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
    // mode=ro: the catalogue is only read. The engine refuses a missing file instead of
    // creating an empty one, and nothing run on this connection can change the file.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    db.setDatabaseName(QUrl::fromLocalFile(AsPath).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro"));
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

int TDataModuleSql::CommandCount(QString *AsError)
{
    TDataSet *ds = QueryBase(QStringLiteral("SELECT count(*) AS n FROM cmd"), AsError);
    qint64 n = -1;
    if (!ds || ds->Eof() || !ds->FieldAsInteger(QStringLiteral("n"), n)) {
        if (ds && AsError)
            *AsError = ds->LastError();
        return -1;
    }
    return int(n);
}

QString TDataModuleSql::GetCatgRowName(const QString &AsCatgName)
{
    return QStringLiteral("cxGrid_Catg_") + AsCatgName;
}

namespace {

const char *const cParamFields[6] = {"param_caption", "param_hint",    "param_type",
                                     "param_optional", "param_def", "param_own_cmd"};
// The parameter field cParamFields[AiField] of AParam.
void SetParamField(TOdrParam *AParam, int AiField, const QString &AsValue)
{
    switch (AiField) {
    case 0: AParam->SetParamCaption(AsValue); break;
    case 1: AParam->SetParamHint(AsValue); break;
    case 2: AParam->SetParamType(AsValue); break;
    case 3: AParam->SetParamOptional(AsValue); break;
    case 4: AParam->SetParamDef(AsValue); break;
    case 5: AParam->SetParamOwnCmd(AsValue); break;
    default: break;
    }
}

}  // namespace

qint64 TDataModuleSql::DataVersion()
{
    if (!FQuery) return -1;
    // Changes when another connection (another program) commits to the file.
    QSqlQuery q(QSqlDatabase::database(FsConnName, false));
    if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next()) return -1;
    bool ok = false;
    const qint64 v = q.value(0).toLongLong(&ok);
    return ok ? v : -1;
}

bool TDataModuleSql::DefQueryOrders(TOrders *AOrders, QString *AsError)
{
    if (!AOrders) return true;
    const qint64 version = DataVersion();
    if (version >= 0 && version == FiCcpVersion) {
        BuildQueryOrders(AOrders);
        return true;
    }
    FiCcpVersion = -1;
    FCcpRows.clear();
    if (!ReadQueryOrders(AOrders, AsError)) {
        FCcpRows.clear();
        return false;
    }
    FiCcpVersion = version;
    return true;
}

void TDataModuleSql::BuildQueryOrders(TOrders *AOrders) const
{
    AOrders->Clear();
    QHash<QString, TQueryOrder *> byName;
    byName.reserve(int(FCcpRows.size()));
    for (const TCcpRow &row : FCcpRows) {
        TQueryOrder *&order = byName[row.sCmdName];
        if (!order) {
            order = AOrders->AddQuery(row.sCmdName);
            order->SetCatg(row.sCatg);
        }
        if (row.sParamName.isEmpty()) continue;
        TOdrParam *param = order->Params()->Add();
        param->SetParamName(row.sParamName);
        for (int i = 0; i < 6; ++i)
            SetParamField(param, i, row.sFields[i]);
    }
}

bool TDataModuleSql::ReadQueryOrders(TOrders *AOrders, QString *AsError)
{
    TDataSet *ds = QueryCCP(AsError);
    if (!ds) return false;
    AOrders->Clear();

    auto readFailed = [&]() {
        if (AsError) *AsError = ds->LastError();
        return false;
    };
    // Columns are looked up once; a missing one fails through the named read, which says
    // which column it was.
    const QSqlRecord &record = ds->FRecord;
    auto read = [&](int AiIndex, const QString &AsName, QString &AsValue) {
        if (AiIndex < 0 || ds->Eof()) return ds->FieldAsString(AsName, AsValue);
        const QVariant v = FQuery->value(AiIndex);
        AsValue = v.isNull() ? QString() : v.toString();
        return true;
    };
    const QString cmdCol = QStringLiteral("cmd_name"), catgCol = QStringLiteral("cmd_own_category"),
                  paramCol = QStringLiteral("param_name");
    const int cmdIdx = record.indexOf(cmdCol), catgIdx = record.indexOf(catgCol),
              paramIdx = record.indexOf(paramCol);
    QString fieldCols[6];
    int fieldIdx[6];
    for (int i = 0; i < 6; ++i) {
        fieldCols[i] = QString::fromLatin1(cParamFields[i]);
        fieldIdx[i] = record.indexOf(fieldCols[i]);
    }

    QHash<QString, TQueryOrder *> byName;
    for (; !ds->Eof(); ds->Next()) {
        TCcpRow row;
        if (!read(cmdIdx, cmdCol, row.sCmdName)) return readFailed();
        if (row.sCmdName.isEmpty()) continue;
        TQueryOrder *&order = byName[row.sCmdName];
        if (!order) {
            order = AOrders->AddQuery(row.sCmdName);
            if (!read(catgIdx, catgCol, row.sCatg)) return readFailed();
            order->SetCatg(row.sCatg);
        }
        if (!read(paramIdx, paramCol, row.sParamName)) return readFailed();
        if (!row.sParamName.isEmpty()) {
            TOdrParam *param = order->Params()->Add();
            param->SetParamName(row.sParamName);
            for (int i = 0; i < 6; ++i) {
                if (!read(fieldIdx[i], fieldCols[i], row.sFields[i])) return readFailed();
                SetParamField(param, i, row.sFields[i]);
            }
        }
        FCcpRows.push_back(std::move(row));
    }
    if (!ds->LastError().isEmpty()) return readFailed();  // the engine failed while stepping
    return true;
}
