#include "uLogView.h"

#include <QCoreApplication>

#include "uUiColours.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

TLogView::TLogView(QWidget *AParent)
    : QPlainTextEdit(AParent), FPane(new TLogPane(this, this))
{
    setObjectName(QStringLiteral("LogView"));
    setAccessibleName(QCoreApplication::translate("uLogView", "日志"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setToolTip(QCoreApplication::translate("uLogView", "Ctrl+Delete 清空日志"));
    FCursor = QTextCursor(document());
    FPane->SetBatchIntervalMs(ciBatchMs);
}

TLogView::~TLogView()
{
    // Entries still queued die with the pane; writers of other threads see it gone.
    delete FPane;
    FPane = nullptr;
}

void TLogView::SetMaxLines(qint64 AiValue)
{
    FiMaxLines = AiValue > 0 ? qMin<qint64>(AiValue, TLogPane::cMaxLines) : ciDefMaxLines;
}

qint64 TLogView::LineCount() const
{
    return FbFirstBlockUsed ? document()->blockCount() : 0;
}

void TLogView::Clear()
{
    const bool inUpdate = FiUpdateDepth > 0;
    if (inUpdate)
        FCursor.endEditBlock();
    clear();
    FCursor = QTextCursor(document());
    FbFirstBlockUsed = false;
    FbWasAtEnd = true;
    if (inUpdate)
        FCursor.beginEditBlock();
}

void TLogView::BeginUpdate()
{
    if (FiUpdateDepth++ > 0)
        return;
    const QScrollBar *bar = verticalScrollBar();
    FbWasAtEnd = bar->value() >= bar->maximum();
    FCursor.movePosition(QTextCursor::End);
    FCursor.beginEditBlock();
}

void TLogView::EndUpdate()
{
    if (FiUpdateDepth == 0)
        return;
    if (--FiUpdateDepth == 0)
        FCursor.endEditBlock();
}

QColor TLogView::ReadableOn(const TrLogColour &AColour, const QColor &ABase)
{
    // On a dark base pure blue, green and red are too dark to read: they are lightened.
    return ReadableColour(QColor(AColour.r, AColour.g, AColour.b), ABase);
}

void TLogView::AppendLine(const TrLogLine &ALine)
{
    const bool own = FiUpdateDepth == 0;
    if (own)
        BeginUpdate();
    // Our own limit, lower than the pane's (see ciDefMaxLines).
    if (LineCount() > FiMaxLines)
        Clear();
    QTextCharFormat fmt;
    if (!ALine.colour.bWindowText)
        fmt.setForeground(ReadableOn(ALine.colour, palette().color(QPalette::Base)));
    // No foreground: the line is drawn in the palette's text colour, now and after a change.
    fmt.setFontWeight(ALine.bBold ? QFont::Bold : QFont::Normal);
    if (ALine.iPointSize > 0)
        fmt.setFontPointSize(ALine.iPointSize);
    if (FbFirstBlockUsed)
        FCursor.insertBlock(QTextBlockFormat(), fmt);
    else
        FCursor.setBlockCharFormat(fmt);
    FbFirstBlockUsed = true;
    FCursor.insertText(ALine.sText, fmt);
    if (own) {
        EndUpdate();
        ScrollToEnd();
    }
}

void TLogView::ScrollToEnd()
{
    if (!FbWasAtEnd)
        return;
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TLogView::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Delete && (AEvent->modifiers() & Qt::ControlModifier)) {
        FPane->Flush();
        Clear();
        AEvent->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(AEvent);
}

void TLogView::changeEvent(QEvent *AEvent)
{
    QPlainTextEdit::changeEvent(AEvent);
    if (AEvent->type() == QEvent::PaletteChange)
        viewport()->update();
}
