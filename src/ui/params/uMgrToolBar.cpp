#include "params/uMgrToolBar.h"

#include <QCoreApplication>

#include <QHBoxLayout>
#include <QPushButton>

namespace {

struct TrMgrButton
{
    const char *sCaption; // UTF-8, shown translated
    const char *sAt;      // sent as it is
};

const TrMgrButton cMgrButtons[] = {
        {QT_TRANSLATE_NOOP("uMgrToolBar", "重启"), "AT+Z\r"},
        {QT_TRANSLATE_NOOP("uMgrToolBar", "恢复出厂设置"), "AT+RELD\r"},
        {QT_TRANSLATE_NOOP("uMgrToolBar", "查MAC"), "AT+MAC\r"},
        {QT_TRANSLATE_NOOP("uMgrToolBar", "查版本号"), "AT+VER\r"},
};

QString Shown(const TrMgrButton &AButton)
{
    return QCoreApplication::translate("uMgrToolBar", AButton.sCaption);
}

} // namespace

TMgrToolBar::TMgrToolBar(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("dxBarManagerMgr"));
    setAccessibleName(QCoreApplication::translate("uMgrToolBar", "管理命令"));
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    for (const TrMgrButton &b : cMgrButtons) {
        const QString caption = Shown(b);
        auto *button = new QPushButton(caption, this);
        button->setAccessibleName(caption);
        button->setAutoDefault(false);
        if (&b == &cMgrButtons[0]) { // the restart
            QFont f = button->font();
            f.setBold(true);
            button->setFont(f);
        }
        const QString at = QString::fromLatin1(b.sAt);
        connect(button, &QPushButton::clicked, this, [this, at] { Q_EMIT commandClicked(at); });
        lay->addWidget(button);
    }
    lay->addStretch(1);
}

QPushButton *TMgrToolBar::Button(const QString &AsCaption) const
{
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b->accessibleName() == AsCaption)
            return b;
    return nullptr;
}

QString TMgrToolBar::CommandOfCaption(const QString &AsCaption)
{
    // The caption as shown or its Chinese original.
    for (const TrMgrButton &b : cMgrButtons)
        if (AsCaption == Shown(b) || AsCaption == QString::fromUtf8(b.sCaption))
            return QString::fromLatin1(b.sAt);
    return QString();
}
