// The free-text send box under the log: the text box (16 pt) and its tool bar with
// "发送(Ctrl+Enter)" and "清空". What a send does belongs to whoever connects to the send button;
// Ctrl+Enter presses it while the box or the button has the focus.
#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class TSendBox : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ciEditHeight = 76;
    static constexpr int ciFontPt = 16;

    explicit TSendBox(QWidget *AParent = nullptr);

    QPlainTextEdit *Edit() const { return FEdit; }
    QPushButton *SendButton() const { return FBtnSend; }
    QPushButton *ClearButton() const { return FBtnClear; }

Q_SIGNALS:
    // The box's text was committed (focus left the box, or it was sent): offered to the
    // debug switch.
    void textCommitted(const QString &AsText);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    QPlainTextEdit *FEdit;
    QPushButton *FBtnSend;
    QPushButton *FBtnClear;
};
