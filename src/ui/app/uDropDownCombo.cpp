#include "app/uDropDownCombo.h"

#include <QLineEdit>

TDropDownCombo::TDropDownCombo(QWidget *AParent) : QComboBox(AParent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void TDropDownCombo::Refill()
{
    if (!FRefill)
        return;
    const QString text = currentText();
    const QStringList items = FRefill();
    const QSignalBlocker block(this);
    clear();
    addItems(items);
    // The text is the operator's: the new list does not replace it.
    const int at = findText(text);
    setCurrentIndex(at);
    setEditText(text);
}

void TDropDownCombo::showPopup()
{
    Refill();
    Q_EMIT droppedDown();
    QComboBox::showPopup();
}
