// The CAN status monitor: the latest CAN status reports of the module being worked on (buffer
// overflows, counters, socket connection states), as one collapsible "状态监控" category with a
// row per report number. Shown only in network mode; its values outlive module changes and
// transport switches.
#pragma once

#include <QTimer>
#include <QTreeWidget>

class ISend;
class TDevice;
class TRichEditCtrl;

class TCanMonitor : public QTreeWidget
{
    Q_OBJECT
public:
    static constexpr int ciRowHeight = 29;
    static constexpr int ciCaptionWidth = 311;
    static constexpr int ciResetMs = 3000;

    explicit TCanMonitor(QWidget *AParent = nullptr);

    // The transceiver whose current device is the one shown; the log for unknown reports.
    void SetTrx(ISend *ATrx) { FTrx = ATrx; }
    void SetLog(TRichEditCtrl *ALog) { FLog = ALog; }

    // The report handler: reports of any other device than the current one are ignored.
    void HandleCanStatus(TDevice *ADev, quint8 ACanCmd, quint32 ACanValue);
    // Shows or hides the monitor (and its splitter handle) and runs the reset timer only while shown.
    void SetCanStatusVisible(bool AValue);

    void ShowBufState(QTreeWidgetItem *ARow, bool AbNormal);
    void ShowConnState(QTreeWidgetItem *ARow, bool AbConnected);
    void ShowCountValue(QTreeWidgetItem *ARow, quint32 AValue);

    QTreeWidgetItem *Category() const { return FCategory; }
    // The row of a report number, nullptr for an unrecognised one.
    QTreeWidgetItem *Row(quint8 ACanCmd) const;
    // Shown text and image index of a row.
    static QString RowText(const QTreeWidgetItem *ARow);
    static int RowImage(const QTreeWidgetItem *ARow);
    const QTimer &ResetTimer() const { return FTmrCanCache; }

    // The height the monitor asks for: one row while collapsed, every shown row when expanded.
    int WantedHeight() const { return FiWantedHeight; }

Q_SIGNALS:
    // The monitor asks its splitter for this height (after a click on it).
    void heightWanted(int AiHeight);

public Q_SLOTS:
    void tmrCanCacheTimer();

protected:
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    void InitCanStateRows();
    void AdjustHeight();

    QTreeWidgetItem *FCategory = nullptr;
    ISend *FTrx = nullptr;
    TRichEditCtrl *FLog = nullptr;
    QTimer FTmrCanCache;
    int FiWantedHeight = ciRowHeight;
};
