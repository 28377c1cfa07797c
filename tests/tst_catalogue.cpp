// The parameter catalogue: the shipped Cmdbase.db, and small catalogues made here for the
// corner cases of the category tree, the query orders built from it and its failures.
#include "catalogue/uDmSql.h"
#include "model/uOrder.h"
#include "support/uPublic.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QCryptographicHash>
#include <QtTest>

namespace {

const QStringList csSchema = {
    "CREATE TABLE category (catg_name TEXT PRIMARY KEY, catg_own_category TEXT, catg_order INTEGER,"
    " catg_expand INTEGER, catg_caption TEXT, catg_hint TEXT)",
    "CREATE TABLE cmd (cmd_name TEXT, cmd_own_category TEXT, cmd_order INTEGER)",
    "CREATE TABLE param (param_name TEXT, param_caption TEXT, param_hint TEXT, param_type TEXT,"
    " param_optional TEXT, param_def TEXT, param_own_cmd TEXT, param_order INTEGER)",
};

// Writes a catalogue file from SQL statements; returns its path (empty on failure).
QString MakeCatalogue(const QTemporaryDir &ADir, const QStringList &AStatements)
{
    static int siSerial = 0;
    const QString path = ADir.filePath(QStringLiteral("cat%1.db").arg(++siSerial));
    const QString conn = QStringLiteral("make-catalogue-%1").arg(siSerial);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString &sql : AStatements) {
            if (ok && !q.exec(sql)) {
                qWarning() << "fixture SQL failed:" << sql << q.lastError().text();
                ok = false;
            }
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return ok ? path : QString();
}

// Writes a catalogue from SQL statements and opens it with ADm; false with AErr set otherwise.
bool OpenCatalogue(TDataModuleSql &ADm, const QTemporaryDir &ADir, const QStringList &AStatements, QString *AErr)
{
    const QString path = MakeCatalogue(ADir, AStatements);
    if (path.isEmpty()) {
        *AErr = QStringLiteral("catalogue file not written");
        return false;
    }
    return ADm.SetDatabase(path, AErr);
}

QString Catg(const QString &AsName, const QString &AsParent, int AiOrder, int AiExpand = 1)
{
    return QStringLiteral("INSERT INTO category VALUES ('%1','%2',%3,%4,'cap %1','hint %1')")
        .arg(AsName, AsParent)
        .arg(AiOrder)
        .arg(AiExpand);
}

QString Cmd(const QString &AsName, const QString &AsCatg, int AiOrder)
{
    return QStringLiteral("INSERT INTO cmd VALUES ('%1','%2',%3)").arg(AsName, AsCatg).arg(AiOrder);
}

QString Param(const QString &AsName, const QString &AsCmd, int AiOrder)
{
    return QStringLiteral("INSERT INTO param VALUES ('%1','c','h','TcxTextEditProperties','','d','%2',%3)")
        .arg(AsName, AsCmd)
        .arg(AiOrder);
}

// "WORD[catg]:p1,p2 WORD2[catg]:" for a whole order collection.
QString Render(const TOrders &AOrders)
{
    QStringList out;
    for (int i = 0; i < AOrders.Count(); ++i) {
        const TQueryOrder *o = OrderAs<TQueryOrder>(AOrders.GetItem(i));
        if (!o) {
            out << QStringLiteral("<not a query order>");
            continue;
        }
        QStringList params;
        for (int k = 0; k < o->Params()->Count(); ++k) params << o->Params()->GetItem(k)->sParamName();
        out << QStringLiteral("%1[%2]:%3").arg(o->sCmdWord(), o->sCatg(), params.join(u','));
    }
    return out.join(u' ');
}

QStringList ReadColumn(TDataSet *ADs, const QString &AsField)
{
    QStringList out;
    QString v;
    for (; ADs && !ADs->Eof(); ADs->Next()) {
        if (!ADs->FieldAsString(AsField, v)) return {QStringLiteral("<error %1>").arg(ADs->LastError())};
        out << v;
    }
    return out;
}

QString BinDir()
{
    const QString env = qEnvironmentVariable("VIREO_BIN_DIR");
    return env.isEmpty() ? QStringLiteral(VIREO_BIN_DIR) : env;
}

}  // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void shippedOrders();
    void shippedContent();
    void shippedCategoryTree();
    void defQueryOrders_data();
    void defQueryOrders();
    void parameterFields();
    void changedFileReadAgain();
    void queryCatgsOrder();
    void sharedCursor();
    void missingFile();
    void openedReadOnly();
    void brokenCatalogues_data();
    void brokenCatalogues();
    void cliListsCatalogue();

