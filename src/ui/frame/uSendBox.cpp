#include "frame/uSendBox.h"

#include <QCoreApplication>

#include "app/uUiImages.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSendBox::TSendBox(QWidget *AParent)
    : QWidget(AParent), FEdit(new QPlainTextEdit(this)),
      FBtnSend(new QPushButton(TUiImages::Tool(QStringLiteral("send")),
                               QCoreApplication::translate("uSendBox", "发送(Ctrl+Enter)"), this)),
      FBtnClear(new QPushButton(TUiImages::Tool(QStringLiteral("clear")),
                                QCoreApplication::translate("uSendBox", "清空"), this))
{
    setObjectName(QStringLiteral("SendBox"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);

    FEdit->setObjectName(QStringLiteral("cxMemoSend"));
    FEdit->setAccessibleName(QCoreApplication::translate("uSendBox", "发送内容"));
    FEdit->setToolTip(QCoreApplication::translate("uSendBox", "Ctrl+Enter 发送"));
    FEdit->setTabChangesFocus(true);
    FEdit->setFrameShape(QFrame::NoFrame);
    QFont f = FEdit->font();
    f.setPointSize(ciFontPt);
    FEdit->setFont(f);
    FEdit->setMinimumHeight(40);
    FEdit->installEventFilter(this);
    box->addWidget(FEdit, 1);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    FBtnSend->setObjectName(QStringLiteral("cxButtonSend"));
    FBtnSend->setAccessibleName(QCoreApplication::translate("uSendBox", "发送(Ctrl+Enter)"));
    FBtnSend->installEventFilter(this);
    FBtnClear->setObjectName(QStringLiteral("cxButton10"));
    FBtnClear->setAccessibleName(QCoreApplication::translate("uSendBox", "清空"));
    bar->addWidget(FBtnSend);
    bar->addWidget(FBtnClear);
    bar->addStretch(1);
    box->addLayout(bar);

    // "清空" empties the box.
    connect(FBtnClear, &QPushButton::clicked, FEdit, &QPlainTextEdit::clear);
    connect(FBtnSend, &QPushButton::pressed, this, [this] { Q_EMIT textCommitted(FEdit->toPlainText()); });
}

bool TSendBox::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            if (FBtnSend->isEnabled())
                FBtnSend->click();
            return true;
        }
    } else if (AEvent->type() == QEvent::FocusOut && AWatched == FEdit) {
        Q_EMIT textCommitted(FEdit->toPlainText());
    }
    return QWidget::eventFilter(AWatched, AEvent);
}
