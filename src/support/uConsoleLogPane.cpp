#include "uConsoleLogPane.h"

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
#else
#include <unistd.h>
#endif

namespace {

// True when AStream is a terminal that shows ANSI colours.
bool IsColourTerminal(FILE* AStream) {
  if (!AStream)
    return false;
#ifdef Q_OS_WIN
  // _isatty() is also true for NUL and serial devices. A console shows escape sequences as
  // colours only once virtual terminal processing is on (Windows 10 and later; older consoles
  // refuse it and get plain text).
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(AStream)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
    return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0
         || SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
#else
  return isatty(fileno(AStream)) != 0;
#endif
}

// Nearest of the eight basic terminal colours (30 + bit pattern of blue, green, red).
int AnsiColour(const TrLogColour& AColour) {
  const int red = AColour.r >= 128 ? 1 : 0;
  const int green = AColour.g >= 96 ? 2 : 0;
  const int blue = AColour.b >= 128 ? 4 : 0;
  return 30 + (red | green | blue);
}

bool IsControl(char16_t AUnit) {
  return (AUnit < 0x20 && AUnit != '\n' && AUnit != '\t') || AUnit == 0x7F || (AUnit >= 0x80 && AUnit < 0xA0);
}

// Printable text with every control character but newline and tab shown as \xHH.
QByteArray EscapeControls(const QString& AsText) {
  bool clean = true;
  for (const QChar c : AsText) {
    if (IsControl(c.unicode())) {
      clean = false;
      break;
    }
  }
  if (clean)
    return AsText.toUtf8();
  QString escaped;
  escaped.reserve(AsText.size() + 16);
  for (const QChar c : AsText) {
    if (IsControl(c.unicode()))
      escaped += QStringLiteral("\\x") + QStringLiteral("%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0')).toUpper();
    else
      escaped += c;
  }
  return escaped.toUtf8();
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
      FbColoured = IsColourTerminal(AStream);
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
