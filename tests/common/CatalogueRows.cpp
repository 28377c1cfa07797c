#include "CatalogueRows.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

bool WriteCatalogueRows(const QString& APath, const QStringList& ACategories, const QStringList& ACmds,
                        const QStringList& AParams, QString* AsError) {
  QFile::remove(APath);
  const QString conn = QStringLiteral("catrows-") + QUuid::createUuid().toString();
  bool ok = true;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
    db.setDatabaseName(APath);
    ok = db.open();
    if (!ok && AsError)
      *AsError = db.lastError().text();
    QStringList sql = {
        "CREATE TABLE category (catg_name TEXT, catg_own_category TEXT, catg_order INTEGER, "
        "catg_expand INTEGER, catg_caption TEXT, catg_hint TEXT)",
        "CREATE TABLE cmd (cmd_name TEXT, cmd_own_category TEXT, cmd_order INTEGER)",
        "CREATE TABLE param (param_name TEXT, param_caption TEXT, param_hint TEXT, param_type TEXT, "
        "param_optional TEXT, param_def TEXT, param_own_cmd TEXT, param_order INTEGER)",
    };
    for (const QString& r : ACategories)
      sql << "INSERT INTO category VALUES " + r;
    for (const QString& r : ACmds)
      sql << "INSERT INTO cmd VALUES " + r;
    for (const QString& r : AParams)
      sql << "INSERT INTO param VALUES " + r;
    QSqlQuery q(db);
    for (const QString& s : sql) {
      if (!ok)
        break;
      if (!q.exec(s)) {
        ok = false;
        if (AsError)
          *AsError = q.lastError().text() + " in " + s;
      }
    }
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase(conn);
  return ok;
}
