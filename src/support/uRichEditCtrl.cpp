#include "uRichEditCtrl.h"

#include <QLocale>
#include <QMutexLocker>

#include <chrono>
#include <ctime>

namespace {

constexpr TrLogColour cBlue = TrLogColour::Rgb(0, 0, 255);
constexpr TrLogColour cGreen = TrLogColour::Rgb(0, 128, 0);
constexpr TrLogColour cRed = TrLogColour::Rgb(255, 0, 0);
constexpr TrLogColour cWindowText = TrLogColour::WindowText();

const TrLineLook cLineLooks[] = {
    {"Tx ->", cBlue, false},         // ltTx
    {"Rx <-", cGreen, false},        // ltRxOk
    {"Rx <-", cRed, true},           // ltRxErr
    {"Rx <-", cWindowText, true},    // ltRxOther
    {"Hint", cWindowText, true},     // ltHint
    {"Warn", cRed, true},            // ltWarn
    {"Success", cGreen, true},       // ltOk
    {"Custom", cWindowText, true},   // ltCustom
};

// The locale's time separator: the first character after the hour field of its time format.
QChar TimeSeparatorOf(const QLocale& ALocale) {
  const QString format = ALocale.timeFormat(QLocale::ShortFormat);
  for (int i = 0; i + 1 < format.size(); ++i) {
    const QChar c = format.at(i);
    if (c == QLatin1Char('h') || c == QLatin1Char('H')) {
      int j = i + 1;
      while (j < format.size() && format.at(j) == c)
        ++j;
      if (j < format.size() && !format.at(j).isLetterOrNumber() && format.at(j) != QLatin1Char('\''))
        return format.at(j);
      break;
    }
  }
  return QLatin1Char(':');
}

// Looking the format up costs more than the rest of an entry: remember it per thread while the
// locale stays the same.
QChar TimeSeparator() {
  thread_local QLocale cachedLocale;
  thread_local QChar cachedSep = TimeSeparatorOf(cachedLocale);
  const QLocale current;
  if (!(current == cachedLocale)) {
    cachedLocale = current;
    cachedSep = TimeSeparatorOf(current);
  }
  return cachedSep;
}

void AppendDigits(QString& AText, int AiValue, int AiWidth) {
  QChar digits[4];
  for (int i = AiWidth - 1; i >= 0; --i) {
    digits[i] = QLatin1Char(char('0' + AiValue % 10));
    AiValue /= 10;
  }
  AText.append(digits, AiWidth);
}

void AppendBracketed(QString& AText, QLatin1String AInner) {
  AText += QLatin1Char('[');
  AText += AInner;
  AText += QLatin1Char(']');
}

void AppendBracketed(QString& AText, const QString& AInner) {
  AText += QLatin1Char('[');
  AText += AInner;
  AText += QLatin1Char(']');
}

// Line breaks inside one logged text become '\n' whatever their form.
QString NormaliseBreaks(QString AsText) {
  AsText.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  AsText.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return AsText;
}

}  // namespace

TRichEditCtrl::TRichEditCtrl(TLogPane* AOwner, const QString& aWhois)
    : QObject(AOwner), FSink(std::make_shared<TLogSink>(AOwner ? AOwner->Queue() : nullptr, aWhois)) {}

TRichEditCtrl::~TRichEditCtrl() {
  // Whoever still holds the sink logs into nothing from now on.
  FSink->Detach();
}

const TrLineLook& TRichEditCtrl::LineLook(TeLineType ALineType) {
  const int i = static_cast<int>(ALineType);
  if (i < 0 || i > static_cast<int>(ltCustom))
    return cLineLooks[ltCustom];
  return cLineLooks[i];
}

QString TRichEditCtrl::HexAscTag(THexAscType AHat) {
  switch (AHat) {
    case haHex:
      return QStringLiteral("[Hex]");
    case haAsc:
      return QStringLiteral("[Asc]");
    default:
      return QString();
  }
}

TrLogStamp TrLogStamp::Now() {
  // QDateTime::currentDateTime() looks the time zone up on every call; the C library keeps it.
  const auto now = std::chrono::system_clock::now();
  const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
#ifdef Q_OS_WIN
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  return TrLogStamp{QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                    QTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, int(ms % 1000))};
}

QString TRichEditCtrl::BuildHead(TsetHeadType AFilter, TeLineType aLineType, const QString& asWhois,
                                 THexAscType aHat, const TrLogStamp& ANow) {
  QString head;
  head.reserve(64 + asWhois.size());
  head += QLatin1Char('>');
  if (AFilter.Contains(htNull))
    return head;
  if (AFilter.Contains(htLineType))
    AppendBracketed(head, QLatin1String(LineLook(aLineType).sHeadName));
  if (!asWhois.isEmpty() && AFilter.Contains(htWhois))
    AppendBracketed(head, asWhois);
  if (AFilter.Contains(htDate)) {
    head += QLatin1Char('[');
    AppendDigits(head, ANow.date.year(), 4);
    head += QLatin1Char('-');
    AppendDigits(head, ANow.date.month(), 2);
    head += QLatin1Char('-');
    AppendDigits(head, ANow.date.day(), 2);
    head += QLatin1Char(']');
  }
  if (AFilter.Contains(htTime)) {
    const QChar sep = TimeSeparator();
    head += QLatin1Char('[');
    AppendDigits(head, ANow.time.hour(), 2);
    head += sep;
    AppendDigits(head, ANow.time.minute(), 2);
    head += sep;
    AppendDigits(head, ANow.time.second(), 2);
    head += sep;
    AppendDigits(head, ANow.time.msec(), 3);
    head += QLatin1Char(']');
  }
  if (AFilter.Contains(htHexAscType))
    head += HexAscTag(aHat);
  return head;
}

