#include "model/uOrder.h"

template <class T>
static std::unique_ptr<TOrder> CreateOrder(TOrders *ACollection)
{
    return std::make_unique<T>(ACollection);
}

TOrder::TOrder(TOrders *ACollection) : FCollection(ACollection) {}

TOrderClass TOrder::Class()
{
    static const TOrderClassInfo AInfo{"TOrder", &CreateOrder<TOrder>};
    return &AInfo;
}

// ---- TSearchOrder ----------------------------------------------------------------------

TOrderClass TSearchOrder::Class()
{
    static const TOrderClassInfo AInfo{"TSearchOrder", &CreateOrder<TSearchOrder>};
    return &AInfo;
}

void TOrder::SetToSendText(const QString &AValue)
{
    FsToSendText = AValue;
    FsMatchText = AValue;
    FsMatchText.remove(u'\r');
    FsMatchText.remove(u'\n');
}

QString TSearchOrder::EncodeToSend(const QString &AsSearchWord)
{
    return AsSearchWord;
}

void TSearchOrder::SetSearchWord(const QString &AValue)
{
    FsSearchWord = AValue;
    SetToSendText(EncodeToSend(AValue));
}

// ---- TQueryOrder -----------------------------------------------------------------------

TOrderClass TQueryOrder::Class()
{
    static const TOrderClassInfo AInfo{"TQueryOrder", &CreateOrder<TQueryOrder>};
    return &AInfo;
}

QString TQueryOrder::EncodeToSend(const QString &AsCmdWord)
{
    return QStringLiteral("AT+") + AsCmdWord + QLatin1Char('\r');
}

QString TQueryOrder::GetCmdRowName(const QString &AsCmdWord)
{
    return QStringLiteral("cxGrid_Cmd_") + AsCmdWord;
}

void TQueryOrder::SetCmdWord(const QString &AValue)
{
    FsCmdWord = AValue;
    SetToSendText(EncodeToSend(AValue));
}

// ---- TSaveOrder ------------------------------------------------------------------------

TOrderClass TSaveOrder::Class()
{
    static const TOrderClassInfo AInfo{"TSaveOrder", &CreateOrder<TSaveOrder>};
    return &AInfo;
}

QString TSaveOrder::EncodeToSend(const QString &AsCmdWord, const QString &AsParams)
{
    return QStringLiteral("AT+") + AsCmdWord + QLatin1Char('=') + AsParams + QLatin1Char('\r');
}

void TSaveOrder::SetCmdParams(const QString &AsCmdWord, const QString &AsParams)
{
    FsCmdWord = AsCmdWord;
    FParams.SetByIndex(piChanged, AsParams);
    SetToSendText(EncodeToSend(AsCmdWord, AsParams));
}

// ---- TManagerOrder ---------------------------------------------------------------------

TOrderClass TManagerOrder::Class()
{
    static const TOrderClassInfo AInfo{"TManagerOrder", &CreateOrder<TManagerOrder>};
    return &AInfo;
}

QString TManagerOrder::EncodeToSend(const QString &AsCmdWord)
{
    return QStringLiteral("AT+") + AsCmdWord + QLatin1Char('\r');
}

void TManagerOrder::SetCmdWord(const QString &AValue)
{
    FsCmdWord = AValue;
    SetToSendText(EncodeToSend(AValue));
}

// ---- dispatch --------------------------------------------------------------------------

int OrderClassIndex(TOrderClass AOrderClass)
{
    const TOrderClass AKinds[] = {TQueryOrder::Class(), TSaveOrder::Class(),
                                  TManagerOrder::Class(), TSearchOrder::Class()};
    for (int i = 0; i < 4; ++i)
        if (AKinds[i] == AOrderClass)
            return i;
    return -1;
}

// ---- TOrders ---------------------------------------------------------------------------

TOrders::TOrders(TOrderClass AItemClass) : FItemClass(AItemClass) {}

TOrder *TOrders::GetItem(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    return FItems[size_t(AIndex)].get();
}

TOrder *TOrders::AddEx(TOrderClass AOrderClass)
{
    if (!AOrderClass || !AOrderClass->Create)
        return nullptr;
    std::unique_ptr<TOrder> AOrder = AOrderClass->Create(this);
    AOrder->FOrderClass = AOrderClass;
    FItems.push_back(std::move(AOrder));
    return FItems.back().get();
}

TQueryOrder *TOrders::AddQuery(const QString &AsCmdWord)
{
    auto *AOrder = static_cast<TQueryOrder *>(AddEx(TQueryOrder::Class()));
    AOrder->SetCmdWord(AsCmdWord);
    return AOrder;
}

TSaveOrder *TOrders::AddSave(const QString &AsCmdWord, const QString &AsParams)
{
    auto *AOrder = static_cast<TSaveOrder *>(AddEx(TSaveOrder::Class()));
    AOrder->SetCmdParams(AsCmdWord, AsParams);
    return AOrder;
}

TQueryOrder *TOrders::FindQueryCmd(const QString &AsCmdWord) const
{
    for (const auto &AOrder : FItems)
        if (auto *AQuery = OrderAs<TQueryOrder>(AOrder.get()))
            if (AQuery->sCmdWord() == AsCmdWord)
                return AQuery;
    return nullptr;
}