private:
    QTemporaryDir FDir;
    QString FsShipped;
};

void TestCatalogue::initTestCase()
{
    QVERIFY(FDir.isValid());
    FsShipped = BinDir() + QStringLiteral("/Cmdbase.db");
    QVERIFY2(QFile::exists(FsShipped), qPrintable(FsShipped));
    QCOMPARE(TDataModuleSql::GetCatgRowName(QStringLiteral("net_ip")), QStringLiteral("cxGrid_Catg_net_ip"));
}

void TestCatalogue::shippedOrders()
{
    TDataModuleSql dm;
    QString err;
    QVERIFY2(dm.SetDatabase(FsShipped, &err), qPrintable(err));
    TOrders orders;
    orders.AddSave(QStringLiteral("OLD"), QStringLiteral("1"));  // replaced by the read
    QVERIFY2(dm.DefQueryOrders(&orders, &err), qPrintable(err));
    QVERIFY(orders.Count() >= 30);

    QSet<QString> words;
    for (int i = 0; i < orders.Count(); ++i) {
        const TQueryOrder *o = OrderAs<TQueryOrder>(orders.GetItem(i));
        QVERIFY(o);
        QVERIFY2(!words.contains(o->sCmdWord()), qPrintable(o->sCmdWord()));
        words.insert(o->sCmdWord());
        QCOMPARE(o->OrderStatus(), osUnExecuted);
        QCOMPARE(o->sToSendText(), QStringLiteral("AT+") + o->sCmdWord() + u'\r');
        QVERIFY(!o->sCatg().isEmpty());
        // Commands sit on leaf categories, so no parameter is read twice.
        QSet<QString> names;
        for (int k = 0; k < o->Params()->Count(); ++k) {
            const TOdrParam *p = o->Params()->GetItem(k);
            QCOMPARE(p->sParamOwnCmd(), o->sCmdWord());
            QVERIFY2(!names.contains(p->sParamName()), qPrintable(o->sCmdWord() + '.' + p->sParamName()));
            names.insert(p->sParamName());
            QVERIFY(p->sParamQueried().isEmpty() && p->sParamChanged().isEmpty());
        }
        QVERIFY2(o->Params()->Count() > 0, qPrintable(o->sCmdWord()));
    }
    QVERIFY(words.contains("VER") && words.contains("MAC"));
    const TQueryOrder *ver = orders.FindQueryCmd("VER");
    QCOMPARE(ver, OrderAs<TQueryOrder>(orders.GetItem(0)));  // system category comes first
    QCOMPARE(ver->Params()->GetItem(0)->sParamCaption(), QStringLiteral("固件版本"));

    // Every command of the table got its order.
    TDataSet *ds = dm.QueryBase(QStringLiteral("SELECT cmd_name FROM cmd"), &err);
    QVERIFY2(ds, qPrintable(err));
    const QStringList all = ReadColumn(ds, "cmd_name");
    QCOMPARE(QSet<QString>(all.begin(), all.end()), words);
}

