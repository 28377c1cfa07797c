// The device list's rows over the transceiver's registry: one row per device, in order of
// arrival, each with its tick and its image (0 not ticked, 1 ticked, 4 unreachable). The model
// follows the registry through the transceiver's signals, so a view never sees a device that a
// search or a transport switch has freed.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include <vector>

class TDevice;
class TTrx;

class TDevListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TeColumn { colSel = 0, colIp, colName, colMac, colVer, colOper, colCount };
    static const int ciColumnWidths[colCount];

    explicit TDevListModel(QObject *AParent = nullptr);

    // Follows ATrx's registry from now on (nullptr: none); the rows are emptied.
    void SetTrx(TTrx *ATrx);
    TTrx *Trx() const { return FTrx; }

    // Empties the rows (ClearDevsAndGrid, the start of a search).
    void Clear();
    // Rises on every emptying: outcomes and clicks that refer to an older one are stale.
    quint64 Generation() const { return FiGeneration; }

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

    TDevice *DevOfRow(int AiRow) const;
    int RowOfDev(const TDevice *ADev) const;
    bool Ticked(int AiRow) const;
    int Image(int AiRow) const;
    // The row's texts that the find box searches: IP, name, MAC, version.
    QStringList FindTexts(int AiRow) const;

    // The row-change rule: the row takes the tick; a reachable device follows it (selection
    // flag and image) and selectionChanged is raised; an unreachable one keeps its own.
    void SetTicked(int AiRow, bool AbTicked);
    // -1 untick all, 0 invert, 1 tick all.
    void CheckAllDevs(int AiMode);
    // A probe's outcome: the device is marked unreachable and its image becomes 4.
    void MarkUnreachable(int AiRow);

    // Appends the row of a device (LvDevsAdd); the transceiver's newDevice arrives here. Devices
    // that arrive in one burst (a search answered by a thousand modules) become rows together,
    // as soon as the event loop runs again (or at Flush), so that the view updates once.
    void AddDevice(TDevice *ADev);
    // A listed device's texts changed (it answered the search again).
    void DeviceUpdated(TDevice *ADev);
    // Turns the devices that arrived since the last flush into rows now.
    void Flush();
    int PendingCount() const { return int(FPending.size()); }

Q_SIGNALS:
    // A row was added: its probe may start.
    void deviceAdded(int AiRow, TDevice *ADev);
    // A reachable device's selection changed (once per changed row).
    void selectionChanged();
    // The rows were emptied.
    void rowsCleared();

private:
    struct TrRow
    {
        TDevice *Dev;
        bool bTicked;
        int iImage;
    };
    void Reset();

    QPointer<TTrx> FTrx;
    std::vector<TrRow> FRows;
    std::vector<TDevice *> FPending;
    bool FbFlushQueued = false;
    quint64 FiGeneration = 0;
};
