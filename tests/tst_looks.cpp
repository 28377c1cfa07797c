// Colours on a light and a dark palette: the contrast of every fixed colour the windows draw
// text in (log lines, grid cells, the import caption) against the background it is drawn on,
// measured on the colours the widgets really use.
#include "support/uLogPane.h"
#include "support/uRichEditCtrl.h"
#include "ui/app/uUiColours.h"
#include "ui/files/uImportGroup.h"
#include "ui/frame/uLogView.h"
#include "ui/params/uParamGridDelegate.h"
#include "ui/params/uParamGridModel.h"
#include "ui/params/uParamRowEditor.h"

#include <QApplication>
#include <QLabel>
#include <QTextBlock>
#include <QtTest>

namespace {

// The system's own red (255,0,0) stays as it is on the light palette: 4.0:1 on white, 3.5:1 on
// the window grey. Bold, as it always is there, it still reads.
constexpr double cdOwnRedOnLight = 3.4;

QColor LineColour(TLogView &AView, int AiLine)
{
    const QTextBlock b = AView.document()->findBlockByNumber(AiLine);
    const QTextCharFormat f = b.begin().fragment().charFormat();
    return f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color()
                                                      : AView.palette().color(QPalette::Text);
}

} // namespace

class TestLooks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contrastFormula();
    void readableColour();
    void paletteChoice_data();
    void paletteChoice();
    void styledColoursReadable_data();
    void styledColoursReadable();
};

void TestLooks::contrastFormula()
{
    // Known values of the WCAG formula.
    QCOMPARE(qRound(ContrastRatio(Qt::black, Qt::white) * 100), 2100);
    QCOMPARE(qRound(ContrastRatio(QColor(255, 0, 0), Qt::white) * 100), 400);
    QCOMPARE(qRound(ContrastRatio(QColor(0, 0, 255), Qt::white) * 100), 859);
    QCOMPARE(qRound(ContrastRatio(QColor(0, 128, 0), Qt::white) * 100), 514);
    QCOMPARE(ContrastRatio(QColor(10, 20, 30), QColor(10, 20, 30)), 1.0);
    QVERIFY(IsDarkBackground(QColor(30, 30, 30)));
    QVERIFY(!IsDarkBackground(QColor(239, 239, 239)));
}

void TestLooks::readableColour()
{
    const QColor dark(30, 30, 30), light(Qt::white);
    // Light background: the fixed colour as it is, even below the ratio.
    QCOMPARE(ReadableColour(QColor(255, 0, 0), light), QColor(255, 0, 0));
    // Dark background: lightened just enough, hue kept; one that reads is left alone.
    for (const QColor c : {QColor(0, 0, 255), QColor(0, 128, 0), QColor(255, 0, 0), QColor(200, 0, 0)}) {
        const QColor shown = ReadableColour(c, dark);
        QVERIFY2(ContrastRatio(shown, dark) >= cdMinTextContrast, qPrintable(shown.name()));
        QVERIFY2(ContrastRatio(shown, dark) < cdMinTextContrast + 1.0, qPrintable(shown.name())); // not washed out
        QCOMPARE(shown.hslHue(), c.hslHue());
    }
    QCOMPARE(ReadableColour(QColor(255, 255, 0), dark), QColor(255, 255, 0));
    // A background no colour reaches the ratio on: white, the best there is.
    QCOMPARE(ReadableColour(QColor(255, 0, 0), QColor(110, 110, 110), 20), QColor(Qt::white));
}

void TestLooks::paletteChoice_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("choice");
    QTest::newRow("empty") << "" << true << int(pcDesktop);
    QTest::newRow("desktop") << "desktop" << true << int(pcDesktop);
    QTest::newRow("Dark") << " Dark " << true << int(pcDark);
    QTest::newRow("light") << "light" << true << int(pcLight);
    QTest::newRow("bad") << "black" << false << -1;
}

void TestLooks::paletteChoice()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, choice);
    TePaletteChoice c = TePaletteChoice(-1);
    QCOMPARE(ParsePaletteChoice(text, c), ok);
    if (ok)
        QCOMPARE(int(c), choice);
}

void TestLooks::styledColoursReadable_data()
{
    QTest::addColumn<int>("choice");
    QTest::newRow("light") << int(pcLight);
    QTest::newRow("dark") << int(pcDark);
}

