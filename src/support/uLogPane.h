#pragma once
// Log panes: the surface a log writer (TRichEditCtrl) writes to.
//
// A pane has two halves:
//  - ILogView: the drawing surface (a terminal, a QPlainTextEdit in the window, a recording fake in
//    tests). Its methods are only ever called on the thread the pane lives on.
//  - TLogPane: the hand-over point shared by every writer of one pane. Writers post whole entries
//    (Post, any thread); the pane applies them to its view on its own thread in the order they were
//    posted, one entry at a time, so entries of several writers never interleave. An entry posted
//    on the pane's thread is applied at once (after anything still queued), unless batching is on.
//
// Writers (TRichEditCtrl) are QObject children of their pane and are deleted with it.
//
// The pane bounds what its view holds by bytes and by lines (SetMaxBytes, SetMaxLines): an entry
// that would pass a bound first has the oldest entries removed, a sixteenth of the bound at a
// time, and one note line at the top of the view says how many were removed, so the newest stay
// visible. Entries still queued for the pane count against the byte bound as well: a writer that
// outpaces the view loses its oldest queued entries, never the pane's memory.
//
// A window pane on QPlainTextEdit implements ILogView like this: LineCount() = blockCount();
// Clear() = clear(); BeginUpdate()/EndUpdate() open and close one edit block on a cursor kept at
// the end (undo off); AppendLine() inserts a block with a QTextCharFormat prepared per look
// (colour or the palette's window-text colour, bold, point size); ScrollToEnd() moves the
// vertical scroll bar to its maximum only if it was there before the block. The widget owns a
// TLogPane with a short batch interval (SetBatchIntervalMs) so that a burst costs one repaint.

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

// Colour of one log line: either the system's window-text colour or a fixed RGB value.
struct TrLogColour {
  bool bWindowText = true;
  quint8 r = 0, g = 0, b = 0;

  static constexpr TrLogColour WindowText() { return TrLogColour{}; }
  static constexpr TrLogColour Rgb(quint8 AR, quint8 AG, quint8 AB) { return TrLogColour{false, AR, AG, AB}; }
  bool operator==(const TrLogColour& AOther) const {
    return bWindowText == AOther.bWindowText &&
           (bWindowText || (r == AOther.r && g == AOther.g && b == AOther.b));
  }
  bool operator!=(const TrLogColour& AOther) const { return !(*this == AOther); }
};

// One line of a log entry with its own look. sText may hold '\n' (the message of a warning often
// spans several lines); CR LF and lone CR are already turned into '\n'.
struct TrLogLine {
  QString sText;
  TrLogColour colour;
  bool bBold = false;
  int iPointSize = 0;
};

// One entry: an optional head line and the message line, applied to the view as one unit.
struct TrLogEntry {
  std::vector<TrLogLine> lines;
};

// Drawing surface of a pane. Called only on the pane's thread.
class ILogView {
 public:
  virtual ~ILogView() = default;
  // Number of lines the view holds now.
  virtual qint64 LineCount() const = 0;
  virtual void Clear() = 0;
  // Bracket a run of appends so that the view repaints once (an edit block in a text widget).
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void AppendLine(const TrLogLine& ALine) = 0;
  // Keep the last line in sight (a widget may decide to follow only when it was at the bottom).
  virtual void ScrollToEnd() = 0;
  // Removes the oldest AiLines lines (a note shown by an earlier call does not count among them)
  // and shows ANote as the first line instead of any earlier note. Called inside an update
  // bracket. A view that keeps no lines (a terminal) only forgets them: the default clears.
  virtual void TrimFront(qint64 AiLines, const TrLogLine& ANote) {
    Q_UNUSED(AiLines);
    Q_UNUSED(ANote);
    Clear();
  }
};

// What one entry costs the view that holds it.
struct TrLogCost {
  qint64 iBytes = 0;  // its text as UTF-16, plus TLogPane::cLineOverheadBytes per line
  qint64 iLines = 0;  // its lines as the view shows them ('\n' inside a line starts another)
};

class TLogPane;

// Entries on their way to a pane's thread; shared by the pane and its writers. Once the pane has
// gone, posted entries are dropped.
class TLogQueue {
 public:
  explicit TLogQueue(TLogPane* APane);
  TLogQueue(const TLogQueue&) = delete;
  TLogQueue& operator=(const TLogQueue&) = delete;
  ~TLogQueue();

  // Enqueue, then Deliver.
  void Post(TrLogEntry&& AEntry);

  // Most bytes of entries waiting in the queue; beyond it the oldest are dropped (about a
  // quarter at a time) and counted. 0: no bound.
  void SetMaxBytes(qint64 AiBytes);

