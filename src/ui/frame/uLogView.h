// The window's log pane: a QPlainTextEdit that draws the entries of every log writer of the
// pane (ILogView) and owns the pane (TLogPane) they post to.
//
// Each line carries its own colour, weight and size. Appends arrive in batches (a short timer
// collects them), so a burst of entries costs one repaint; the view follows the end only when
// it was at the end before the batch. Ctrl+Delete empties it. The pane bounds what it holds by
// bytes and lines and removes the oldest entries in chunks (one note line at the top says so), so
// the newest stay visible whatever arrives. A line without a fixed colour
// takes the palette's text colour and follows later palette changes; fixed colours that would be
// hard to read on a dark base are lightened.
#pragma once

#include "support/uLogPane.h"

#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>

class TLogView : public QPlainTextEdit, public ILogView
{
    Q_OBJECT
public:
    // Bounds of what the view holds ([Log] MaxBytes and MaxLines of the settings file): beyond
    // either the oldest entries are removed. The pane's own line bound of 16,777,215 lines would
    // need several GiB of memory in a text widget, so the window uses this lower one.
    static constexpr qint64 ciDefMaxLines = 1000000;
    static constexpr qint64 ciDefMaxBytes = TLogPane::cDefMaxBytes;
    // Appends are collected for this long before they are drawn together.
    static constexpr int ciBatchMs = 40;

    explicit TLogView(QWidget *AParent = nullptr);
    ~TLogView() override;

    TLogPane *Pane() const { return FPane; }

    qint64 MaxLines() const { return FPane->MaxLines(); }
    void SetMaxLines(qint64 AiValue);
    qint64 MaxBytes() const { return FPane->MaxBytes(); }
    void SetMaxBytes(qint64 AiValue);

    // ILogView
    qint64 LineCount() const override;
    void Clear() override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void AppendLine(const TrLogLine &ALine) override;
    void ScrollToEnd() override;
    void TrimFront(qint64 AiLines, const TrLogLine &ANote) override;

    // The colour a fixed log colour is drawn in on a base of ABase.
    static QColor ReadableOn(const TrLogColour &AColour, const QColor &ABase);

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;

private:
    TLogPane *FPane;
    QTextCursor FCursor;
    bool FbWasAtEnd = true;
    bool FbNoteShown = false;      // the first line is the pane's note about removed entries
    bool FbFirstBlockUsed = false; // the document's first, empty block takes the first line
    int FiUpdateDepth = 0;

    QTextCharFormat FormatOf(const TrLogLine &ALine) const;
};
