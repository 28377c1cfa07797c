// The small pop-up over a device row: the module's MAC as its bold caption at the bottom, its
// name and address, and the buttons 读取 / 设置 (hidden) / 打开网页 / 恢复出厂 / 固件升级. It closes
// by itself a second after it shows unless the mouse rests on it (or the keyboard is in it).
//
// It belongs to its parent's window (its transient parent) and is placed beside its row in
// screen coordinates. On X11 any window can be placed so; a Wayland compositor places only a
// pop-up surface where the program asks, relative to its parent (a tool window is a top-level
// window there, put where the compositor likes). So the pop-up the mouse opens is a tool tip
// window, which Wayland shows as a pop-up surface without an input grab. The one the keyboard
// opens must take the keyboard focus, which a pop-up surface without a grab never gets: it
// stays a tool window.
#pragma once

#include <QFrame>
#include <QTimer>

class QLabel;
class QToolButton;

class TDevPopup : public QFrame
{
    Q_OBJECT
public:
    enum TeButton { pbRead = 0, pbSet = 1, pbWeb = 2, pbReset = 3, pbFwUp = 4, pbCount = 5 };
    static constexpr int ciAutoCloseMs = 1000;

    // AbKeyboard: opened from the keyboard, the pop-up takes the focus.
    TDevPopup(const QString &AsMac, const QString &AsText, QWidget *AParent = nullptr, bool AbKeyboard = false);

    QString Mac() const { return FsMac; }
    QString Text() const { return FsText; }
    QToolButton *Button(int AiIndex) const;
    QToolButton *CloseButton() const { return FBtnClose; }
    void SetFwUpVisible(bool AbVisible);

    // Where a pop-up of ASize goes for the row ARow (list coordinates) of a list whose screen
    // rectangle is AList: below the row or, with AbUp, above it; its right edge meets the row's.
    static QPoint Placement(const QRect &ARow, const QRect &AList, const QSize &ASize, bool AbUp);

    // Shows at APos (screen coordinates); opened from the keyboard, the first button takes the
    // focus, else it shows without taking it.
    void Popup(const QPoint &APos);
    bool Keyboard() const { return FbKeyboard; }

Q_SIGNALS:
    void buttonClicked(int AiIndex, const QString &AsMac);
    void closeClicked();

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    void AutoCloseTick();

    QString FsMac;
    QString FsText;
    QToolButton *FButtons[pbCount];
    QToolButton *FBtnClose;
    QTimer FTimer;
    bool FbKeyboard; // opened from the keyboard: stays while the focus is in it
};
