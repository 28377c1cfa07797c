// Lines of a log that hold English prose: three or more lower-case words in a row, the mark of a
// program text that reached a Chinese window without its translation. What the modules and the
// wire carry (AT commands, names, versions, addresses) is upper case or digits and never matches.
//
//   QVERIFY2(UntranslatedLines(log).isEmpty(), qPrintable(UntranslatedLines(log).join('\n')));
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

inline QStringList UntranslatedLines(const QString &AsLog)
{
    static const QRegularExpression prose(QStringLiteral("\\b[a-z]{2,}(?: [a-z]{2,}){2,}\\b"));
    QStringList out;
    for (const QString &line : AsLog.split(u'\n'))
        if (prose.match(line).hasMatch())
            out << line;
    return out;
}
