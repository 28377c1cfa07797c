// Comma texts of the parameter grid: the items of a drop-down editor read from a
// parameter's option list, the captions of a radio group, and the value list of a command
// row as it is sent in a save command.
#pragma once

#include <QString>
#include <QStringList>

// Items of a drop-down list: separated by a comma or by a run of blanks and control
// characters (codes 1 to 32); blanks and control characters around a comma are skipped;
// a part starting with a double quote runs to its closing quote, doubled quotes inside
// are undone; a leading comma, two commas in a row or a final comma give an empty item.
QStringList SplitComboItems(const QString &AsText);

// Captions of a radio group: SplitComma (commas, CR and LF; quoted parts kept with their
// quotes; empty parts dropped; blanks stay).
QStringList SplitRadioCaptions(const QString &AsText);

// Values of one command row joined for a save command: texts with a blank or another
// character up to code 32, a comma or a double quote are double-quoted (inner quotes
// doubled); one single empty value gives two double quotes.
QString JoinRowValues(const QStringList &AValues);
