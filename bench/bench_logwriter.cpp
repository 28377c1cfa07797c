// Cost of logging one entry through a writer and its pane, as a ratio to formatting the entry
// alone (the baseline, measured in the same run).

#include "support/uConsoleLogPane.h"
#include "support/uRichEditCtrl.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int cEntries = 200000;

class TCountingView : public ILogView {
 public:
  qint64 iLines = 0;
  qint64 LineCount() const override { return iLines; }
  void Clear() override { iLines = 0; }
  void BeginUpdate() override {}
  void EndUpdate() override {}
  void AppendLine(const TrLogLine& ALine) override { iLines += 1 + (ALine.sText.size() > 1000000); }
  void ScrollToEnd() override {}
};

const QString cMsg = QStringLiteral("41 54 2B 56 45 52 0D 0A 2B 4F 4B 3D 56 31 2E 30 2E 32 0D 0A ");

double NsPerEntry(qint64 ANs) { return double(ANs) / cEntries; }

// A writer for the module on APane (the pane owns it), heads filtered as by default.
TRichEditCtrl* ModuleWriter(TLogPane& APane) {
  auto* log = new TRichEditCtrl(&APane, QStringLiteral("192.168.0.7"));
  log->SetHeadFilter(DefHeadFilter);
  return log;
}

void WriteEntries(TRichEditCtrl* ALog) {
  for (int i = 0; i < cEntries; ++i)
    ALog->AddRxOk(cMsg, haHex);
}

qint64 Baseline() {
  QElapsedTimer t;
  t.start();
  qint64 lines = 0;
  for (int i = 0; i < cEntries; ++i)
    lines += qint64(TRichEditCtrl::BuildEntry(DefHeadFilter, 8, 12, cMsg, ltRxOk, QStringLiteral("192.168.0.7"), haHex,
                                              QString(), TrLogStamp::Now())
                        .lines.size());
  const qint64 ns = t.nsecsElapsed();
  if (lines != 2LL * cEntries)
    std::printf("unexpected line count %lld\n", lines);
  return ns;
}

qint64 SameThread(int AiBatchMs) {
  TCountingView view;
  TLogPane pane(&view);
  pane.SetBatchIntervalMs(AiBatchMs);
  TRichEditCtrl* log = ModuleWriter(pane);
  QElapsedTimer t;
  t.start();
  WriteEntries(log);
  pane.Flush();
  const qint64 ns = t.nsecsElapsed();
  if (view.iLines != 2LL * cEntries)
    std::printf("lost lines: %lld\n", view.iLines);
  return ns;
}

qint64 FromThreads(int AiThreads) {
  TCountingView view;
  TLogPane pane(&view);
  std::vector<TRichEditCtrl*> writers;
  for (int i = 0; i < AiThreads; ++i)
    writers.push_back(new TRichEditCtrl(&pane, QStringLiteral("t%1").arg(i)));
  QElapsedTimer t;
  t.start();
  std::vector<std::thread> threads;
  for (int i = 0; i < AiThreads; ++i) {
    threads.emplace_back([w = writers[i], n = cEntries / AiThreads] {
      for (int k = 0; k < n; ++k)
        w->AddRxOk(cMsg, haHex);
    });
  }
  const qint64 expected = 2LL * (cEntries / AiThreads) * AiThreads;
  while (view.iLines < expected)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  const qint64 ns = t.nsecsElapsed();
  for (auto& th : threads)
    th.join();
  return ns;
}

qint64 ConsoleToNull() {
  FILE* null = std::fopen("/dev/null", "w");
  if (!null)
    return 0;
  qint64 ns = 0;
  {
    TConsoleLogPane pane(null, TConsoleLogView::cmAlways);
    TRichEditCtrl* log = ModuleWriter(pane);
    QElapsedTimer t;
    t.start();
    WriteEntries(log);
    ns = t.nsecsElapsed();
  }
  std::fclose(null);
  return ns;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const qint64 base = Baseline();
  std::printf("log writer, %d entries (head + message), ratio to formatting alone\n", cEntries);
  std::printf("  %-38s %8.0f ns/entry  1.00\n", "baseline: format entry", NsPerEntry(base));
  const auto row = [base](const char* AName, qint64 ANs) {
    std::printf("  %-38s %8.0f ns/entry  %.2f\n", AName, NsPerEntry(ANs), double(ANs) / double(base));
  };
  row("pane thread, applied at once", SameThread(0));
  row("pane thread, batched", SameThread(50));
  row("4 worker threads to the pane thread", FromThreads(4));
  row("console pane, coloured, to /dev/null", ConsoleToNull());
  return 0;
}
