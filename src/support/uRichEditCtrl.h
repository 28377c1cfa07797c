#pragma once
// Log pane writer: formats log entries (head line and message line) and hands them to a log pane.

#include "uLogPane.h"

#include <QDate>
#include <QTime>
#include <QMutex>
#include <QObject>
#include <QString>

#include <initializer_list>
#include <memory>

// Kind of an entry.
enum TeLineType { ltTx, ltRxOk, ltRxErr, ltRxOther, ltHint, ltWarn, ltOk, ltCustom };

// Form in which data bytes are shown. To owners that turn bytes into text haUnknow means both
// forms; in a head line it adds no tag.
enum THexAscType { haHex, haAsc, haUnknow };

// Parts of a head line.
enum TeHeadType { htNull, htLineType, htHexAscType, htWhois, htDate, htTime };

// Set of TeHeadType, one bit per member (htNull the lowest bit).
class TsetHeadType {
 public:
  constexpr TsetHeadType() = default;
  constexpr TsetHeadType(std::initializer_list<TeHeadType> AItems) {
    for (TeHeadType item : AItems)
      FBits = static_cast<quint8>(FBits | Bit(item));
  }
  constexpr bool Contains(TeHeadType AItem) const { return (FBits & Bit(AItem)) != 0; }
  constexpr bool IsEmpty() const { return FBits == 0; }
  constexpr quint8 Bits() const { return FBits; }
  constexpr TsetHeadType& Include(TeHeadType AItem) {
    FBits = static_cast<quint8>(FBits | Bit(AItem));
    return *this;
  }
  constexpr TsetHeadType& Exclude(TeHeadType AItem) {
    FBits = static_cast<quint8>(FBits & ~Bit(AItem));
    return *this;
  }
  constexpr bool operator==(const TsetHeadType& AOther) const { return FBits == AOther.FBits; }
  constexpr bool operator!=(const TsetHeadType& AOther) const { return FBits != AOther.FBits; }

 private:
  static constexpr quint8 Bit(TeHeadType AItem) { return static_cast<quint8>(1u << static_cast<unsigned>(AItem)); }
  quint8 FBits = 0;
};

inline constexpr TsetHeadType DefHeadFilter{htLineType, htHexAscType, htWhois, htTime};

// Local date and time of an entry, read from the clock once.
struct TrLogStamp {
  QDate date;
  QTime time;
  static TrLogStamp Now();
};

// Look of the message line of each kind.
struct TrLineLook {
  const char* sHeadName;
  TrLogColour colour;
  bool bBold;
};

// What a log writer needs to turn a message into an entry and hand it to its pane: its settings
// and the pane's queue. The writer (TRichEditCtrl) is a QObject that its pane deletes; code on
// other threads that logs through a writer keeps the writer's sink (TRichEditCtrl::Sink) instead
// of the writer, so neither the writer nor the pane going away can leave it with a dangling
// pointer: once the writer has gone the sink drops its entries (IsAttached() is false), and once
// the pane has gone the queue drops them. Every operation is safe from any thread; one sink's
// entries keep their order. No code of the pane or its view runs while the sink's lock is held.
class TLogSink {
 public:
  TLogSink(std::shared_ptr<TLogQueue> AQueue, const QString& aWhois);
  TLogSink(const TLogSink&) = delete;
  TLogSink& operator=(const TLogSink&) = delete;

  void AddLine(const QString& asMsg, TeLineType aLineType, const QString& asWhois, THexAscType aHat,
               const QString& asMd = QString());
  void AddTx(const QString& sStr, THexAscType aHat = haUnknow, const QString& asMd = QString());
  void AddRxOk(const QString& sStr, THexAscType aHat = haUnknow, const QString& asMd = QString());
  void AddWarn(const QString& sStr, const QString& aTmpWhois = QString(), const QString& asMd = QString());
  void AddHint(const QString& sStr, const QString& aTmpWhois = QString(), const QString& asMd = QString());
  void AddOk(const QString& sStr, const QString& aTmpWhois = QString(), const QString& asMd = QString());

  TsetHeadType HeadFilter() const;
  void SetHeadFilter(TsetHeadType AValue);
  int HeadFontSize() const;
  void SetHeadFontSize(int AValue);
  int MsgFontSize() const;
  void SetMsgFontSize(int AValue);
  QString Whois() const;
  void SetWhois(const QString& AValue);
  THexAscType DataHexAscType() const;
  void SetDataHexAscType(THexAscType AValue);

