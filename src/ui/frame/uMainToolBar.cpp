#include "frame/uMainToolBar.h"

#include "app/uUiImages.h"
#include "devices/uSearchSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace {} // namespace

TMainToolBar::TMainToolBar(QWidget *AParent) : QToolBar(QCoreApplication::translate("uMainToolBar", "工具栏"), AParent)
{
    setObjectName(QStringLiteral("dxBarManager1Bar1"));
    setAccessibleName(QCoreApplication::translate("uMainToolBar", "工具栏"));
    setIconSize(QSize(32, 32));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setMovable(false);

    auto make = [this](const QString &AsText, const char *AsIcon, const char *AsName) {
        auto *a = new QAction(TUiImages::Tool(QString::fromLatin1(AsIcon)), AsText, this);
        a->setObjectName(QString::fromLatin1(AsName));
        addAction(a);
        return a;
    };
    FActUseUdp = make(QCoreApplication::translate("uMainToolBar", "通过网络操作"), "udp", "ActionUseUdp");
    FActUseUart = make(QCoreApplication::translate("uMainToolBar", "通过串口操作"), "uart", "ActionUseUart");
    FModeGroup = new QActionGroup(this);
    for (QAction *a : {FActUseUdp, FActUseUart}) {
        a->setCheckable(true);
        FModeGroup->addAction(a);
    }
    FActUseUdp->setChecked(true);
    FActSearch = make(QCoreApplication::translate("uMainToolBar", "刷新设备列表"), "search", "ActionSearch");
    FActSearch->setShortcut(QKeySequence(Qt::Key_F5));
    FActSerial = make(QCoreApplication::translate("uMainToolBar", "打开串口"), "serial", "ActionUartOpen");
    FActEnCfg = make(QCoreApplication::translate("uMainToolBar", "进入配置状态"), "encfg", "ActionEnCfg");
    FActQuery = make(QCoreApplication::translate("uMainToolBar", "读取参数"), "query", "ActionUartQuery");
    FActEntm = make(QCoreApplication::translate("uMainToolBar", "退出配置状态"), "entm", "ActionEntm");
    FActFwUp = make(QCoreApplication::translate("uMainToolBar", "手动固件升级"), "fwup", "ActionFwUp");
    FActFleet = make(QCoreApplication::translate("uMainToolBar", "批量操作"), "fleet", "ActionFleet");
    FActUiDebug = make(QStringLiteral("UI debug"), "debug", "dxBarLargeButtonUiDebug");
    FActExport = make(QCoreApplication::translate("uMainToolBar", "导出"), "export", "ActionExport");
    FActImport = make(QCoreApplication::translate("uMainToolBar", "导入"), "import", "ActionImport");
    // Press-and-stay pair: at most one of them is down.
    FPortGroup = new QActionGroup(this);
    FPortGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction *a : {FActExport, FActImport}) {
        a->setCheckable(true);
        FPortGroup->addAction(a);
    }

    // The search settings drop down under "刷新设备列表".
    FSearchMenu = new QMenu(this);
    FSearchMenu->setObjectName(QStringLiteral("dxBarPopupMenuSearch"));
    FSearchSettings = new TSearchSettings(FSearchMenu);
    auto *wa = new QWidgetAction(FSearchMenu);
    wa->setDefaultWidget(FSearchSettings);
    FSearchMenu->addAction(wa);
    ButtonOf(FActSearch)->setMenu(FSearchMenu);
    ButtonOf(FActSearch)->setPopupMode(QToolButton::MenuButtonPopup);
    // Keyboard paths to the drop-downs: assistive technology cannot open them.
    FActSearchSettings = new QAction(QCoreApplication::translate("uMainToolBar", "设置搜索参数"), this);
    FActSearchSettings->setObjectName(QStringLiteral("ActionSearchSettings"));
    FActSearchSettings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F5));
    FActSearch->setToolTip(QCoreApplication::translate("uMainToolBar", "刷新设备列表 (F5)；设置搜索参数 (Ctrl+F5)"));

    FSerialMenu = new QMenu(this);
    FSerialMenu->setObjectName(QStringLiteral("dxBarPopupMenuSerial"));
    ButtonOf(FActSerial)->setMenu(FSerialMenu);
    ButtonOf(FActSerial)->setPopupMode(QToolButton::MenuButtonPopup);
    FActSerialSettings = new QAction(QCoreApplication::translate("uMainToolBar", "设置串口参数"), this);
    FActSerialSettings->setObjectName(QStringLiteral("ActionSerialSettings"));
    FActSerialSettings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6));
    FActSerial->setToolTip(QCoreApplication::translate("uMainToolBar", "打开/关闭串口；设置串口参数 (Ctrl+F6)"));

    for (QAction *a : actions())
        if (QWidget *w = widgetForAction(a)) {
            w->setAccessibleName(a->text());
            w->setFocusPolicy(Qt::TabFocus); // tool bars leave their buttons out of the Tab chain
        }
}

void TMainToolBar::SetFleetMenu(QMenu *AMenu)
{
    if (QToolButton *b = ButtonOf(FActFleet)) {
        b->setMenu(AMenu);
        b->setPopupMode(QToolButton::InstantPopup); // a press (or Space) opens the menu
    }
}

QToolButton *TMainToolBar::ButtonOf(QAction *AAction) const
{
    return qobject_cast<QToolButton *>(widgetForAction(AAction));
}

void TMainToolBar::SetUiMode(bool AbUdp)
{
    FActFwUp->setVisible(AbUdp);
    FActSearch->setVisible(AbUdp);
    for (QAction *a : {FActSerial, FActQuery, FActEnCfg, FActEntm})
        a->setVisible(!AbUdp);
    FActUiDebug->setVisible(false);
}

void TMainToolBar::PopupSearchSettings()
{
    if (!FActSearch->isVisible())
        return;
    QToolButton *button = ButtonOf(FActSearch);
    FSearchMenu->popup(button->mapToGlobal(QPoint(0, button->height())));
    FSearchSettings->SearchWordEdit()->setFocus(Qt::ShortcutFocusReason);
}

void TMainToolBar::PopupSerialMenu(QWidget *AFocus)
{
    if (!FActSerial->isVisible())
        return;
    QToolButton *button = ButtonOf(FActSerial);
    FSerialMenu->popup(button->mapToGlobal(QPoint(0, button->height())));
    if (AFocus)
        AFocus->setFocus(Qt::ShortcutFocusReason);
}
