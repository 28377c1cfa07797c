// The main window by keyboard alone: Tab walks the panels in reading order (tool bar, device
// list, parameter grid, send box, log) and every control it reaches, or that can take focus at
// all, has a name for screen readers; the shortcuts are named in the tool tips.
#include "MainParts.h"
#include "support/uIniSettings.h"
#include "ui/devices/uDevListPanel.h"
#include "ui/frame/uLogView.h"
#include "ui/frame/uMain.h"
#include "ui/frame/uSendBox.h"
#include "ui/params/uParamGrid.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

// The name a screen reader says: the accessible name, else what Qt derives (a button's text, a
// buddy label's text).
QString SpokenName(QWidget *AWidget)
{
    // An editable combo box's line edit is spoken as the combo box.
    if (auto *combo = qobject_cast<QComboBox *>(AWidget->parentWidget()); combo && combo->lineEdit() == AWidget)
        AWidget = combo;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(AWidget);
    return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

QString Describe(QWidget *AWidget)
{
    QWidget *parent = AWidget->parentWidget();
    return QStringLiteral("%1 \"%2\" (%3) in %4 (%5)")
        .arg(QLatin1String(AWidget->metaObject()->className()), SpokenName(AWidget), AWidget->objectName(),
             parent ? QLatin1String(parent->metaObject()->className()) : QLatin1String("-"),
             parent ? parent->objectName() : QString());
}

bool IsInside(const QWidget *AWidget, const QWidget *AAncestor)
{
    return AWidget == AAncestor || AAncestor->isAncestorOf(AWidget);
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void tabChainVisitsPanelsInOrder();
    void shortcutsInToolTips();

private:
    QTemporaryDir FDir;
};

void TestKeyboard::initTestCase()
{
    QVERIFY(FDir.isValid());
    IniCreateAndLoad(FDir.filePath(QStringLiteral("Cfg.ini")));
}

void TestKeyboard::cleanupTestCase()
{
    IniSaveAndFree(FDir.filePath(QStringLiteral("Cfg.ini")));
}

void TestKeyboard::tabChainVisitsPanelsInOrder()
{
    TfrmMain win;
    win.resize(1400, 900);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QApplication::setActiveWindow(&win);
    QToolBar *bar = win.findChild<QToolBar *>(QStringLiteral("dxBarManager1Bar1"));
    QVERIFY(bar);
    QWidget *first = bar->widgetForAction(bar->actions().first());
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), first);

    // Walk until the chain comes back to where it started.
    QList<QWidget *> chain{first};
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *w = QApplication::focusWidget();
        QVERIFY(w);
        if (w == first)
            break;
        QVERIFY2(!chain.contains(w), qPrintable(QStringLiteral("Tab loops without the start: ") + Describe(w)));
        chain << w;
    }
    QCOMPARE(QApplication::focusWidget(), first);
    QStringList names;
    for (QWidget *w : chain) {
        names << Describe(w);
        QVERIFY2(!SpokenName(w).isEmpty(), qPrintable(QStringLiteral("no accessible name: ") + Describe(w)));
    }
    qInfo("%s", qPrintable(names.join(QStringLiteral("\n"))));

    // Each panel's main control is reached, in reading order.
    const QList<QPair<const char *, QWidget *>> panels = {
            {"tool bar", bar},
            {"device list", Parts(win).DevList()->View()},
            {"parameter grid", Parts(win).ParamGrid()},
            {"send box", Parts(win).SendBox()->Edit()},
            {"log", Parts(win).LogView()},
    };
    int last = -1;
    for (const auto &p : panels) {
        int at = -1;
        for (int i = 0; i < chain.size() && at < 0; ++i)
            if (IsInside(chain.at(i), p.second))
                at = i;
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("Tab never reaches the %1").arg(QLatin1String(p.first))));
        QVERIFY2(at > last, qPrintable(QStringLiteral("the %1 comes too early").arg(QLatin1String(p.first))));
        last = at;
    }
    // Every tool bar button is in the chain.
    for (QAction *a : bar->actions())
        if (QWidget *w = bar->widgetForAction(a); w && w->isVisible() && w->isEnabled())
            QVERIFY2(chain.contains(w), qPrintable(QStringLiteral("tool bar button not reached: ") + Describe(w)));

    // Whatever can take focus at all has a name, reached by Tab or not (a hidden panel's too).
    // (A combo box's own pop-up list is spoken through the combo box.)
    for (QWidget *w : win.findChildren<QWidget *>())
        if (w->focusPolicy() != Qt::NoFocus && !w->inherits("QMenu") && !w->inherits("QComboBoxListView"))
            QVERIFY2(!SpokenName(w).isEmpty(), qPrintable(QStringLiteral("no accessible name: ") + Describe(w)));
}

void TestKeyboard::shortcutsInToolTips()
{
    TfrmMain win;
    // Every action with a shortcut names it where the operator looks: its tool tip or text.
    int withShortcut = 0;
    for (QAction *a : win.findChildren<QAction *>()) {
        if (a->shortcut().isEmpty())
            continue;
        ++withShortcut;
        const QString key = a->shortcut().toString(QKeySequence::NativeText);
        QVERIFY2(a->toolTip().contains(key) || a->text().contains(key),
                 qPrintable(QStringLiteral("%1: %2 not in \"%3\"").arg(a->text(), key, a->toolTip())));
    }
    QVERIFY(withShortcut >= 2); // F5 and Ctrl+F5 at least
    QVERIFY(Parts(win).SendBox()->SendButton()->text().contains(QStringLiteral("Ctrl+Enter")));
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