void TestCatalogue::shippedContent()
{
    TDataModuleSql dm;
    QString err;
    QVERIFY2(dm.SetDatabase(FsShipped, &err), qPrintable(err));
    TDataSet *ds = dm.QueryBase(QStringLiteral("SELECT * FROM param ORDER BY param_own_cmd, param_order"), &err);
    QVERIFY2(ds, qPrintable(err));

    QSet<QString> kinds;
    QString name, type, options, def, cmd, caption, hint;
    for (; !ds->Eof(); ds->Next()) {
        QVERIFY(ds->FieldAsString("param_name", name) && ds->FieldAsString("param_type", type)
                && ds->FieldAsString("param_optional", options) && ds->FieldAsString("param_def", def)
                && ds->FieldAsString("param_own_cmd", cmd) && ds->FieldAsString("param_caption", caption)
                && ds->FieldAsString("param_hint", hint));
        const QString where = cmd + '.' + name;
        QVERIFY2(!caption.isEmpty() && !hint.isEmpty(), qPrintable(where));
        kinds.insert(type);
        // Values travel to the module as ASCII.
        for (QChar c : options + def) QVERIFY2(c.unicode() >= 32 && c.unicode() < 127, qPrintable(where));
        if (name.contains("pass", Qt::CaseInsensitive) || name.contains("pwd", Qt::CaseInsensitive))
            QVERIFY2(def.isEmpty(), qPrintable(where + " has a built-in password"));

        if (type == "TcxRadioGroupProperties") {
            QVERIFY2(SplitComma(options).contains(def), qPrintable(where));
        } else if (type == "TcxComboBoxProperties") {
            QVERIFY2(!options.contains(u' ') && !options.contains(u'"'), qPrintable(where));
            QVERIFY2(options.split(u',').contains(def), qPrintable(where));
        } else {
            QCOMPARE(type, QStringLiteral("TcxTextEditProperties"));
            QVERIFY2(options.isEmpty(), qPrintable(where));
        }
    }
    QVERIFY2(ds->LastError().isEmpty(), qPrintable(ds->LastError()));
    QCOMPARE(kinds.size(), 3);

    // Every parameter belongs to a command of the catalogue.
    ds = dm.QueryBase(QStringLiteral("SELECT param_own_cmd FROM param LEFT JOIN cmd ON cmd_name = param_own_cmd"
                                     " WHERE cmd_name IS NULL"), &err);
    QVERIFY2(ds, qPrintable(err));
    QCOMPARE(ReadColumn(ds, "param_own_cmd"), QStringList());
}

void TestCatalogue::shippedCategoryTree()
{
    TDataModuleSql dm;
    QString err;
    QVERIFY2(dm.SetDatabase(FsShipped, &err), qPrintable(err));
    TDataSet *ds = dm.QueryCatgs(&err);
    QVERIFY2(ds, qPrintable(err));
    // The grid places categories in this order: each parent must already be placed.
    QMap<QString, int> depth{{"Dev", 0}};
    int collapsed = 0, maxDepth = 0;
    QString name, parent, caption;
    qint64 expand = 0;
    for (; !ds->Eof(); ds->Next()) {
        QVERIFY(ds->FieldAsString("catg_name", name) && ds->FieldAsString("catg_own_category", parent)
                && ds->FieldAsString("catg_caption", caption) && ds->FieldAsInteger("catg_expand", expand));
        QVERIFY2(depth.contains(parent), qPrintable(name + " comes before its parent " + parent));
        QVERIFY(!caption.isEmpty());
        depth[name] = depth[parent] + 1;
        maxDepth = qMax(maxDepth, depth[name]);
        if (expand == 0) ++collapsed;
    }
    QVERIFY(depth.size() - 1 >= 6);
    QCOMPARE(maxDepth, 3);
    QVERIFY(collapsed >= 1);
}

