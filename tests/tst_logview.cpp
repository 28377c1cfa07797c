// The window's log pane: lines with their own looks, batching, the follow-the-end rule, order
// across writers and threads, Ctrl+Delete, the byte and line bounds (the oldest lines go, a note
// says so) and readable colours on a dark palette.
#include "support/uRichEditCtrl.h"
#include "ui/app/uUiColours.h"
#include "ui/frame/uLogView.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QThread>
#include <QtTest>

class TestLogView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesKeepTheirLooks();
    void burstIsOneUpdate();
    void followsEndOnlyWhenAtEnd();
    void orderAcrossThreads();
    void ctrlDeleteClears();
    void boundsTrimOldest_data();
    void boundsTrimOldest();
    void darkPaletteColours();
};

namespace {
QStringList Lines(const TLogView &AView)
{
    return AView.toPlainText().split(QLatin1Char('\n'));
}

QTextCharFormat FormatOfLine(const TLogView &AView, int AiLine)
{
    const QTextBlock block = AView.document()->findBlockByNumber(AiLine);
    return block.begin().fragment().charFormat();
}
} // namespace

void TestLogView::linesKeepTheirLooks()
{
    TLogView view;
    auto *log = new TRichEditCtrl(view.Pane(), QString());
    log->SetHeadFilter(DefHeadFilter);
    log->SetMsgFontSize(12);
    log->AddWarn(QStringLiteral("端口被占用"));
    log->AddTx(QStringLiteral("AT+VER\r\n"), haAsc);
    view.Pane()->Flush();
    const QStringList lines = Lines(view);
    QCOMPARE(lines.size(), 5); // two heads, two messages; the sent text's CR LF ends in an empty line
    QVERIFY(lines[0].startsWith(QStringLiteral(">[Warn]")));
    QCOMPARE(lines[1], QStringLiteral("端口被占用"));
    QVERIFY(lines[2].startsWith(QStringLiteral(">[Tx ->]")) && lines[2].endsWith(QStringLiteral("[Asc]")));
    QCOMPARE(lines[3], QStringLiteral("AT+VER"));

    const QTextCharFormat head = FormatOfLine(view, 0);
    const QTextCharFormat warn = FormatOfLine(view, 1);
    const QTextCharFormat tx = FormatOfLine(view, 3);
    QVERIFY(!head.hasProperty(QTextFormat::ForegroundBrush)); // palette text colour
    QCOMPARE(head.fontPointSize(), 8.0);
    QCOMPARE(warn.foreground().color(), QColor(255, 0, 0));
    QCOMPARE(warn.fontWeight(), int(QFont::Bold));
    QCOMPARE(warn.fontPointSize(), 12.0);
    QCOMPARE(tx.foreground().color(), QColor(0, 0, 255));
    QCOMPARE(tx.fontWeight(), int(QFont::Normal));
}

void TestLogView::burstIsOneUpdate()
{
    TLogView view;
    auto *log = new TRichEditCtrl(view.Pane(), QString());
    log->SetHeadFilter(TsetHeadType{htNull});
    int changes = 0;
    connect(view.document(), &QTextDocument::contentsChange, this, [&] { ++changes; });
    for (int i = 0; i < 500; ++i)
        log->AddHint(QString::number(i));
    QCOMPARE(view.document()->blockCount(), 1); // nothing drawn yet: batched
    QTRY_COMPARE(view.document()->blockCount(), 500);
    QCOMPARE(changes, 1); // one edit block for the whole burst
    QCOMPARE(Lines(view).first(), QStringLiteral("0"));
    QCOMPARE(Lines(view).last(), QStringLiteral("499"));
}

void TestLogView::followsEndOnlyWhenAtEnd()
{
    TLogView view;
    view.resize(300, 200);
    view.show();
    auto *log = new TRichEditCtrl(view.Pane(), QString());
    log->SetHeadFilter(TsetHeadType{htNull});
    QScrollBar *bar = view.verticalScrollBar();
    for (int i = 0; i < 200; ++i)
        log->AddHint(QStringLiteral("line %1").arg(i));
    view.Pane()->Flush();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum()); // at the end: follows

    bar->setValue(bar->maximum() / 2); // the operator reads older lines
    const int reading = bar->value();
    for (int i = 0; i < 50; ++i)
        log->AddHint(QStringLiteral("more %1").arg(i));
    view.Pane()->Flush();
    QCOMPARE(bar->value(), reading);
    QVERIFY(bar->value() < bar->maximum());

    bar->setValue(bar->maximum()); // back at the end: follows again
    log->AddHint(QStringLiteral("last"));
    view.Pane()->Flush();
    QCOMPARE(bar->value(), bar->maximum());
}

void TestLogView::orderAcrossThreads()
{
    TLogView view;
    auto *mainLog = new TRichEditCtrl(view.Pane(), QString());
    auto *workerLog = new TRichEditCtrl(view.Pane(), QString());
    for (TRichEditCtrl *l : {mainLog, workerLog})
        l->SetHeadFilter(TsetHeadType{htNull});
    constexpr int n = 2000;
    QThread *worker = QThread::create([workerLog] {
        for (int i = 0; i < n; ++i)
            workerLog->AddHint(QStringLiteral("w%1").arg(i));
    });
    worker->start();
    for (int i = 0; i < n; ++i)
        mainLog->AddHint(QStringLiteral("m%1").arg(i));
    QVERIFY(worker->wait(10000));
    delete worker;
    QTRY_COMPARE(view.document()->blockCount(), 2 * n);
    int nextW = 0, nextM = 0;
    for (const QString &line : Lines(view)) {
        if (line.startsWith(QLatin1Char('w')))
            QCOMPARE(line, QStringLiteral("w%1").arg(nextW++));
        else
            QCOMPARE(line, QStringLiteral("m%1").arg(nextM++));
    }
    QCOMPARE(nextW, n);
    QCOMPARE(nextM, n);
}

