// The small pop-up over a device row: the module's MAC as its bold caption at the bottom, its
// name and address, and the buttons 读取 / 设置 (hidden) / 打开网页 / 恢复出厂 / 固件升级. It closes
// by itself a second after it shows unless the mouse rests on it (or the keyboard is in it).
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

    TDevPopup(const QString &AsMac, const QString &AsText, QWidget *AParent = nullptr);

    QString Mac() const { return FsMac; }
    QString Text() const { return FsText; }
    QToolButton *Button(int AiIndex) const;
    QToolButton *CloseButton() const { return FBtnClose; }
    void SetFwUpVisible(bool AbVisible);

    // Where a pop-up of ASize goes for the row ARow (list coordinates) of a list whose screen
    // rectangle is AList: below the row or, with AbUp, above it; its right edge meets the row's.
    static QPoint Placement(const QRect &ARow, const QRect &AList, const QSize &ASize, bool AbUp);

    // Shows without taking the focus; with AbFocus the first visible button takes it (keyboard).
    void Popup(const QPoint &APos, bool AbFocus);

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
    bool FbKeyboard = false; // opened from the keyboard: stays while the focus is in it
};
