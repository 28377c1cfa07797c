#include "uLogPane.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <deque>

struct TLogQueue::TPrivate {
  QMutex FMutex;
  TLogPane* FPane = nullptr;
  std::deque<TrLogEntry> FEntries;
  std::deque<qint64> FBytes;  // cost of each queued entry
  qint64 FiBytes = 0;
  qint64 FiMaxBytes = 0;
  qint64 FiDropped = 0;  // entries dropped for the bound since the last TakeAll
  bool FbWakePending = false;

  // ADropped: entries dropped for the bound since the last call.
  std::deque<TrLogEntry> TakeAll(qint64* ADropped) {
    QMutexLocker lock(&FMutex);
    FbWakePending = false;
    std::deque<TrLogEntry> taken;
    taken.swap(FEntries);
    FBytes.clear();
    FiBytes = 0;
    *ADropped = FiDropped;
    FiDropped = 0;
    return taken;
  }

  // Under FMutex: keeps the queue within its bound by dropping the oldest entries.
  void Bound() {
    if (FiMaxBytes <= 0 || FiBytes <= FiMaxBytes)
      return;
    const qint64 goal = FiMaxBytes - FiMaxBytes / 4;
    while (FEntries.size() > 1 && FiBytes > goal) { // the newest always stays
      FiBytes -= FBytes.front();
      FBytes.pop_front();
      FEntries.pop_front();
      ++FiDropped;
    }
  }

  void Detach() {
    QMutexLocker lock(&FMutex);
    FPane = nullptr;
    FEntries.clear();
    FBytes.clear();
    FiBytes = 0;
  }
};

TLogQueue::TLogQueue(TLogPane* APane) : d(std::make_unique<TPrivate>()) {
  d->FPane = APane;
}

TLogQueue::~TLogQueue() = default;

void TLogQueue::Post(TrLogEntry&& AEntry) {
  if (Enqueue(std::move(AEntry)))
    Deliver();
}

void TLogQueue::SetMaxBytes(qint64 AiBytes) {
  QMutexLocker lock(&d->FMutex);
  d->FiMaxBytes = AiBytes > 0 ? AiBytes : 0;
  d->Bound();
}

bool TLogQueue::Enqueue(TrLogEntry&& AEntry) {
  const qint64 bytes = TLogPane::CostOf(AEntry).iBytes;
  QMutexLocker lock(&d->FMutex);
  if (!d->FPane)
    return false;  // the pane is gone: the entry is dropped
  d->FEntries.push_back(std::move(AEntry));
  d->FBytes.push_back(bytes);
  d->FiBytes += bytes;
  d->Bound();
  TLogPane* pane = d->FPane;
  if (QThread::currentThread() != pane->thread() && !d->FbWakePending) {
    d->FbWakePending = true;
    // Only posts an event: no code of the pane runs here.
    QMetaObject::invokeMethod(pane, [pane] { pane->ScheduleFlush(); }, Qt::QueuedConnection);
  }
  return true;
}

void TLogQueue::Deliver() {
  TLogPane* pane = nullptr;
  {
    QMutexLocker lock(&d->FMutex);
    if (!d->FPane || QThread::currentThread() != d->FPane->thread())
      return;
    pane = d->FPane;
  }
  // The pane lives on this thread, so it cannot go before the call below.
  pane->ScheduleFlush();
}

TLogPane::TLogPane(ILogView* AView, QObject* AParent)
    : QObject(AParent), FView(AView), FQueue(std::make_shared<TLogQueue>(this)) {
  FBatchTimer.setSingleShot(true);
  connect(&FBatchTimer, &QTimer::timeout, this, &TLogPane::FlushSome);
  FQueue->SetMaxBytes(FiMaxBytes);
}

TrLogCost TLogPane::CostOf(const TrLogEntry& AEntry) {
  TrLogCost cost;
  for (const TrLogLine& line : AEntry.lines) {
    const qint64 lines = 1 + line.sText.count(QLatin1Char('\n'));
    cost.iLines += lines;
    cost.iBytes += qint64(line.sText.size()) * qint64(sizeof(QChar)) + lines * cLineOverheadBytes;
  }
  return cost;
}

void TLogPane::SetMaxBytes(qint64 AiBytes) {
  FiMaxBytes = AiBytes > 0 ? AiBytes : cDefMaxBytes;
  FQueue->SetMaxBytes(FiMaxBytes);
}

void TLogPane::SetMaxLines(qint64 AiLines) {
  FiMaxLines = AiLines > 0 ? AiLines : cMaxLines;
}

TLogPane::~TLogPane() {
  FQueue->d->Detach();
}

void TLogPane::Post(TrLogEntry AEntry) {
  FQueue->Post(std::move(AEntry));
}

void TLogPane::SetBatchIntervalMs(int AiMs) {
  FiBatchMs = AiMs > 0 ? AiMs : 0;
  if (FiBatchMs == 0)
    Flush();
}

void TLogPane::ScheduleFlush() {
  if (FiBatchMs > 0) {
    if (!FBatchTimer.isActive())
      FBatchTimer.start(FiBatchMs);
    return;
  }
  FlushSome();
}

namespace {
// A failing view loses what it was given; it never takes the writer or the pane down with it.
template <typename F>
void Swallow(F&& AFn) {
  try {
    AFn();
  } catch (...) {
  }
}
}  // namespace

