#include "devices/uDevListModel.h"

#include <QCoreApplication>

#include "app/uUiImages.h"
#include "model/uDevice.h"
#include "trx/uTRX.h"

const int TDevListModel::ciColumnWidths[colCount] = {38, 100, 0, 90, 60, 0};

TDevListModel::TDevListModel(QObject *AParent) : QAbstractTableModel(AParent)
{}

void TDevListModel::SetTrx(TTrx *ATrx)
{
    if (FTrx)
        disconnect(FTrx, nullptr, this, nullptr);
    Reset();
    FTrx = ATrx;
    if (!ATrx)
        return;
    // The registry frees its devices right after devicesAboutToReset: the rows go first.
    connect(ATrx, &TTrx::devicesAboutToReset, this, &TDevListModel::Reset);
    connect(ATrx, &TTrx::newDevice, this, &TDevListModel::AddDevice);
    connect(ATrx, &TTrx::deviceUpdated, this, &TDevListModel::DeviceUpdated);
}

void TDevListModel::DeviceUpdated(TDevice *ADev)
{
    // A device still waiting to become a row shows its new texts when it does.
    const int row = RowOfDev(ADev);
    if (row >= 0)
        Q_EMIT dataChanged(index(row, colIp), index(row, colVer), {Qt::DisplayRole});
}

void TDevListModel::Clear()
{
    Reset();
}

void TDevListModel::Reset()
{
    ++FiGeneration;
    FPending.clear(); // those devices are being freed too
    if (!FRows.empty()) {
        beginResetModel();
        FRows.clear();
        endResetModel();
    }
    Q_EMIT rowsCleared();
}

int TDevListModel::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : int(FRows.size());
}

int TDevListModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : colCount;
}

QVariant TDevListModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!AIndex.isValid() || AIndex.row() >= int(FRows.size()))
        return QVariant();
    const TrRow &row = FRows[size_t(AIndex.row())];
    const int col = AIndex.column();
    if (ARole == Qt::DecorationRole && col == colSel)
        return TUiImages::Image(row.iImage, 32);
    // No tool tips: resting on a row opens its pop-up instead.
    if (ARole == Qt::DisplayRole) {
        switch (col) {
        case colIp: return row.Dev->DsIp();
        case colName: return row.Dev->DsName();
        case colMac: return row.Dev->DsMac();
        case colVer: return row.Dev->DsVer();
        default: return QVariant();
        }
    }
    if (ARole == Qt::AccessibleTextRole && col == colSel) {
        if (row.iImage == TUiImages::imUnreachable)
            return QCoreApplication::translate("uDevListModel", "不可达");
        return row.bTicked ? QCoreApplication::translate("uDevListModel", "已选中")
                           : QCoreApplication::translate("uDevListModel", "未选中");
    }
    if (ARole == Qt::TextAlignmentRole && col != colSel)
        return int(Qt::AlignCenter);
    return QVariant();
}

QVariant TDevListModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole)
        return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
    static const char *const captions[colCount] = {
            QT_TRANSLATE_NOOP("uDevListModel", "选中"), "IP",
            QT_TRANSLATE_NOOP("uDevListModel", "名称"), "MAC",
            QT_TRANSLATE_NOOP("uDevListModel", "版本"), QT_TRANSLATE_NOOP("uDevListModel", "操作")};
    return ASection >= 0 && ASection < colCount ? QCoreApplication::translate("uDevListModel", captions[ASection])
                                                : QVariant();
}

TDevice *TDevListModel::DevOfRow(int AiRow) const
{
    return AiRow >= 0 && AiRow < int(FRows.size()) ? FRows[size_t(AiRow)].Dev : nullptr;
}

int TDevListModel::RowOfDev(const TDevice *ADev) const
{
    for (size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i].Dev == ADev)
            return int(i);
    return -1;
}

bool TDevListModel::Ticked(int AiRow) const
{
    return AiRow >= 0 && AiRow < int(FRows.size()) && FRows[size_t(AiRow)].bTicked;
}

int TDevListModel::Image(int AiRow) const
{
    return AiRow >= 0 && AiRow < int(FRows.size()) ? FRows[size_t(AiRow)].iImage : -1;
}

QStringList TDevListModel::FindTexts(int AiRow) const
{
    const TDevice *dev = DevOfRow(AiRow);
    if (!dev)
        return {};
    return {dev->DsIp(), dev->DsName(), dev->DsMac(), dev->DsVer()};
}

void TDevListModel::SetTicked(int AiRow, bool AbTicked)
{
    if (AiRow < 0 || AiRow >= int(FRows.size()))
        return;
    TrRow &row = FRows[size_t(AiRow)];
    if (row.bTicked == AbTicked)
        return;
    row.bTicked = AbTicked;
    if (row.Dev->PingReply()) {
        row.Dev->SetDbChecked(AbTicked);
        row.iImage = AbTicked ? TUiImages::imChecked : TUiImages::imUnchecked;
    }
    Q_EMIT dataChanged(index(AiRow, colSel), index(AiRow, colSel));
    if (row.Dev->PingReply())
        Q_EMIT selectionChanged();
}

void TDevListModel::CheckAllDevs(int AiMode)
{
    for (int i = 0; i < int(FRows.size()); ++i)
        SetTicked(i, AiMode == 0 ? !FRows[size_t(i)].bTicked : AiMode > 0);
}

void TDevListModel::MarkUnreachable(int AiRow)
{
    if (AiRow < 0 || AiRow >= int(FRows.size()))
        return;
    TrRow &row = FRows[size_t(AiRow)];
    row.Dev->SetPingReply(false);
    row.iImage = TUiImages::imUnreachable;
    Q_EMIT dataChanged(index(AiRow, colSel), index(AiRow, colSel));
}

void TDevListModel::AddDevice(TDevice *ADev)
{
    if (!ADev)
        return;
    // A new device starts unticked; the registry creates it unselected and reachable.
    ADev->SetDbChecked(false);
    FPending.push_back(ADev);
    if (!FbFlushQueued) {
        FbFlushQueued = true;
        QMetaObject::invokeMethod(this, &TDevListModel::Flush, Qt::QueuedConnection);
    }
}

void TDevListModel::Flush()
{
    FbFlushQueued = false;
    if (FPending.empty())
        return;
    const int first = int(FRows.size());
    const int last = first + int(FPending.size()) - 1;
    std::vector<TDevice *> added;
    added.swap(FPending);
    beginInsertRows(QModelIndex(), first, last);
    for (TDevice *dev : added)
        FRows.push_back({dev, false, dev->PingReply() ? int(TUiImages::imUnchecked) : int(TUiImages::imUnreachable)});
    endInsertRows();
    for (int row = first; row <= last; ++row)
        Q_EMIT deviceAdded(row, FRows[size_t(row)].Dev);
}
