#pragma once
// An editable combo box whose item list is refilled each time it drops down (mouse or
// keyboard), keeping the typed text: the local address box of the upgrade window and the
// serial port box.

#include <QComboBox>

#include <functional>

class TDropDownCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit TDropDownCombo(QWidget *AParent = nullptr);

    // Called before the list opens; returns the new items.
    void SetRefill(std::function<QStringList()> ARefill) { FRefill = std::move(ARefill); }
    // Replaces the items by the refill's list; the text stays as it was.
    void Refill();

    void showPopup() override;

Q_SIGNALS:
    void droppedDown();

private:
    std::function<QStringList()> FRefill;
};
