#pragma once
// A log pane that records what its writers append, for tests that check log output.
//
//   TRecordingLogPane pane;
//   TRichEditCtrl* log = new TRichEditCtrl(&pane, QString());   // owned by the pane
//   ... code under test logs ...
//   QVERIFY(pane.View().Contains("UDP端口被占用"));
//
// Entries from other threads arrive through the event loop: wait with QTRY_VERIFY.

#include "support/uLogPane.h"

#include <QStringList>
#include <QThread>

#include <vector>

class TRecordingLogView : public ILogView {
 public:
  std::vector<TrLogLine> lines;
  // The note about removed entries that TrimFront put in front of the lines (empty: none).
  QString sNote;
  int iClears = 0;
  int iTrims = 0;
  int iUpdateBlocks = 0;
  int iScrolls = 0;
  bool bInUpdate = false;
  // Appends made outside an update block or on another thread than the pane's.
  int iMisplacedAppends = 0;
  // Throws on every n-th append (0: never), to check that a failing view loses only that entry.
  int iThrowEvery = 0;
  QThread* pPaneThread = QThread::currentThread();

  qint64 LineCount() const override;
  void Clear() override;
  void BeginUpdate() override;
  void EndUpdate() override;
  void AppendLine(const TrLogLine& ALine) override;
  void ScrollToEnd() override { ++iScrolls; }
  void TrimFront(qint64 AiLines, const TrLogLine& ANote) override;

  QStringList Texts() const;
  // The message lines only, and the head lines only (those start with '>').
  QStringList MessageTexts() const;
  QStringList HeadTexts() const;
  // True when any recorded line contains AsText.
  bool Contains(const QString& AsText) const;

 private:
  int FiAppends = 0;
};

class TRecordingLogPane : public TLogPane {
  Q_OBJECT

 public:
  explicit TRecordingLogPane(QObject* AParent = nullptr) : TLogPane(&FView, AParent) {}
  TRecordingLogView& View() { return FView; }

 private:
  TRecordingLogView FView;
};
