// Reply parser interfaces held by the transceivers (through std::shared_ptr).
#pragma once

#include "model/uBinding.h"
#include "model/uDevice.h"
#include "model/uOrder.h"
#include "model/uParam.h"

#include <QString>

#include <vector>

using TOrderArray = std::vector<TOrder *>;

// Makes a device of the registry from one search answer.
class IParseSearch
{
public:
    virtual ~IParseSearch() = default;
    // The new device, or nullptr when AsText is no valid search answer.
    virtual TDevice *AddNewDev(TDevices *ADevs, const QString &AsText,
                               const TrSocketBinding &ABinding) = 0;
};

// Cuts received text into lines, matches reply lines to orders and judges them.
class IParseOrder
{
public:
    virtual ~IParseOrder() = default;
    // The orders answered in AsText, in the order of their reply lines; sets each one's
    // sNewRcv and updates AOrders->sPriorRcv.
    virtual TOrderArray GetArrOrder(TOrders *AOrders, const QString &AsText) = 0;
    // osSuccess for a "+OK=" line (values written into AParams as queried values),
    // osFailure otherwise; the status is also stored into AOrder.
    virtual TOrderStatus GetQueryOrder(TOrder *AOrder, TOdrParams *AParams,
                                       const QString &AsText) = 0;
    // osSuccess for a line beginning with "+OK", osFailure otherwise; stored into AOrder.
    virtual TOrderStatus GetSaveOrder(TOrder *AOrder, const QString &AsText) = 0;
};
