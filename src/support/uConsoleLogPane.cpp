#include "uConsoleLogPane.h"

#ifdef Q_OS_WIN
#include <io.h>
#define VIREO_ISATTY _isatty
#define VIREO_FILENO _fileno
#else
#include <unistd.h>
#define VIREO_ISATTY isatty
#define VIREO_FILENO fileno
#endif

namespace {

// Nearest of the eight basic terminal colours (30 + bit pattern of blue, green, red).
int AnsiColour(const TrLogColour& AColour) {
  const int red = AColour.r >= 128 ? 1 : 0;
  const int green = AColour.g >= 96 ? 2 : 0;
  const int blue = AColour.b >= 128 ? 4 : 0;
  return 30 + (red | green | blue);
}

// Printable text with every control character but newline and tab shown as \xHH.
QByteArray EscapeControls(const QString& AsText) {
  QByteArray out;
  out.reserve(AsText.size());
  for (const QChar c : AsText) {
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != '\n' && u != '\t') || u == 0x7F || (u >= 0x80 && u < 0xA0)) {
      out += QByteArrayLiteral("\\x") + QByteArray::number(static_cast<int>(u), 16).toUpper().rightJustified(2, '0');
    } else {
      out += QString(c).toUtf8();
    }
  }
  return out;
}

}  // namespace

TConsoleLogView::TConsoleLogView(FILE* AStream, TeColourMode AMode) : FStream(AStream) {
  switch (AMode) {
    case cmAlways:
      FbColoured = true;
      break;
    case cmNever:
      FbColoured = false;
      break;
    default:
      FbColoured = AStream && VIREO_ISATTY(VIREO_FILENO(AStream)) != 0;
      break;
  }
}

QByteArray TConsoleLogView::Render(const TrLogLine& ALine, bool AbColoured) {
  const QByteArray text = EscapeControls(ALine.sText);
  if (!AbColoured || (ALine.colour.bWindowText && !ALine.bBold))
    return text;
  QByteArray codes;
  if (ALine.bBold)
    codes += "1";
  if (!ALine.colour.bWindowText) {
    if (!codes.isEmpty())
      codes += ';';
    codes += QByteArray::number(AnsiColour(ALine.colour));
  }
  const QByteArray on = "\x1b[" + codes + "m";
  const QByteArray off = "\x1b[0m";
  // Each physical line carries its own colour so that a pager or a later clear keeps it.
  QByteArray out;
  const QList<QByteArray> parts = text.split('\n');
  for (int i = 0; i < parts.size(); ++i) {
    if (i > 0)
      out += '\n';
    out += on + parts.at(i) + off;
  }
  return out;
}

void TConsoleLogView::AppendLine(const TrLogLine& ALine) {
  if (!FStream)
    return;
  QByteArray bytes = Render(ALine, FbColoured);
  bytes += '\n';
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), FStream);
  FiLines += 1 + ALine.sText.count(QLatin1Char('\n'));
}

void TConsoleLogView::EndUpdate() {
  if (FStream)
    std::fflush(FStream);
}

TConsoleLogPane::TConsoleLogPane(FILE* AStream, TConsoleLogView::TeColourMode AMode, QObject* AParent)
    : TLogPane(&FView, AParent), FView(AStream, AMode) {}

TConsoleLogPane::~TConsoleLogPane() {
  Flush();
}
