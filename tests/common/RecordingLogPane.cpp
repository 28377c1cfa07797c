#include "RecordingLogPane.h"

#include <stdexcept>

qint64 TRecordingLogView::LineCount() const {
  return iPretendLines + static_cast<qint64>(lines.size());
}

void TRecordingLogView::Clear() {
  ++iClears;
  iPretendLines = 0;
  lines.clear();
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
