// The commands a simulated module understands, with their parameters and defaults,
// read from the parameter catalogue the workbench ships (Cmdbase.db).
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct SimParam
{
    QString name;
    QString type;     // grid editor kind; radio groups only accept one of their options
    QStringList options;
    QString def;
};

struct SimCommand
{
    QString word; // text after "AT+"
    std::vector<SimParam> params;
};

class SimCatalogue
{
public:
    // Reads every command of the catalogue file. False with a reason when the file
    // cannot be opened or lacks the tables.
    bool load(const QString &path, QString *error);
    // Adds one command by hand (tests, or commands the file lacks).
    void addCommand(SimCommand command);

    const SimCommand *find(const QString &word) const;
    const std::vector<SimCommand> &commands() const { return m_commands; }

    // True when the values may be saved to the command; otherwise the reason.
    static bool acceptsValues(const SimCommand &cmd, const QStringList &values, QString *why);
    // Splits a value text at commas outside double quotes; quotes are removed, a doubled
    // quote inside them stands for one.
    static QStringList splitValues(const QString &text);
    // Joins values the way modules write them: separated by commas; a value with a comma, a
    // double quote, a blank or a control character in double quotes (inner quotes doubled);
    // a lone empty value as two double quotes.
    static QString joinValues(const QStringList &values);

private:
    std::vector<SimCommand> m_commands;
};
