#pragma once
// Log pane writer: formats log entries (head line and message line) and hands them to a log pane.

#include "uLogPane.h"

#include <QDate>
#include <QTime>
#include <QRecursiveMutex>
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

class TRichEditCtrl : public QObject {
  Q_OBJECT

 public:
  // AOwner is the pane: it owns the writer (QObject parent) and receives its entries. Create the
  // writer on the pane's thread; it may then be used from any thread. The pane deletes its
  // writers when it goes, so code on other threads must stop using a writer before its pane is
  // destroyed (an append already running finishes first). An owner that keeps the writer while
  // the pane may go first holds it in a QPointer.
  TRichEditCtrl(TLogPane* AOwner, const QString& aWhois);
  ~TRichEditCtrl() override;

  // Appends one entry. Safe from any thread; one writer's entries keep their order.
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
  // Read by owners that turn bytes into text; the writer itself never uses it.
  THexAscType DataHexAscType() const;
  void SetDataHexAscType(THexAscType AValue);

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
  void AddFixedForm(const QString& sStr, TeLineType aLineType, const QString& aTmpWhois, const QString& asMd);

  std::shared_ptr<TLogQueue> FEdt;  // entries go to the pane through its queue
  mutable QRecursiveMutex FLock;  // recursive: a view may log through us while we append
  TsetHeadType FHeadFilter{htLineType, htWhois, htTime};
  int FHeadFontSize = 8;
  int FMsgFontSize = 24;
  QString FWhois;
  THexAscType FDataHexAscType = haHex;
};
