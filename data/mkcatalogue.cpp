// Builds a SQLite catalogue file from a SQL text: vireo-mkcatalogue IN.sql OUT.db
// The output is written to a temporary file first and renamed, so a failed build
// never leaves a half-filled catalogue behind.
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cstdio>

// Splits SQL text into statements at semicolons outside quotes and comments.
static QStringList splitStatements(const QString &sql)
{
    QStringList out;
    QString cur;
    QChar quote;
    bool lineComment = false;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (lineComment) {
            if (c == u'\n') lineComment = false;
            continue;
        }
        if (!quote.isNull()) {
            cur += c;
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == u'-' && i + 1 < sql.size() && sql.at(i + 1) == u'-') {
            lineComment = true;
            continue;
        }
        if (c == u'\'' || c == u'"') quote = c;
        if (c == u';') {
            if (!cur.trimmed().isEmpty()) out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty()) out << cur.trimmed();
    return out;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: vireo-mkcatalogue IN.sql OUT.db\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString sql = QString::fromUtf8(in.readAll());
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString tmp = out + QStringLiteral(".tmp");
    QFile::remove(tmp);
    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mk"));
        db.setDatabaseName(tmp);
        if (!db.open()) {
            std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(tmp), qPrintable(db.lastError().text()));
            return 1;
        }
        QSqlQuery q(db);
        // Freed space is zeroed, so the file's bytes depend only on the SQL text: Debian's
        // SQLite does this by default, the copy built into Qt elsewhere (Windows) does not.
        q.exec(QStringLiteral("PRAGMA secure_delete = ON"));
        db.transaction();
        for (const QString &stmt : splitStatements(sql)) {
            if (!q.exec(stmt)) {
                std::fprintf(stderr, "SQL error: %s\nin: %s\n", qPrintable(q.lastError().text()),
                             qPrintable(stmt.left(200)));
                rc = 1;
                break;
            }
        }
        if (rc == 0) db.commit(); else db.rollback();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mk"));
    if (rc != 0) {
        QFile::remove(tmp);
        return rc;
    }
    QFile::remove(out);
    if (!QFile::rename(tmp, out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
