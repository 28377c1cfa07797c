#include "TestCatalogue.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

bool WriteTestCatalogue(const QString& APath, QString* AsError) {
  QFile::remove(APath);
  const QString conn = QStringLiteral("testcat-") + QUuid::createUuid().toString();
  bool ok = true;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
    db.setDatabaseName(APath);
    if (!db.open()) {
      ok = false;
      if (AsError)
        *AsError = db.lastError().text();
    }
    const QStringList sql = {
        "CREATE TABLE category (catg_name TEXT, catg_own_category TEXT, catg_order INTEGER, "
        "catg_expand INTEGER, catg_caption TEXT, catg_hint TEXT)",
        "CREATE TABLE cmd (cmd_name TEXT, cmd_own_category TEXT, cmd_order INTEGER)",
        "CREATE TABLE param (param_name TEXT, param_caption TEXT, param_hint TEXT, param_type TEXT, "
        "param_optional TEXT, param_def TEXT, param_own_cmd TEXT, param_order INTEGER)",
        "INSERT INTO category VALUES ('Serial','Dev',1,1,'串口',''), ('Net','Dev',2,1,'网络','')",
        "INSERT INTO cmd VALUES ('UART','Serial',1), ('NAME','Net',2), ('MODE','Net',3), "
        "('PORT','Net',4), ('SOCK','Net',5)",
        "INSERT INTO param VALUES "
        "('baud','波特率','','TcxComboBoxProperties','9600,57600,115200','115200','UART',1),"
        "('format','格式','','TcxRadioGroupProperties','8N1,7E1,8O1','8N1','UART',2),"
        "('name','名称','','TcxTextEditProperties','','VIREO','NAME',1),"
        "('mode','模式','','TcxRadioGroupProperties','TCPS,TCPC,UDP','TCPS','MODE',1),"
        "('port','端口','','TcxTextEditProperties','','8899','PORT',1),"
        "('proto','协议','','TcxRadioGroupProperties','TCP,UDP','TCP','SOCK',1),"
        "('host','地址','','TcxTextEditProperties','','10.0.0.9','SOCK',2),"
        "('rport','端口','','TcxTextEditProperties','','8899','SOCK',3)",
    };
    for (const QString& s : sql) {
      if (!ok)
        break;
      QSqlQuery q(db);
      if (!q.exec(s)) {
        ok = false;
        if (AsError)
          *AsError = q.lastError().text();
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(conn);
  return ok;
}
