// What the main window remembers of its layout for the user: the window's geometry and
// maximised state, the side panels' widths, the parameter area's and the log's splitters, and
// the device list's column widths. Restored when the window is built; written to the user's
// settings (TUserSettings) shortly after each change, so that a crash or a power cut loses
// nothing, and once more when the window goes.
#pragma once

#include <QObject>
#include <QPointer>

class QHeaderView;
class QMainWindow;
class QSplitter;
class TMainSplitter;

class TLayoutMemory : public QObject
{
    Q_OBJECT
public:
    // The keys of the user's settings.
    static const char *const csGeometry;     // MainWindow/Geometry
    static const char *const csDevsWidth;    // MainWindow/DevListWidth
    static const char *const csLogWidth;     // MainWindow/LogWidth
    static const char *const csMiddleSplit;  // MainWindow/ParamSplitter
    static const char *const csLogSplit;     // MainWindow/LogSplitter
    static const char *const csColumns;      // DeviceList/ColumnWidths
    // The wait after the last change before it is written.
    static constexpr int ciDebounceMs = 500;

    TLayoutMemory(QMainWindow *AWindow, TMainSplitter *AMain, QSplitter *AMiddle, QSplitter *ALog,
                  QHeaderView *ADevColumns, int AiStretchColumn, QObject *AParent = nullptr);

    // Puts back what was remembered; a window never seen before opens maximised, with an
    // un-maximised size that fits the screen. Call before the window is shown.
    void Restore();
    // From now on changes are written (debounced).
    void Watch();
    // Writes everything now (the window is going).
    void SaveAll();

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void SaveGeometry();
    void SaveSides();
    void SaveSplitters();
    void SaveColumns();

    QPointer<QMainWindow> FWindow;
    // The window as the event filter sees it: its events come also while it is being destroyed,
    // when it is no longer a QMainWindow, so it is compared as a plain object.
    const QObject *FWatched;
    QPointer<TMainSplitter> FMain;
    QPointer<QSplitter> FMiddle;
    QPointer<QSplitter> FLog;
    QPointer<QHeaderView> FColumns;
    int FiStretchColumn;
    bool FbWatching = false;
};
