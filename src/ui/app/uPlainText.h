// Texts that came from the network or from a file (module names, versions, values, paths, error
// texts that quote them) are shown as they are, never as markup: a label, a message box or a tool
// tip given "<img src=/etc/...>" would otherwise render it, and load the file.
#pragma once

#include <QLabel>
#include <QString>
#include <QTextDocument>

// A label that shows its text literally.
inline QLabel *PlainLabel(const QString &AsText, QWidget *AParent)
{
    auto *label = new QLabel(AParent);
    label->setTextFormat(Qt::PlainText);
    label->setText(AsText);
    return label;
}

// Tool tips have no plain-text switch: a text that a tool tip would take for markup goes in
// escaped (line breaks kept); any other is shown as it is already.
inline QString PlainToolTip(const QString &AsText)
{
    return Qt::mightBeRichText(AsText) ? Qt::convertFromPlainText(AsText, Qt::WhiteSpaceNormal) : AsText;
}
