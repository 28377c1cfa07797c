#include "frame/uLogView.h"

#include <QCoreApplication>

#include "app/uUiColours.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

TLogView::TLogView(QWidget *AParent) : QPlainTextEdit(AParent), FPane(new TLogPane(this, this))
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
    FPane->SetMaxLines(ciDefMaxLines);
    FPane->SetMaxBytes(ciDefMaxBytes);
}

TLogView::~TLogView()
{
    // Entries still queued die with the pane; writers of other threads see it gone.
    delete FPane;
    FPane = nullptr;
}

void TLogView::SetMaxLines(qint64 AiValue)
{
    FPane->SetMaxLines(AiValue > 0 ? qMin<qint64>(AiValue, TLogPane::cMaxLines) : ciDefMaxLines);
}

void TLogView::SetMaxBytes(qint64 AiValue)
{
    FPane->SetMaxBytes(AiValue > 0 ? AiValue : ciDefMaxBytes);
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
    FbNoteShown = false;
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

QTextCharFormat TLogView::FormatOf(const TrLogLine &ALine) const
{
    QTextCharFormat fmt;
    if (!ALine.colour.bWindowText)
        fmt.setForeground(ReadableOn(ALine.colour, palette().color(QPalette::Base)));
    // No foreground: the line is drawn in the palette's text colour, now and after a change.
    fmt.setFontWeight(ALine.bBold ? QFont::Bold : QFont::Normal);
    if (ALine.iPointSize > 0)
        fmt.setFontPointSize(ALine.iPointSize);
    return fmt;
}

void TLogView::TrimFront(qint64 AiLines, const TrLogLine &ANote)
{
    const bool own = FiUpdateDepth == 0;
    if (own)
        BeginUpdate();
    QTextDocument *doc = document();
    const int first = FbNoteShown ? 1 : 0;
    const qint64 held = LineCount() - first;
    const qint64 remove = qBound<qint64>(0, AiLines, held);
    QTextCursor cut(doc);
    if (remove > 0 && remove == held) {
        // Everything after the note goes, with the line break that ends the note.
        const QTextBlock note = doc->firstBlock();
        cut.setPosition(first ? note.position() + note.length() - 1 : 0);
        cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
        if (!first)
            FbFirstBlockUsed = false;
    } else if (remove > 0) {
        cut.setPosition(doc->findBlockByNumber(first).position());
        cut.setPosition(doc->findBlockByNumber(int(first + remove)).position(), QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    }
    const QTextCharFormat fmt = FormatOf(ANote);
    cut.setPosition(0);
    if (FbNoteShown) {
        cut.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cut.insertText(ANote.sText, fmt);
    } else if (!FbFirstBlockUsed) {
        cut.setBlockCharFormat(fmt);
        cut.insertText(ANote.sText, fmt);
        FbFirstBlockUsed = true;
    } else {
        // The note becomes a block of its own in front of the oldest line.
        const QTextCharFormat oldest = doc->firstBlock().charFormat();
        cut.insertBlock(QTextBlockFormat(), oldest);
        cut.setPosition(0);
        cut.setBlockCharFormat(fmt);
        cut.insertText(ANote.sText, fmt);
    }
    FbNoteShown = true;
    FCursor.movePosition(QTextCursor::End);
    if (own) {
        EndUpdate();
        ScrollToEnd();
    }
}

void TLogView::AppendLine(const TrLogLine &ALine)
{
    const bool own = FiUpdateDepth == 0;
    if (own)
        BeginUpdate();
    const QTextCharFormat fmt = FormatOf(ALine);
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
        FPane->Clear();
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
