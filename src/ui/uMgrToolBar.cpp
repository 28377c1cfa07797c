#include "uMgrToolBar.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

struct TrMgrButton
{
    const char16_t *sCaption;
    const char *sAt;
};

const TrMgrButton cMgrButtons[] = {
    {u"重启", "AT+Z\r"},
    {u"恢复出厂设置", "AT+RELD\r"},
    {u"查MAC", "AT+MAC\r"},
    {u"查版本号", "AT+VER\r"},
};

} // namespace

TMgrToolBar::TMgrToolBar(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("dxBarManagerMgr"));
    setAccessibleName(QStringLiteral("管理命令"));
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    for (const TrMgrButton &b : cMgrButtons) {
        const QString caption = QString::fromUtf16(b.sCaption);
        auto *button = new QPushButton(caption, this);
        button->setAccessibleName(caption);
        button->setAutoDefault(false);
        if (caption == QStringLiteral("重启")) {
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
    for (const TrMgrButton &b : cMgrButtons)
        if (AsCaption == QString::fromUtf16(b.sCaption))
            return QString::fromLatin1(b.sAt);
    return QString();
}
