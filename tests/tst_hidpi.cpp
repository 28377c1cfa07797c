// The main window at a screen scale of 2: the run-time images are drawn per device pixel (not
// enlarged from one logical pixel each) and no caption of a label or button is cut.
#include "support/uIniSettings.h"
#include "ui/app/uUiImages.h"
#include "ui/devices/uDevListPanel.h"
#include "ui/frame/uMain.h"
#include "ui/params/uGridImages.h"
#include "ui/upgrade/uStepBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

class TestHiDpi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void imagesPerDevicePixel();
    void captionsNotCut();

private:
    QTemporaryDir FDir;
};

void TestHiDpi::initTestCase()
{
    QVERIFY(FDir.isValid());
    QCOMPARE(qGuiApp->devicePixelRatio(), 2.0);
    IniCreateAndLoad(FDir.filePath(QStringLiteral("Cfg.ini")));
}

void TestHiDpi::cleanupTestCase()
{
    IniSaveAndFree(FDir.filePath(QStringLiteral("Cfg.ini")));
}

void TestHiDpi::imagesPerDevicePixel()
{
    QCOMPARE(UiImageScale(), 2);
    const QPixmap tool = TUiImages::Tool(QStringLiteral("search")).pixmap(QSize(32, 32), 2.0);
    QCOMPARE(tool.size(), QSize(64, 64));
    for (const QPixmap &pm : {GridImage(TUiImages::imChecked, 20), TStepBar::FailureImage(16)}) {
        QCOMPARE(pm.devicePixelRatio(), 2.0);
        QCOMPARE(pm.deviceIndependentSize().toSize().width(), pm.width() / 2);
        // Drawn, not blank.
        const QImage img = pm.toImage();
        QVERIFY(img.pixelColor(img.width() / 2, img.height() / 2).alpha() > 0);
    }
}

void TestHiDpi::captionsNotCut()
{
    TfrmMain win;
    win.setWindowState(Qt::WindowNoState); // not maximized on the small offscreen screen
    win.resize(1400, 900);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QStringList cut;
    for (QWidget *w : win.findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w); l && !l->wordWrap())
            text = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        if (text.isEmpty())
            continue;
        const QSize need = w->minimumSizeHint().isValid() ? w->minimumSizeHint() : w->sizeHint();
        if (w->width() < need.width() || w->height() < need.height())
            cut << QStringLiteral("%1 \"%2\": %3x%4 < %5x%6")
                            .arg(QLatin1String(w->metaObject()->className()), text)
                            .arg(w->width())
                            .arg(w->height())
                            .arg(need.width())
                            .arg(need.height());
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
}

int main(int argc, char *argv[])
{
    // The scale must be known before the application exists.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"
