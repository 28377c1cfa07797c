#include "uLogPane.h"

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
  bool FbWakePending = false;

  std::deque<TrLogEntry> TakeAll() {
    QMutexLocker lock(&FMutex);
    FbWakePending = false;
    std::deque<TrLogEntry> taken;
    taken.swap(FEntries);
    return taken;
  }

  void Detach() {
    QMutexLocker lock(&FMutex);
    FPane = nullptr;
    FEntries.clear();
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

bool TLogQueue::Enqueue(TrLogEntry&& AEntry) {
  QMutexLocker lock(&d->FMutex);
  if (!d->FPane)
    return false;  // the pane is gone: the entry is dropped
  d->FEntries.push_back(std::move(AEntry));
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

void TLogPane::ApplyEntry(const TrLogEntry& AEntry) {
  Swallow([&] {
    if (FView->LineCount() > cMaxLines)
      FView->Clear();
    for (const TrLogLine& line : AEntry.lines)
      FView->AppendLine(line);
  });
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
      entries = FQueue->d->TakeAll();
    if (entries.empty())
      break;
    Swallow([&] { FView->BeginUpdate(); });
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
      FBacklog = FQueue->d->TakeAll();
    if (FBacklog.empty())
      break;
    Swallow([&] { FView->BeginUpdate(); });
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