void TestLogView::ctrlDeleteClears()
{
    TLogView view;
    auto *log = new TRichEditCtrl(view.Pane(), QString());
    log->SetHeadFilter(TsetHeadType{htNull});
    log->AddHint(QStringLiteral("a"));
    log->AddHint(QStringLiteral("b"));
    view.Pane()->Flush();
    QTest::keyClick(&view, Qt::Key_Delete); // without Ctrl: nothing
    QCOMPARE(view.LineCount(), 2);
    QTest::keyClick(&view, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(view.LineCount(), 0);
    log->AddHint(QStringLiteral("c"));
    view.Pane()->Flush();
    QCOMPARE(view.toPlainText(), QStringLiteral("c")); // continues in the empty pane
}

void TestLogView::boundsTrimOldest_data()
{
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QString>("message");
    QTest::newRow("line bound") << 40 << QStringLiteral("entry");
    QTest::newRow("line feeds") << 1000 << QStringLiteral("a\r\nb\r\nc\r\n");
}

void TestLogView::boundsTrimOldest()
{
    QFETCH(int, maxLines);
    QFETCH(QString, message);
    TLogView view;
    view.SetMaxLines(maxLines);
    QCOMPARE(view.MaxLines(), qint64(maxLines));
    view.SetMaxBytes(64 * 1024);
    QCOMPARE(view.MaxBytes(), qint64(64 * 1024));
    auto *log = new TRichEditCtrl(view.Pane(), QString());
    log->SetHeadFilter(TsetHeadType{htNull});
    const int n = 500;
    for (int i = 0; i < n; ++i)
        log->AddHint(QString::number(i) + QLatin1Char(' ') + message);
    view.Pane()->Flush();

    // The note first, then an unbroken run of the newest entries; as many lines as the pane
    // counts, within both bounds.
    const TLogPane *pane = view.Pane();
    QVERIFY(pane->HeldLines() <= pane->MaxLines() && pane->HeldBytes() <= pane->MaxBytes());
    QCOMPARE(qint64(view.document()->blockCount()), pane->HeldLines() + 1);
    const QStringList lines = Lines(view);
    QVERIFY2(lines.first().contains(QStringLiteral("较早的 %1 条日志已删除").arg(pane->TrimmedEntries())),
             qPrintable(lines.first()));
    const QString all = view.toPlainText();
    const qint64 kept = n - pane->TrimmedEntries();
    QVERIFY(kept > 0);
    QVERIFY(!all.contains(QStringLiteral("\n%1 ").arg(n - kept - 1)));
    for (qint64 i = n - kept; i < n; ++i)
        QVERIFY2(all.contains(QStringLiteral("\n%1 ").arg(i)), qPrintable(QString::number(i)));
    QVERIFY(lines.last().isEmpty() || lines.last().startsWith(QString::number(n - 1)));
    // The note keeps its own look; the lines under it keep theirs.
    QVERIFY(FormatOfLine(view, 0).fontWeight() == QFont::Bold);
    QCOMPARE(FormatOfLine(view, 1).fontPointSize(), 24.0); // the writer's default message size

    // Trimming everything away still leaves the note, and entries continue under it.
    view.Pane()->SetMaxBytes(1); // below any entry: each one replaces the one before
    log->AddHint(QStringLiteral("last"));
    view.Pane()->Flush();
    QCOMPARE(Lines(view).size(), 2);
    QCOMPARE(Lines(view).last(), QStringLiteral("last"));

    // Ctrl+Delete empties the pane, note and all.
    QTest::keyClick(&view, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(view.LineCount(), 0);
    QCOMPARE(pane->HeldLines(), qint64(0));
    log->AddHint(QStringLiteral("c"));
    view.Pane()->Flush();
    QCOMPARE(view.toPlainText(), QStringLiteral("c"));
}

void TestLogView::darkPaletteColours()
{
    const QColor dark(30, 30, 30), light(255, 255, 255);
    // On a light base the fixed colours are used as they are.
    QCOMPARE(TLogView::ReadableOn(TrLogColour::Rgb(0, 0, 255), light), QColor(0, 0, 255));
    // On a dark base each is lifted far enough from the base to read.
    for (const TrLogColour c : {TrLogColour::Rgb(0, 0, 255), TrLogColour::Rgb(0, 128, 0), TrLogColour::Rgb(255, 0, 0)}) {
        const QColor shown = TLogView::ReadableOn(c, dark);
        QVERIFY2(ContrastRatio(shown, dark) >= cdMinTextContrast, qPrintable(shown.name()));
        QCOMPARE(shown.hslHue(), QColor(c.r, c.g, c.b).hslHue());
    }
    // Lines without a fixed colour follow the palette: drawn with its text colour.
    TLogView view;
    QPalette pal = view.palette();
    pal.setColor(QPalette::Base, dark);
    pal.setColor(QPalette::Text, QColor(230, 230, 230));
    view.setPalette(pal);
    auto *log = new TRichEditCtrl(view.Pane(), QString());
    log->SetHeadFilter(TsetHeadType{htNull});
    log->AddHint(QStringLiteral("hint"));
    log->AddTx(QStringLiteral("tx"));
    view.Pane()->Flush();
    QVERIFY(!FormatOfLine(view, 0).hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(ContrastRatio(FormatOfLine(view, 1).foreground().color(), dark) >= cdMinTextContrast);
}

QTEST_MAIN(TestLogView)
#include "tst_logview.moc"
