// AT orders: one command exchange each (the text sent, the reply line matched to it and
// its status), the order kinds with their exact AT texts, and the owning collection that
// each device keeps.
#pragma once

#include "model/uParam.h"

#include <QString>

#include <memory>
#include <vector>

enum TOrderStatus : quint8 {
    osUnExecuted = 0,
    osFailure = 1,
    osSuccess = 2,
    osWaitResult = 3,
};

class TOrder;
class TOrders;

// Describes one order kind: its name and how to create an order of it. Every kind has
// exactly one descriptor, so kinds compare by pointer identity.
struct TOrderClassInfo
{
    const char *sName;
    std::unique_ptr<TOrder> (*Create)(TOrders *ACollection);
};
using TOrderClass = const TOrderClassInfo *;

class TOrder
{
public:
    explicit TOrder(TOrders *ACollection);
    virtual ~TOrder() = default;
    TOrder(const TOrder &) = delete;
    TOrder &operator=(const TOrder &) = delete;

    static TOrderClass Class();

    TOrders *Collection() const { return FCollection; }
    const QString &sToSendText() const { return FsToSendText; }
    // The sent text without its CR and LF characters: the form a module's echo is
    // compared in. Kept beside the text because every received line is matched
    // against every order of a device.
    const QString &sMatchText() const { return FsMatchText; }
    const QString &sNewRcv() const { return FsNewRcv; }
    void SetNewRcv(const QString &AValue) { FsNewRcv = AValue; }
    TOrderClass OrderClass() const { return FOrderClass; }
    TOrderStatus OrderStatus() const { return FOrderStatus; }
    void SetOrderStatus(TOrderStatus AValue) { FOrderStatus = AValue; }

protected:
    void SetToSendText(const QString &AValue);

private:
    QString FsToSendText;
    QString FsMatchText;

    friend class TOrders;
    TOrders *FCollection;
    QString FsNewRcv;
    TOrderClass FOrderClass = nullptr;
    TOrderStatus FOrderStatus = osUnExecuted;
};

// The search request: the search word alone. The UDP transport uses only its text.
class TSearchOrder : public TOrder
{
public:
    using TOrder::TOrder;
    static TOrderClass Class();
    static QString EncodeToSend(const QString &AsSearchWord);

    const QString &sSearchWord() const { return FsSearchWord; }
    void SetSearchWord(const QString &AValue);

private:
    QString FsSearchWord;
};

// "AT+<word>\r"; owns the parameters that the command reads.
class TQueryOrder : public TOrder
{
public:
    using TOrder::TOrder;
    static TOrderClass Class();
    static QString EncodeToSend(const QString &AsCmdWord);
    // Name of the parameter-grid row of a command: "cxGrid_Cmd_<word>".
    static QString GetCmdRowName(const QString &AsCmdWord);

    const QString &sCmdWord() const { return FsCmdWord; }
    void SetCmdWord(const QString &AValue);
    TOdrParams *Params() { return &FParams; }
    const TOdrParams *Params() const { return &FParams; }
    const QString &sCatg() const { return FsCatg; }
    void SetCatg(const QString &AValue) { FsCatg = AValue; }
    bool bExpand() const { return FbExpand; }
    void SetExpand(bool AValue) { FbExpand = AValue; }

private:
    QString FsCmdWord;
    TOdrParams FParams;
    QString FsCatg;
    bool FbExpand = false;
};

// "AT+<word>=<values>\r".
class TSaveOrder : public TOrder
{
public:
    using TOrder::TOrder;
    static TOrderClass Class();
    static QString EncodeToSend(const QString &AsCmdWord, const QString &AsParams);

    const QString &sCmdWord() const { return FsCmdWord; }
    TOdrParams *Params() { return &FParams; }
    const TOdrParams *Params() const { return &FParams; }
    // Stores the word, writes AsParams as changed values into the parameters already in
    // the list, and sets the text to send from the word and AsParams.
    void SetCmdParams(const QString &AsCmdWord, const QString &AsParams);

private:
    QString FsCmdWord;
    TOdrParams FParams;
};

// "AT+<word>\r" for restart, factory reset and the like.
class TManagerOrder : public TOrder
{
public:
    using TOrder::TOrder;
    static TOrderClass Class();
    static QString EncodeToSend(const QString &AsCmdWord);

    const QString &sCmdWord() const { return FsCmdWord; }
    void SetCmdWord(const QString &AValue);

private:
    QString FsCmdWord;
};

// Position of AOrderClass in the list TQueryOrder, TSaveOrder, TManagerOrder,
// TSearchOrder (0..3), -1 when it is none of them. Used to branch on an order's kind.
int OrderClassIndex(TOrderClass AOrderClass);

// The order as the given kind when it was created as exactly that kind, else nullptr.
template <class T>
T *OrderAs(TOrder *AOrder)
{
    return AOrder && AOrder->OrderClass() == T::Class() ? static_cast<T *>(AOrder) : nullptr;
}
template <class T>
const T *OrderAs(const TOrder *AOrder)
{
    return AOrder && AOrder->OrderClass() == T::Class() ? static_cast<const T *>(AOrder) : nullptr;
}

class TOrders
{
public:
    explicit TOrders(TOrderClass AItemClass = TOrder::Class());
    TOrders(const TOrders &) = delete;
    TOrders &operator=(const TOrders &) = delete;

    TOrderClass ItemClass() const { return FItemClass; }
    int Count() const { return int(FItems.size()); }
    // nullptr when AIndex is out of range.
    TOrder *GetItem(int AIndex) const;
    // Removes every order; sPriorRcv is kept.
    void Clear() { FItems.clear(); }

    // Creates an order of the given kind, appended last; nullptr for a null kind.
    TOrder *AddEx(TOrderClass AOrderClass);
    TQueryOrder *AddQuery(const QString &AsCmdWord);
    TSaveOrder *AddSave(const QString &AsCmdWord, const QString &AsParams);
    // First order created as exactly TQueryOrder with this word (case-sensitive).
    TQueryOrder *FindQueryCmd(const QString &AsCmdWord) const;

    // Last non-empty line received for this collection (reply matching).
    const QString &sPriorRcv() const { return FsPriorRcv; }
    void SetPriorRcv(const QString &AValue) { FsPriorRcv = AValue; }

private:
    TOrderClass FItemClass;
    std::vector<std::unique_ptr<TOrder>> FItems;
    QString FsPriorRcv;
};
