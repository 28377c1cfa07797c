#include "sim_catalogue.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

bool SimCatalogue::load(const QString &path, QString *error)
{
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("catalogue %1 not found").arg(path);
        return false;
    }
    const QString conn = QStringLiteral("vireo-sim-") + QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            *error = QStringLiteral("cannot open %1: %2").arg(path, db.lastError().text());
            ok = false;
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral(
                    "SELECT cmd_name FROM cmd GROUP BY cmd_name ORDER BY MIN(cmd_order), cmd_name"))) {
                *error = QStringLiteral("cannot read %1: %2").arg(path, q.lastError().text());
                ok = false;
            }
            while (ok && q.next()) {
                const QString word = q.value(0).toString();
                if (!word.isEmpty() && !find(word))
                    m_commands.push_back(SimCommand{word, {}});
            }
            if (ok && !q.exec(QStringLiteral(
                    "SELECT param_own_cmd, param_name, param_type, param_optional, param_def "
                    "FROM param ORDER BY param_order"))) {
                *error = QStringLiteral("cannot read %1: %2").arg(path, q.lastError().text());
                ok = false;
            }
            while (ok && q.next()) {
                SimCommand *cmd = nullptr;
                for (auto &c : m_commands)
                    if (c.word == q.value(0).toString())
                        cmd = &c;
                if (!cmd || q.value(1).toString().isEmpty())
                    continue;
                SimParam p;
                p.name = q.value(1).toString();
                p.type = q.value(2).toString();
                p.options = splitValues(q.value(3).toString());
                p.def = q.value(4).toString();
                cmd->params.push_back(p);
            }
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

void SimCatalogue::addCommand(SimCommand command)
{
    m_commands.push_back(std::move(command));
}

const SimCommand *SimCatalogue::find(const QString &word) const
{
    for (const auto &c : m_commands)
        if (c.word == word)
            return &c;
    return nullptr;
}

QStringList SimCatalogue::splitValues(const QString &text)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"') {
            if (quoted && i + 1 < text.size() && text.at(i + 1) == u'"') {
                cur += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == u',' && !quoted) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

QString SimCatalogue::joinValues(const QStringList &values)
{
    if (values.size() == 1 && values.front().isEmpty())
        return QStringLiteral("\"\"");
    QStringList out;
    for (const QString &v : values) {
        bool quote = false;
        for (const QChar c : v)
            quote = quote || c == u',' || c == u'"' || c.unicode() <= 0x20;
        out << (quote ? u'"' + QString(v).replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"' : v);
    }
    return out.join(u',');
}

bool SimCatalogue::acceptsValues(const SimCommand &cmd, const QStringList &values, QString *why)
{
    if (cmd.params.empty()) {
        *why = QStringLiteral("command takes no values");
        return false;
    }
    if (values.size() != int(cmd.params.size())) {
        *why = QStringLiteral("%1 values given, %2 expected").arg(values.size()).arg(cmd.params.size());
        return false;
    }
    for (size_t i = 0; i < cmd.params.size(); ++i) {
        const SimParam &p = cmd.params[i];
        const QString &v = values.at(int(i));
        // Modules store bytes: any but the control characters (a value read over the wire
        // holds one character per byte, so nothing above U+00FF arrives).
        for (const QChar c : v) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() > 0xFF) {
                *why = QStringLiteral("value %1 has a character modules do not store").arg(i + 1);
                return false;
            }
        }
        if (p.type == QLatin1String("TcxRadioGroupProperties") && !p.options.isEmpty()
            && !p.options.contains(v)) {
            *why = QStringLiteral("value %1 (%2) is not one of %3").arg(i + 1).arg(v, p.options.join(u'/'));
            return false;
        }
    }
    return true;
}