  // False once the writer has gone: entries are dropped from then on.
  bool IsAttached() const;
  // Called by the writer when it goes; waits for an append running on another thread.
  void Detach();

 private:
  void AddFixedForm(const QString& sStr, TeLineType aLineType, const QString& aTmpWhois, const QString& asMd);

  mutable QMutex FLock;
  std::shared_ptr<TLogQueue> FEdt;  // entries go to the pane through its queue; null once detached
  TsetHeadType FHeadFilter{htLineType, htWhois, htTime};
  int FHeadFontSize = 8;
  int FMsgFontSize = 24;
  QString FWhois;
  THexAscType FDataHexAscType = haHex;
};

class TRichEditCtrl : public QObject {
  Q_OBJECT

 public:
  // AOwner is the pane: it owns the writer (QObject parent) and receives its entries. Create the
  // writer on the pane's thread and delete it there (or let the pane do it). Its operations are
  // safe from any thread, but the writer object itself may go whenever its pane does: code on
  // other threads keeps Sink() instead, never the writer.
  TRichEditCtrl(TLogPane* AOwner, const QString& aWhois);
  ~TRichEditCtrl() override;

  // The writer's settings and queue, for code on other threads (see TLogSink).
  std::shared_ptr<TLogSink> Sink() const { return FSink; }

  // Appends one entry. Safe from any thread; one writer's entries keep their order.
  void AddLine(const QString& asMsg, TeLineType aLineType, const QString& asWhois, THexAscType aHat,
               const QString& asMd = QString()) {
    FSink->AddLine(asMsg, aLineType, asWhois, aHat, asMd);
  }

  void AddTx(const QString& sStr, THexAscType aHat = haUnknow, const QString& asMd = QString()) {
    FSink->AddTx(sStr, aHat, asMd);
  }
  void AddRxOk(const QString& sStr, THexAscType aHat = haUnknow, const QString& asMd = QString()) {
    FSink->AddRxOk(sStr, aHat, asMd);
  }
  void AddWarn(const QString& sStr, const QString& aTmpWhois = QString(), const QString& asMd = QString()) {
    FSink->AddWarn(sStr, aTmpWhois, asMd);
  }
  void AddHint(const QString& sStr, const QString& aTmpWhois = QString(), const QString& asMd = QString()) {
    FSink->AddHint(sStr, aTmpWhois, asMd);
  }
  void AddOk(const QString& sStr, const QString& aTmpWhois = QString(), const QString& asMd = QString()) {
    FSink->AddOk(sStr, aTmpWhois, asMd);
  }

  TsetHeadType HeadFilter() const { return FSink->HeadFilter(); }
  void SetHeadFilter(TsetHeadType AValue) { FSink->SetHeadFilter(AValue); }
  int HeadFontSize() const { return FSink->HeadFontSize(); }
  void SetHeadFontSize(int AValue) { FSink->SetHeadFontSize(AValue); }
  int MsgFontSize() const { return FSink->MsgFontSize(); }
  void SetMsgFontSize(int AValue) { FSink->SetMsgFontSize(AValue); }
  QString Whois() const { return FSink->Whois(); }
  void SetWhois(const QString& AValue) { FSink->SetWhois(AValue); }
  // Read by owners that turn bytes into text; the writer itself never uses it.
  THexAscType DataHexAscType() const { return FSink->DataHexAscType(); }
  void SetDataHexAscType(THexAscType AValue) { FSink->SetDataHexAscType(AValue); }

  // Fixed tables.
  static const TrLineLook& LineLook(TeLineType ALineType);
  static QString HexAscTag(THexAscType AHat);

  // The head text for the given parts at the moment ANow (">" alone means: no head line).
  static QString BuildHead(TsetHeadType AFilter, TeLineType aLineType, const QString& asWhois,
                           THexAscType aHat, const TrLogStamp& ANow);
  // The whole entry as it is handed to the pane.
  static TrLogEntry BuildEntry(TsetHeadType AFilter, int AiHeadFontSize, int AiMsgFontSize,
                               const QString& asMsg, TeLineType aLineType, const QString& asWhois,
                               THexAscType aHat, const QString& asMd, const TrLogStamp& ANow);

 private:
  std::shared_ptr<TLogSink> FSink;
};