void TestCatalogue::defQueryOrders_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("expected");

    QTest::newRow("display order") << QStringList{
        Catg("b", "Dev", 2), Catg("a", "Dev", 1), Cmd("B1", "b", 1), Cmd("A2", "a", 2), Cmd("A1", "a", 1),
        Param("y", "A1", 2), Param("x", "A1", 1)}
                                   << "A1[a]:x,y A2[a]: B1[b]:";
    QTest::newRow("path without commands, command without parameters")
        << QStringList{Catg("top", "Dev", 1), Catg("empty", "top", 1), Catg("leaf", "top", 2), Cmd("C", "leaf", 1)}
        << "C[leaf]:";
    QTest::newRow("five levels deep, not six") << QStringList{
        Catg("l1", "Dev", 1), Catg("l2", "l1", 1), Catg("l3", "l2", 1), Catg("l4", "l3", 1), Catg("l5", "l4", 1),
        Catg("l6", "l5", 1), Cmd("AT5", "l5", 1), Cmd("AT6", "l6", 1), Param("p", "AT5", 1), Param("q", "AT6", 1)}
                                               << "AT5[l5]:p";
    QTest::newRow("command reached by several paths repeats its parameters") << QStringList{
        Catg("p", "Dev", 1), Catg("k1", "p", 1), Catg("k2", "p", 2), Catg("k3", "p", 3), Cmd("M", "p", 1),
        Param("a", "M", 1), Param("b", "M", 2)}
        << "M[p]:a,b,a,b,a,b";
    QTest::newRow("words differing in case") << QStringList{
        Catg("c", "Dev", 1), Cmd("ver", "c", 1), Cmd("VER", "c", 2), Param("lo", "ver", 1), Param("hi", "VER", 1)}
                                             << "ver[c]:lo VER[c]:hi";
    QTest::newRow("orphan categories") << QStringList{
        Catg("c", "Dev", 1), Catg("lost", "nowhere", 1), Catg("under", "lost", 1), Cmd("K", "c", 1),
        Cmd("L", "lost", 1), Cmd("U", "under", 1), Cmd("N", "no_such_catg", 1)}
                                       << "K[c]:";
    QTest::newRow("empty parameter names add nothing") << QStringList{
        Catg("c", "Dev", 1), Cmd("E", "c", 1), Param("", "E", 1), Param("z", "E", 2),
        "INSERT INTO param (param_own_cmd, param_order) VALUES ('E', 3)"}
                                                       << "E[c]:z";
    QTest::newRow("no categories at all") << QStringList{Cmd("X", "Dev", 1)} << "";
}

void TestCatalogue::defQueryOrders()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, expected);
    TDataModuleSql dm;
    QString err;
    QVERIFY2(OpenCatalogue(dm, FDir, csSchema + rows, &err), qPrintable(err));
    TOrders orders;
    QVERIFY2(dm.DefQueryOrders(&orders, &err), qPrintable(err));
    QCOMPARE(Render(orders), expected);
    // Run again on the same collection: rebuilt, not appended.
    QVERIFY2(dm.DefQueryOrders(&orders, &err), qPrintable(err));
    QCOMPARE(Render(orders), expected);
}

void TestCatalogue::parameterFields()
{
    const QStringList rows{Catg("c", "Dev", 1), Cmd("W", "c", 1),
                           "INSERT INTO param VALUES ('n1','cap1','hint1','TcxComboBoxProperties',"
                           "'1,2','2','W',1)",
                           "INSERT INTO param (param_name, param_own_cmd, param_order, param_def)"
                           " VALUES ('n2','W',2,'')",
                           "INSERT INTO param (param_name, param_own_cmd, param_order) VALUES ('n3','W',3)"};
    TDataModuleSql dm;
    QString err;
    QVERIFY2(OpenCatalogue(dm, FDir, csSchema + rows, &err), qPrintable(err));
    TOrders orders;
    QVERIFY2(dm.DefQueryOrders(&orders, &err), qPrintable(err));
    const TQueryOrder *w = orders.FindQueryCmd("W");
    QVERIFY(w);
    QCOMPARE(w->Params()->Count(), 3);
    const TOdrParam *p = w->Params()->GetItem(0);
    QCOMPARE(QStringList({p->sParamName(), p->sParamCaption(), p->sParamHint(), p->sParamType(),
                          p->sParamOptional(), p->sParamDef(), p->sParamOwnCmd()}),
             QStringList({"n1", "cap1", "hint1", "TcxComboBoxProperties", "1,2", "2", "W"}));
    QCOMPARE(w->Params()->sParamsDef(), QStringLiteral("2,,"));  // empty and NULL defaults stay empty
    QCOMPARE(w->Params()->GetItem(2)->sParamCaption(), QString());
}

