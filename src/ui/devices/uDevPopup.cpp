#include "devices/uDevPopup.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include <QCoreApplication>

#include "app/uPlainText.h"
#include "app/uUiImages.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

TDevPopup::TDevPopup(const QString &AsMac, const QString &AsText, QWidget *AParent, bool AbKeyboard)
    : QFrame(AParent, AbKeyboard ? Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                 : Qt::ToolTip | Qt::FramelessWindowHint),
      FsMac(AsMac),
      FsText(AsText),
      FbKeyboard(AbKeyboard)
{
    setObjectName(QStringLiteral("DevPopup"));
    setAttribute(Qt::WA_ShowWithoutActivating, !AbKeyboard);
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setAccessibleName(AsMac);
    setWindowTitle(QCoreApplication::translate("uDevPopup", "设备 %1").arg(AsMac));

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(6, 4, 6, 6);
    auto *top = new QHBoxLayout;
    // The name and the address came from the network: shown as they are, never as markup.
    auto *text = PlainLabel(QString(AsText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(), this);
    top->addWidget(text, 1);
    FBtnClose = new QToolButton(this);
    FBtnClose->setText(QStringLiteral("×"));
    FBtnClose->setAccessibleName(QCoreApplication::translate("uDevPopup", "关闭"));
    FBtnClose->setToolTip(QCoreApplication::translate("uDevPopup", "关闭（下次弹出在另一侧）"));
    FBtnClose->setAutoRaise(true);
    top->addWidget(FBtnClose, 0, Qt::AlignTop);
    box->addLayout(top);

    static const char *const hints[pbCount] = {
            QT_TRANSLATE_NOOP("uDevPopup", "读取"), QT_TRANSLATE_NOOP("uDevPopup", "设置"),
            QT_TRANSLATE_NOOP("uDevPopup", "打开网页"), QT_TRANSLATE_NOOP("uDevPopup", "恢复出厂"),
            QT_TRANSLATE_NOOP("uDevPopup", "固件升级")};
    static const char *const images[pbCount] = {"read", "set", "web", "reset", "fwup"};
    auto *buttons = new QHBoxLayout;
    for (int i = 0; i < pbCount; ++i) {
        auto *b = new QToolButton(this);
        const QString hint = QCoreApplication::translate("uDevPopup", hints[i]);
        b->setIcon(TUiImages::Tool(QString::fromLatin1(images[i])));
        b->setIconSize(QSize(48, 48));
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->setText(hint);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setFocusPolicy(Qt::StrongFocus);
        connect(b, &QToolButton::clicked, this, [this, i] { Q_EMIT buttonClicked(i, FsMac); });
        buttons->addWidget(b);
        FButtons[i] = b;
    }
    FButtons[pbSet]->setVisible(false);
    box->addLayout(buttons);

    auto *caption = PlainLabel(AsMac, this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setAlignment(Qt::AlignHCenter);
    box->addWidget(caption);

    connect(FBtnClose, &QToolButton::clicked, this, &TDevPopup::closeClicked);
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TDevPopup::AutoCloseTick);
}

QToolButton *TDevPopup::Button(int AiIndex) const
{
    return AiIndex >= 0 && AiIndex < pbCount ? FButtons[AiIndex] : nullptr;
}

void TDevPopup::SetFwUpVisible(bool AbVisible)
{
    FButtons[pbFwUp]->setVisible(AbVisible);
}

QPoint TDevPopup::Placement(const QRect &ARow, const QRect &AList, const QSize &ASize, bool AbUp)
{
    // QRect's right and bottom are inclusive; the row's end is one past them.
    const int rowTop = ARow.top();
    const int rowBottom = ARow.top() + ARow.height();
    const int rowRight = ARow.left() + ARow.width();
    const int h = ARow.height() / 6;
    const int top = AbUp ? AList.top() + rowTop + h - ASize.height() : AList.top() + rowBottom - h;
    const int left = AList.left() + rowRight - ASize.width();
    return QPoint(left, top);
}

void TDevPopup::Popup(const QPoint &APos)
{
    adjustSize();
    // Its right edge meets the row's end; a list narrower than the pop-up (a narrow window) would
    // push it off the screen's left edge, hiding its buttons: it stops at that edge.
    QPoint pos = APos;
    QScreen *screen = QGuiApplication::screenAt(APos + QPoint(width(), 0));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        pos.setX(std::max(pos.x(), screen->availableGeometry().left()));
    move(pos);
    if (QWidget *owner = parentWidget()) {
        // Its place is told relative to the window it belongs to (Wayland places it from that).
        create();
        if (windowHandle() && owner->window()->windowHandle())
            windowHandle()->setTransientParent(owner->window()->windowHandle());
    }
    show();
    if (FbKeyboard) {
        activateWindow();
        FButtons[pbRead]->setFocus();
    }
    FTimer.start(ciAutoCloseMs);
}

void TDevPopup::AutoCloseTick()
{
    // The mouse resting on it, or the keyboard working in it, keeps it open.
    if (frameGeometry().contains(QCursor::pos()) || (FbKeyboard && isAncestorOf(QApplication::focusWidget()))) {
        FTimer.start(ciAutoCloseMs / 4);
        return;
    }
    close();
}

void TDevPopup::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(AEvent);
}
