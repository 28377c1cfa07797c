// The device list group ("设备列表"): the list of found modules with its tool bar ("全选", "反选",
// "自动单选", the find box), the click rules, the pop-up of a row, and the reachability probe of
// every new device.
#pragma once

#include "devices/uDevPopup.h"
#include "support/uRichEditCtrl.h"
#include "trx/uTRX.h"

#include <QGroupBox>
#include <QPointer>
#include <QTableView>
#include <QTimer>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TDevice;
class TDevListModel;

class TReachProbe;

// The list view: reports releases of the mouse and the keys that act like clicks.
class TDevListView : public QTableView
{
    Q_OBJECT
public:
    explicit TDevListView(QWidget *AParent = nullptr);

    // Index of the column under AiX (viewport coordinates), scroll position included: the column
    // whose left edge is at or before it and whose right neighbour's is after it; the last one
    // extends without limit; left of 0 gives 0.
    static int ColumnAtX(const QList<int> &AWidths, int AiScroll, int AiX);
    int ColumnAtX(int AiX) const;
    // Whether APos (viewport coordinates) lies inside the row's bounds.
    bool CursorInItem(int AiRow, const QPoint &APos) const;
    QRect RowRect(int AiRow) const;

Q_SIGNALS:
    void released(const QPoint &APos);
    // Space (AiColumn 0) or Enter (AiColumn 1) on the current row.
    void keyClick(int AiColumn);
    void popupKey();
    void hoverRest(const QPoint &APos);

protected:
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    QTimer FHoverTimer;
    QPoint FHoverPos;
};

class TDevListPanel : public QGroupBox
{
    Q_OBJECT
public:
    static constexpr int ciHintRestMs = 300;

    explicit TDevListPanel(QWidget *AParent = nullptr);
    ~TDevListPanel() override;

    // The transceiver whose registry is listed (nullptr: none); empties the list.
    void SetTrx(TTrx *ATrx);
    void SetLog(TRichEditCtrl *ALog) { FLog = ALog; }

    TDevListModel *Model() const { return FModel; }
    TDevListView *View() const { return FView; }
    TReachProbe *Prober() const { return FProbe; }
    QPushButton *CheckAllButton() const { return FBtnCheckAll; }
    QPushButton *InvertButton() const { return FBtnInvert; }
    QCheckBox *AutoSingleBox() const { return FChkAutoSingle; }
    QLineEdit *FindEdit() const { return FEdtFind; }
    TDevPopup *Popup() const { return FPopup; }
    int ShownRow() const { return FiShownRow; }
    bool HintUp() const { return FbHintUp; }
    void SetFwUpVisible(bool AbVisible);

    void ClearDevs();
    void CheckAllDevs(int AiMode);
    TDevice *DevOfRow(int AiRow) const;
    // True when the device may be operated; otherwise the warning is logged. With AbPing the
    // device is probed first (blocks up to a second: workers only).
    bool CheckDevReachable(TDevice *ADev, bool AbPing = false);
    void CloseDevAlerts(bool AbResetTag);

    // The click rules for a release at APos (viewport coordinates).
    void HandleRelease(const QPoint &APos);
    // The hint rule for the mouse resting at APos (viewport coordinates).
    void HandleHoverRest(const QPoint &APos);
    // The pop-up's buttons, by index, for the device of the row the pop-up was opened on
    // (nullptr: that row is gone, nothing happens). A module listed twice, once per local
    // interface, is reached through the interface of the row the operator chose.
    void HandlePopupButton(int AiIndex, TDevice *ADev);
    // Find from the first row (text changed) or after the selected row (Enter): a plain look-up
    // over the rows; no other event runs meanwhile.
    void FindFirst(const QString &AsText);
    void FindNext(const QString &AsText);

    // The one warning shown when the system refuses reachability probes.
    static QString ProbeRefusedWarning();

Q_SIGNALS:
    void readDeviceRequested(TDevice *ADev);
    void upgradeRequested(TDevice *ADev);
    void selectionChanged();
    // A committed text of the find box (offered to the debug switch).
    void textCommitted(const QString &AsText);

protected:
    void leaveEvent(QEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void OnDeviceAdded(int AiRow, TDevice *ADev);
    void OnProbed(quint64 AiGeneration, int AiRow, const QString &AsIp, int AOutcome);
    void OpenPopup(int AiRow, bool AbFocus);
    int SelectedRow() const;
    void SelectRow(int AiRow);
    // The device of AiRow while the list is still the one of AiGeneration and the row still
    // shows AsMac; nullptr otherwise.
    TDevice *DevOfRowIn(quint64 AiGeneration, int AiRow, const QString &AsMac) const;
    void FindFrom(int AiFirstRow, const QString &AsText);
    bool RowMatches(int AiRow, const QString &AsText) const;
    void ClickRow(int AiRow, int AiColumn);

    TDevListModel *FModel;
    TDevListView *FView;
    TReachProbe *FProbe;
    QPushButton *FBtnCheckAll;
    QPushButton *FBtnInvert;
    QCheckBox *FChkAutoSingle;
    QLineEdit *FEdtFind;
    QPointer<TTrx> FTrx;
    QPointer<TRichEditCtrl> FLog;
    QPointer<TDevPopup> FPopup;
    int FiShownRow = -1;
    bool FbHintUp = false;
    bool FbFwUpVisible = true;
    bool FbRefusedWarned = false;
    bool FbFindSelectAll = false;
};