void TestCatalogue::changedFileReadAgain()
{
    // Reads of an unchanged file are served from the rows of the first one; a change that
    // another program commits between two reads shows in the second.
    const QString path = MakeCatalogue(FDir, csSchema + QStringList{Catg("c", "Dev", 1), Cmd("A", "c", 1),
                                                                    Param("x", "A", 1)});
    QVERIFY(!path.isEmpty());
    TDataModuleSql dm;
    QString err;
    QVERIFY2(dm.SetDatabase(path, &err), qPrintable(err));
    TOrders orders;
    QVERIFY2(dm.DefQueryOrders(&orders, &err), qPrintable(err));
    QCOMPARE(Render(orders), QStringLiteral("A[c]:x"));
    QVERIFY2(dm.DefQueryOrders(&orders, &err), qPrintable(err));
    QCOMPARE(Render(orders), QStringLiteral("A[c]:x"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("editor"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(Cmd("B", "c", 2)) && q.exec(Param("y", "A", 2))
                     && q.exec(QStringLiteral("UPDATE param SET param_def = 'new' WHERE param_name = 'x'")),
                 qPrintable(q.lastError().text()));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("editor"));
    QVERIFY2(dm.DefQueryOrders(&orders, &err), qPrintable(err));
    QCOMPARE(Render(orders), QStringLiteral("A[c]:x,y B[c]:"));
    QCOMPARE(orders.FindQueryCmd("A")->Params()->GetItem(0)->sParamDef(), QStringLiteral("new"));

    // Another file through the same data module: its own rows, none of the first file's.
    const QString other = MakeCatalogue(FDir, csSchema + QStringList{Catg("d", "Dev", 1), Cmd("Z", "d", 1)});
    QVERIFY2(dm.SetDatabase(other, &err), qPrintable(err));
    QVERIFY2(dm.DefQueryOrders(&orders, &err), qPrintable(err));
    QCOMPARE(Render(orders), QStringLiteral("Z[d]:"));
}

void TestCatalogue::queryCatgsOrder()
{
    // By the parent identifier's text, then position; orphans are listed too.
    const QStringList rows{Catg("B", "Dev", 1), Catg("A", "B", 1), Catg("C", "A", 1),
                           Catg("net2", "Dev", 3), Catg("net", "Dev", 2), Catg("o", "zz", 1)};
    TDataModuleSql dm;
    QString err;
    QVERIFY2(OpenCatalogue(dm, FDir, csSchema + rows, &err), qPrintable(err));
    QCOMPARE(ReadColumn(dm.QueryCatgs(&err), "catg_name"), QStringList({"C", "A", "B", "net", "net2", "o"}));
}

void TestCatalogue::sharedCursor()
{
    TDataModuleSql dm, other;
    QString err;
    QVERIFY2(dm.SetDatabase(FsShipped, &err), qPrintable(err));
    const QString path = MakeCatalogue(FDir, csSchema + QStringList{Catg("only", "Dev", 1)});
    QVERIFY2(other.SetDatabase(path, &err), qPrintable(err));  // a second connection beside it

    TDataSet *catgs = dm.QueryCatgs(&err);
    QVERIFY(catgs && !catgs->Eof());
    TDataSet *ccp = dm.QueryCCP(&err);
    QCOMPARE(ccp, catgs);  // one cursor: the earlier result is gone
    QVERIFY(catgs->HasField("cmd_name"));
    QCOMPARE(ReadColumn(other.QueryCatgs(&err), "catg_name"), QStringList({"only"}));

    // Reading past the end or a field of no row is an error, not a crash.
    while (!ccp->Eof()) ccp->Next();
    QString v;
    QVERIFY(!ccp->FieldAsString("cmd_name", v));
    QVERIFY(!ccp->Next());
}

void TestCatalogue::openedReadOnly()
{
    const QString copy = FDir.filePath(QStringLiteral("readonly/Cmdbase.db"));
    QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
    QFile::remove(copy);
    QVERIFY(QFile::copy(FsShipped, copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
    auto digest = [&copy] {
        QFile f(copy);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    };
    const QByteArray before = digest();
    {
        TDataModuleSql dm;
        QVERIFY(dm.SetDatabase(copy));
        // Whatever runs on the module's connection cannot write the catalogue.
        for (const QString &sql : {QStringLiteral("CREATE TABLE scribble(a)"), QStringLiteral("PRAGMA user_version = 7")}) {
            QString err;
            dm.QueryBase(sql, &err);
            QVERIFY2(err.contains(QStringLiteral("readonly"), Qt::CaseInsensitive), qPrintable(sql + QStringLiteral(": ") + err));
        }
        TOrders orders;
        QVERIFY(dm.DefQueryOrders(&orders));
        QVERIFY(orders.Count() > 0);
    }
    QCOMPARE(digest(), before);
    QVERIFY(!QFile::exists(copy + QStringLiteral("-journal")));
}

void TestCatalogue::missingFile()
{
    const QString missing = FDir.filePath(QStringLiteral("nothing/here/Cmdbase.db"));
    const QString missingHere = FDir.filePath(QStringLiteral("Cmdbase.db"));
    TDataModuleSql dm;
    QString err;
    QVERIFY(!dm.SetDatabase(missing, &err));
    QVERIFY2(err.contains(missing), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("unable to open database file")), qPrintable(err));  // the engine's word
    QVERIFY(!dm.Connected());

    // The default name is looked up in the working folder, then beside the program (where
    // the built catalogue lies); it is never created in the working folder.
    const QString oldCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(FDir.path()));
    TDataModuleSql beside;
    const bool openedBeside = beside.DataModuleCreate(&err);
    QDir::setCurrent(BinDir());
    TDataModuleSql good;
    const bool openedShipped = good.DataModuleCreate();
    QDir::setCurrent(oldCwd);
    QVERIFY2(openedBeside, qPrintable(err));
    QVERIFY(!QFile::exists(missingHere));
    QVERIFY(openedShipped);

    // Every query on the closed catalogue fails and leaves the orders alone.
    TOrders orders;
    orders.AddQuery(QStringLiteral("KEEP"));
    err.clear();
    QVERIFY(!dm.QueryCatgs(&err));
    QVERIFY(!err.isEmpty());
    err.clear();
    QVERIFY(!dm.DefQueryOrders(&orders, &err));
    QVERIFY(!err.isEmpty());
    QCOMPARE(Render(orders), QStringLiteral("KEEP[]:"));
}

void TestCatalogue::brokenCatalogues_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("error");

    QTest::newRow("not a database") << QStringList() << false << "not a database";
    QTest::newRow("table missing") << QStringList{csSchema.at(0), csSchema.at(1)} << true << "no such table";
    QTest::newRow("column missing") << QStringList{
        csSchema.at(0), csSchema.at(1),
        "CREATE TABLE param (param_name TEXT, param_caption TEXT, param_type TEXT, param_optional TEXT,"
        " param_def TEXT, param_own_cmd TEXT, param_order INTEGER)",
        Catg("c", "Dev", 1), Cmd("A", "c", 1), Param("p", "A", 1).replace("'h',", "")}
                                    << true << "Field 'param_hint' not found";
}