TrLogEntry TRichEditCtrl::BuildEntry(TsetHeadType AFilter, int AiHeadFontSize, int AiMsgFontSize,
                                     const QString& asMsg, TeLineType aLineType, const QString& asWhois,
                                     THexAscType aHat, const QString& asMd, const TrLogStamp& ANow) {
  TrLogEntry entry;
  const QString head = BuildHead(AFilter, aLineType, asWhois, aHat, ANow);
  if (head != QLatin1String(">"))
    entry.lines.push_back(TrLogLine{NormaliseBreaks(head), cWindowText, false, AiHeadFontSize});
  const TrLineLook& look = LineLook(aLineType);
  entry.lines.push_back(TrLogLine{NormaliseBreaks(asMd + asMsg), look.colour, look.bBold, AiMsgFontSize});
  return entry;
}

TLogSink::TLogSink(std::shared_ptr<TLogQueue> AQueue, const QString& aWhois)
    : FEdt(std::move(AQueue)), FWhois(aWhois) {}

void TLogSink::AddLine(const QString& asMsg, TeLineType aLineType, const QString& asWhois, THexAscType aHat,
                       const QString& asMd) {
  std::shared_ptr<TLogQueue> queue;
  {
    // Building and queueing under one lock keeps this sink's entries in order; the pane's view
    // is only reached after the lock is released (Deliver).
    QMutexLocker lock(&FLock);
    if (!FEdt)
      return;
    try {
      TrLogEntry entry = TRichEditCtrl::BuildEntry(FHeadFilter, FHeadFontSize, FMsgFontSize, asMsg, aLineType,
                                                   asWhois, aHat, asMd, TrLogStamp::Now());
      if (!FEdt->Enqueue(std::move(entry)))
        return;
    } catch (...) {
      // A log line that cannot be written is lost; the caller carries on.
      return;
    }
    queue = FEdt;
  }
  queue->Deliver();
}

void TLogSink::AddTx(const QString& sStr, THexAscType aHat, const QString& asMd) {
  AddLine(asMd + sStr, ltTx, Whois(), aHat, QString());
}

void TLogSink::AddRxOk(const QString& sStr, THexAscType aHat, const QString& asMd) {
  AddLine(asMd + sStr, ltRxOk, Whois(), aHat, QString());
}

void TLogSink::AddFixedForm(const QString& sStr, TeLineType aLineType, const QString& aTmpWhois,
                            const QString& asMd) {
  const QString whois = aTmpWhois.isEmpty() ? Whois() : aTmpWhois;
  AddLine(asMd + sStr, aLineType, whois, haUnknow, QString());
}

void TLogSink::AddWarn(const QString& sStr, const QString& aTmpWhois, const QString& asMd) {
  AddFixedForm(sStr, ltWarn, aTmpWhois, asMd);
}

void TLogSink::AddHint(const QString& sStr, const QString& aTmpWhois, const QString& asMd) {
  AddFixedForm(sStr, ltHint, aTmpWhois, asMd);
}

void TLogSink::AddOk(const QString& sStr, const QString& aTmpWhois, const QString& asMd) {
  AddFixedForm(sStr, ltOk, aTmpWhois, asMd);
}

bool TLogSink::IsAttached() const {
  QMutexLocker lock(&FLock);
  return FEdt != nullptr;
}

void TLogSink::Detach() {
  QMutexLocker lock(&FLock);
  FEdt.reset();
}

TsetHeadType TLogSink::HeadFilter() const {
  QMutexLocker lock(&FLock);
  return FHeadFilter;
}

void TLogSink::SetHeadFilter(TsetHeadType AValue) {
  QMutexLocker lock(&FLock);
  FHeadFilter = AValue;
}

int TLogSink::HeadFontSize() const {
  QMutexLocker lock(&FLock);
  return FHeadFontSize;
}

void TLogSink::SetHeadFontSize(int AValue) {
  QMutexLocker lock(&FLock);
  FHeadFontSize = AValue;
}

int TLogSink::MsgFontSize() const {
  QMutexLocker lock(&FLock);
  return FMsgFontSize;
}

void TLogSink::SetMsgFontSize(int AValue) {
  QMutexLocker lock(&FLock);
  FMsgFontSize = AValue;
}

QString TLogSink::Whois() const {
  QMutexLocker lock(&FLock);
  return FWhois;
}

void TLogSink::SetWhois(const QString& AValue) {
  QMutexLocker lock(&FLock);
  FWhois = AValue;
}

THexAscType TLogSink::DataHexAscType() const {
  QMutexLocker lock(&FLock);
  return FDataHexAscType;
}

void TLogSink::SetDataHexAscType(THexAscType AValue) {
  QMutexLocker lock(&FLock);
  FDataHexAscType = AValue;
}
