#pragma once
// A log pane on a terminal or a plain output stream, for the command-line companion.
// Colours and bold are written as ANSI escape sequences only when the stream is a terminal
// (or colour is forced); font sizes do not apply. Control characters of logged data are shown
// escaped (\xHH) so that received bytes can never drive the terminal.

#include "uLogPane.h"

#include <cstdio>

class TConsoleLogView : public ILogView {
 public:
  enum TeColourMode { cmAuto, cmAlways, cmNever };

  explicit TConsoleLogView(FILE* AStream = stdout, TeColourMode AMode = cmAuto);

  bool Coloured() const { return FbColoured; }

  qint64 LineCount() const override { return FiLines; }
  void Clear() override { FiLines = 0; }
  void BeginUpdate() override {}
  void EndUpdate() override;
  void AppendLine(const TrLogLine& ALine) override;
  void ScrollToEnd() override {}

  // The bytes written for one line (without the final newline); used by AppendLine.
  static QByteArray Render(const TrLogLine& ALine, bool AbColoured);

 private:
  FILE* FStream;
  bool FbColoured;
  qint64 FiLines = 0;
};

// A pane that owns its console view. Entries still queued are written when it goes.
class TConsoleLogPane : public TLogPane {
  Q_OBJECT

 public:
  explicit TConsoleLogPane(FILE* AStream = stdout,
                           TConsoleLogView::TeColourMode AMode = TConsoleLogView::cmAuto,
                           QObject* AParent = nullptr);
  ~TConsoleLogPane() override;

  TConsoleLogView& View() { return FView; }

 private:
  TConsoleLogView FView;
};
