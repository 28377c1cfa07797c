// The management tool bar under the parameter area: "重启" (bold), "恢复出厂设置",
// "查MAC", "查版本号". Each button stands for one AT text sent to the selected devices.
#pragma once

#include <QWidget>

class QPushButton;

class TMgrToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit TMgrToolBar(QWidget *AParent = nullptr);

    // The button with this caption, or null.
    QPushButton *Button(const QString &AsCaption) const;
    // The AT text of a button caption ("重启" -> "AT+Z\r"); empty for any other text.
    static QString CommandOfCaption(const QString &AsCaption);

Q_SIGNALS:
    void commandClicked(const QString &AsAtText);
};