void TestCatalogue::brokenCatalogues()
{
    QFETCH(QStringList, statements);
    QFETCH(bool, opens);
    QFETCH(QString, error);
    QString path;
    if (statements.isEmpty()) {
        path = FDir.filePath(QStringLiteral("garbage.db"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    } else {
        path = MakeCatalogue(FDir, statements);
        QVERIFY(!path.isEmpty());
    }
    TDataModuleSql dm;
    QString err;
    QCOMPARE(dm.SetDatabase(path, &err), opens);
    TOrders orders;
    if (opens) QVERIFY(!dm.DefQueryOrders(&orders, &err));
    QVERIFY2(err.contains(error), qPrintable(err));
}

void TestCatalogue::cliListsCatalogue()
{
#ifdef Q_OS_WIN
    const QString cli = BinDir() + QStringLiteral("/vireo-cli.exe");
#else
    const QString cli = BinDir() + QStringLiteral("/vireo-cli");
#endif
    if (!QFile::exists(cli)) QSKIP("vireo-cli is not built");
    TDataModuleSql dm;
    QVERIFY(dm.SetDatabase(FsShipped));
    TOrders orders;
    QVERIFY(dm.DefQueryOrders(&orders));

    QProcess p;
    p.start(cli, {"catalogue", "--json"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QJsonArray list = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    QCOMPARE(list.size(), orders.Count());
    for (int i = 0; i < orders.Count(); ++i) {
        const TQueryOrder *o = OrderAs<TQueryOrder>(orders.GetItem(i));
        const QJsonObject item = list.at(i).toObject();
        QCOMPARE(item.value("cmd").toString(), o->sCmdWord());
        QCOMPARE(item.value("params").toArray().size(), o->Params()->Count());
    }

    const QString missing = FDir.filePath(QStringLiteral("none.db"));
    p.start(cli, {"catalogue", "--db", missing});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 3);
    QVERIFY(p.readAllStandardError().contains("unable to open database file"));
    QVERIFY(!QFile::exists(missing));
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
