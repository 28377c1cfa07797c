#include "RecordingLogPane.h"

#include <stdexcept>

qint64 TRecordingLogView::LineCount() const {
  return static_cast<qint64>(lines.size()) + (sNote.isEmpty() ? 0 : 1);
}

void TRecordingLogView::Clear() {
  ++iClears;
  sNote.clear();
  lines.clear();
}

void TRecordingLogView::TrimFront(qint64 AiLines, const TrLogLine& ANote) {
  if (!bInUpdate || QThread::currentThread() != pPaneThread)
    ++iMisplacedAppends;
  ++iTrims;
  // A recorded line with '\n' in it is as many lines as a text view shows.
  size_t n = 0;
  for (qint64 removed = 0; n < lines.size() && removed < AiLines; ++n)
    removed += 1 + lines[n].sText.count(QLatin1Char('\n'));
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(n));
  sNote = ANote.sText;
}

void TRecordingLogView::BeginUpdate() {
  bInUpdate = true;
}

void TRecordingLogView::EndUpdate() {
  bInUpdate = false;
  ++iUpdateBlocks;
}

void TRecordingLogView::AppendLine(const TrLogLine& ALine) {
  if (!bInUpdate || QThread::currentThread() != pPaneThread)
    ++iMisplacedAppends;
  ++FiAppends;
  if (iThrowEvery > 0 && FiAppends % iThrowEvery == 0)
    throw std::runtime_error("view failure");
  lines.push_back(ALine);
}

QStringList TRecordingLogView::Texts() const {
  QStringList texts;
  for (const TrLogLine& line : lines)
    texts.append(line.sText);
  return texts;
}

QStringList TRecordingLogView::MessageTexts() const {
  QStringList texts;
  for (const TrLogLine& line : lines)
    if (!line.sText.startsWith(QLatin1Char('>')))
      texts.append(line.sText);
  return texts;
}

QStringList TRecordingLogView::HeadTexts() const {
  QStringList texts;
  for (const TrLogLine& line : lines)
    if (line.sText.startsWith(QLatin1Char('>')))
      texts.append(line.sText);
  return texts;
}

bool TRecordingLogView::Contains(const QString& AsText) const {
  for (const TrLogLine& line : lines) {
    if (line.sText.contains(AsText))
      return true;
  }
  return false;
}