TrLogLine TLogPane::TrimNote() const {
  TrLogLine note;
  note.sText = QCoreApplication::translate("uLogPane", "…… 较早的 %1 条日志已删除 (日志最多保留约 %2 MiB) ……")
                   .arg(FiTrimmed)
                   .arg(double(FiMaxBytes) / (1024 * 1024), 0, 'f', FiMaxBytes % (1024 * 1024) ? 1 : 0);
  note.bBold = true;
  return note;
}

void TLogPane::TrimFor(const TrLogCost& ANext) {
  // A share of a bound at a time: the view does not trim on every entry once it is full.
  const qint64 bytesGoal = FiMaxBytes - FiMaxBytes / cTrimShare - ANext.iBytes;
  const qint64 linesGoal = FiMaxLines - FiMaxLines / cTrimShare - ANext.iLines;
  qint64 lines = 0;
  qint64 entries = 0;
  while (!FHeld.empty() && (FiHeldBytes > bytesGoal || FiHeldLines > linesGoal)) {
    lines += FHeld.front().iLines;
    FiHeldBytes -= FHeld.front().iBytes;
    FiHeldLines -= FHeld.front().iLines;
    FHeld.pop_front();
    ++entries;
  }
  if (entries == 0)
    return;  // nothing held (an entry larger than the bound on its own)
  FiTrimmed += entries;
  const TrLogLine note = TrimNote();
  Swallow([&] { FView->TrimFront(lines, note); });
}

void TLogPane::ApplyEntry(const TrLogEntry& AEntry) {
  const TrLogCost cost = CostOf(AEntry);
  if (FiHeldBytes + cost.iBytes > FiMaxBytes || FiHeldLines + cost.iLines > FiMaxLines)
    TrimFor(cost);
  // Counted whether or not the view took every line: a view that failed halfway still holds
  // part of it, and a trim of too many lines only removes a little more.
  FHeld.push_back(cost);
  FiHeldBytes += cost.iBytes;
  FiHeldLines += cost.iLines;
  Swallow([&] {
    for (const TrLogLine& line : AEntry.lines)
      FView->AppendLine(line);
  });
}

std::deque<TrLogEntry> TLogPane::TakeQueued() {
  qint64 dropped = 0;
  std::deque<TrLogEntry> taken = FQueue->d->TakeAll(&dropped);
  if (dropped > 0) {
    FiTrimmed += dropped;
    FbGap = true;
  }
  return taken;
}

void TLogPane::DropHeldBeforeGap() {
  if (!FbGap)
    return;
  FbGap = false;
  // Entries were dropped from the queue: what the view holds is older still, so it goes too
  // and the view shows an unbroken run of the newest entries under the note.
  qint64 lines = FiHeldLines;
  FiTrimmed += qint64(FHeld.size());
  FHeld.clear();
  FiHeldBytes = 0;
  FiHeldLines = 0;
  const TrLogLine note = TrimNote();
  Swallow([&] { FView->TrimFront(lines, note); });
}

void TLogPane::Clear() {
  if (!FView || QThread::currentThread() != thread())
    return;
  Flush();
  FHeld.clear();
  FiHeldBytes = 0;
  FiHeldLines = 0;
  FiTrimmed = 0;
  Swallow([&] { FView->Clear(); });
}

void TLogPane::Flush() {
  // A view that handles events while appending could bring us back here: the outer loop then
  // picks up whatever was posted meanwhile, so order is kept.
  if (FbFlushing || !FView || QThread::currentThread() != thread())
    return;
  FbFlushing = true;
  for (;;) {
    std::deque<TrLogEntry> entries;
    entries.swap(FBacklog);
    if (entries.empty())
      entries = TakeQueued();
    if (entries.empty())
      break;
    Swallow([&] { FView->BeginUpdate(); });
    DropHeldBeforeGap();
    for (const TrLogEntry& entry : entries)
      ApplyEntry(entry);
    Swallow([&] { FView->EndUpdate(); });
    Swallow([&] { FView->ScrollToEnd(); });
  }
  FbFlushing = false;
}

void TLogPane::FlushSome() {
  if (FbFlushing || !FView || QThread::currentThread() != thread())
    return;
  FbFlushing = true;
  QElapsedTimer spent;
  spent.start();
  bool outOfTime = false;
  while (!outOfTime) {
    if (FBacklog.empty())
      FBacklog = TakeQueued();
    if (FBacklog.empty())
      break;
    Swallow([&] { FView->BeginUpdate(); });
    DropHeldBeforeGap();
    for (int n = 1; !FBacklog.empty(); ++n) {
      ApplyEntry(FBacklog.front());
      FBacklog.pop_front();
      if (n % 64 == 0 && spent.elapsed() >= cFlushBudgetMs) {
        outOfTime = true;
        break;
      }
    }
    Swallow([&] { FView->EndUpdate(); });
    Swallow([&] { FView->ScrollToEnd(); });
  }
  FbFlushing = false;
  // Writers may still be posting: go on after the loop has painted and run its timers.
  if (outOfTime && !FbContinuePending) {
    FbContinuePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          FbContinuePending = false;
          FlushSome();
        },
        Qt::QueuedConnection);
  }
}