void TestLooks::styledColoursReadable()
{
    QFETCH(int, choice);
    // The import group is built on the other palette first: its caption must follow the change.
    ApplyPaletteChoice(choice == pcDark ? pcLight : pcDark);
    TImportGroup import;
    import.LabelCaption()->setText(QStringLiteral("已选择 2 个设备"));
    ApplyPaletteChoice(TePaletteChoice(choice));
    const QPalette pal = QApplication::palette();
    QCOMPARE(IsDarkBackground(pal.color(QPalette::Base)), choice == pcDark);
    const bool light = choice == pcLight;
    struct TrCase {
        const char *name;
        QColor text, back;
        double min;
    };
    std::vector<TrCase> cases;

    // The palette's own pairs.
    cases.push_back({"text", pal.color(QPalette::Text), pal.color(QPalette::Base), cdMinTextContrast});
    cases.push_back({"window text", pal.color(QPalette::WindowText), pal.color(QPalette::Window), cdMinTextContrast});
    cases.push_back({"selected", pal.color(QPalette::HighlightedText), pal.color(QPalette::Highlight), cdMinTextContrast});
    cases.push_back({"button", pal.color(QPalette::ButtonText), pal.color(QPalette::Button), cdMinTextContrast});

    // Log: one line of each kind, read back from the document the view draws.
    TLogView view;
    auto *log = new TRichEditCtrl(view.Pane(), QString());
    log->SetHeadFilter(TsetHeadType{htNull});
    log->AddTx(QStringLiteral("tx"));
    log->AddRxOk(QStringLiteral("rx"));
    log->AddWarn(QStringLiteral("warn"));
    log->AddOk(QStringLiteral("ok"));
    log->AddHint(QStringLiteral("hint"));
    view.Pane()->Flush();
    QCOMPARE(view.LineCount(), qint64(5));
    const QColor base = view.palette().color(QPalette::Base);
    cases.push_back({"log tx (blue)", LineColour(view, 0), base, cdMinTextContrast});
    cases.push_back({"log rx (green)", LineColour(view, 1), base, cdMinTextContrast});
    cases.push_back({"log warning (red)", LineColour(view, 2), base, light ? cdOwnRedOnLight : cdMinTextContrast});
    cases.push_back({"log success (green)", LineColour(view, 3), base, cdMinTextContrast});
    cases.push_back({"log hint", LineColour(view, 4), base, cdMinTextContrast});
    if (light) // the system's own colours on the light palette
        QCOMPARE(LineColour(view, 0), QColor(0, 0, 255));

    // Grid: the red caption of the selection row and the styled value cells.
    TParamGridModel model;
    TParamGridDelegate delegate(&model);
    TGridRow *sel = model.AddRow(nullptr, rkCategory, QStringLiteral("sel"));
    sel->sCaption = QStringLiteral("已选择设备");
    sel->bCaptionImp = true;
    TGridRow *cat = model.AddRow(nullptr, rkCategory, QStringLiteral("cat"));
    TGridRow *cmd = model.AddRow(cat, rkCommand, QStringLiteral("cmd"));
    const QModelIndex selCaption = model.IndexOf(sel);
    cases.push_back({"grid selection caption (red)", delegate.CellTextColour(selCaption, pal),
                     delegate.CellBackColour(selCaption, pal), light ? cdOwnRedOnLight : cdMinTextContrast});
    if (light)
        QCOMPARE(delegate.CellTextColour(selCaption, pal), QColor(Qt::red));
    const QModelIndex value = model.IndexOf(cmd, TParamGridModel::ColValue);
    cases.push_back({"grid plain cell", delegate.CellTextColour(value, pal), delegate.CellBackColour(value, pal),
                     cdMinTextContrast});
    model.SetStyle(cmd, cxStyleWaitQueryResult);
    cases.push_back({"grid waiting cell", delegate.CellTextColour(value, pal), delegate.CellBackColour(value, pal),
                     cdMinTextContrast});
    // White on red: the system's own pair, the same on every palette (4.0:1).
    model.SetStyle(cmd, cxStyleQueryResultFailure);
    cases.push_back({"grid failed cell", delegate.CellTextColour(value, pal), delegate.CellBackColour(value, pal),
                     cdOwnRedOnLight});

    // The import group's red bold caption against the window it sits on.
    cases.push_back({"import caption (red)", import.LabelCaption()->palette().color(QPalette::WindowText),
                     pal.color(QPalette::Window), light ? cdOwnRedOnLight : cdMinTextContrast});
    if (light)
        QCOMPARE(import.LabelCaption()->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    for (const TrCase &c : cases) {
        const double ratio = ContrastRatio(c.text, c.back);
        qInfo("%-30s %s on %s: %.2f", c.name, qPrintable(c.text.name()), qPrintable(c.back.name()), ratio);
        QVERIFY2(ratio >= c.min, qPrintable(QStringLiteral("%1: %2 on %3 is %4:1")
                                                .arg(QLatin1String(c.name), c.text.name(), c.back.name())
                                                .arg(ratio, 0, 'f', 2)));
    }
}

QTEST_MAIN(TestLooks)
#include "tst_looks.moc"