  // Queues one entry; false when the pane has gone (the entry is dropped). From another thread the
  // pane is woken through its event loop; on the pane's own thread nothing is applied until
  // Deliver(), which a caller holding a lock of its own calls after releasing it.
  bool Enqueue(TrLogEntry&& AEntry);
  // On the pane's thread: applies what is queued (or starts the batch timer). Elsewhere: nothing.
  void Deliver();

 private:
  friend class TLogPane;
  struct TPrivate;
  std::unique_ptr<TPrivate> d;
};

class TLogPane : public QObject {
  Q_OBJECT

 public:
  // Default bounds of what the view holds (SetMaxLines, SetMaxBytes).
  static constexpr qint64 cMaxLines = 16777215;
  static constexpr qint64 cDefMaxBytes = qint64(64) * 1024 * 1024;
  // The oldest entries go a sixteenth of a bound at a time: a text view takes about 2 ms per
  // thousand lines it removes, so a larger share would hold the window too long at once.
  static constexpr int cTrimShare = 16;
  // What a line costs a text view beyond its characters (block, layout and format data; about
  // 430 bytes in the window's QPlainTextEdit, measured by bench_logflood), so that the byte bound
  // also holds for entries of many short lines (a datagram of line feeds).
  static constexpr qint64 cLineOverheadBytes = 400;
  static TrLogCost CostOf(const TrLogEntry& AEntry);

  // AView is not owned and must outlive the pane; the pane belongs to the calling thread.
  explicit TLogPane(ILogView* AView, QObject* AParent = nullptr);
  ~TLogPane() override;

  // Hands one whole entry to the pane. Safe from any thread; entries keep their posting order.
  void Post(TrLogEntry AEntry);

  // Applies everything queued so far. Pane thread only.
  void Flush();
  // The event loop's share: applies queued entries for at most cFlushBudgetMs and leaves the rest
  // for the next turn of the loop, so that a flood of entries never freezes the window.
  static constexpr int cFlushBudgetMs = 20;

  // 0 (default): entries posted on the pane's thread are applied at once. Above 0: they are queued
  // and applied together after at most this many milliseconds (for busy panes in the window).
  void SetBatchIntervalMs(int AiMs);
  int BatchIntervalMs() const { return FiBatchMs; }

  // The queue that writers keep: posting into it after the pane has gone drops the entry.
  std::shared_ptr<TLogQueue> Queue() const { return FQueue; }

  // Bounds of the view's content; a value below 1 gives the default (cDefMaxBytes, cMaxLines).
  void SetMaxBytes(qint64 AiBytes);
  qint64 MaxBytes() const { return FiMaxBytes; }
  void SetMaxLines(qint64 AiLines);
  qint64 MaxLines() const { return FiMaxLines; }
  // What the view holds now by the pane's count (without the note line), and how many entries
  // were removed or dropped to stay within the bounds since the pane was last cleared.
  qint64 HeldBytes() const { return FiHeldBytes; }
  qint64 HeldLines() const { return FiHeldLines; }
  qint64 TrimmedEntries() const { return FiTrimmed; }

  // Empties the view (the operator's clear key): what is queued is applied first, then all goes.
  void Clear();

 private:
  void ApplyEntry(const TrLogEntry& AEntry);
  // Removes the oldest entries so that one of ANext fits with a share of each bound to spare
  // (cTrimShare), and has the view show the note.
  void TrimFor(const TrLogCost& ANext);
  TrLogLine TrimNote() const;
  // Takes what the queue holds; notes entries the queue dropped for its bound (FbGap).
  std::deque<TrLogEntry> TakeQueued();
  // After entries were dropped from the queue: every held entry goes as well. Inside an update.
  void DropHeldBeforeGap();
  void ScheduleFlush();
  void FlushSome();
  friend class TLogQueue;

  ILogView* FView;
  std::shared_ptr<TLogQueue> FQueue;
  QTimer FBatchTimer;
  int FiBatchMs = 0;
  bool FbFlushing = false;
  bool FbContinuePending = false;
  std::deque<TrLogEntry> FBacklog;  // taken from the queue, not yet applied (older than the queue)
  std::deque<TrLogCost> FHeld;      // cost of each entry the view holds, oldest first
  qint64 FiHeldBytes = 0;
  qint64 FiHeldLines = 0;
  qint64 FiMaxBytes = cDefMaxBytes;
  qint64 FiMaxLines = cMaxLines;
  qint64 FiTrimmed = 0;
  bool FbGap = false;
};
