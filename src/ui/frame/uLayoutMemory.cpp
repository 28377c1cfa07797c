#include "frame/uLayoutMemory.h"

#include "app/uUserSettings.h"
#include "frame/uMainLayout.h"
#include "frame/uMainSplitter.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>

const char *const TLayoutMemory::csGeometry = "MainWindow/Geometry";
const char *const TLayoutMemory::csDevsWidth = "MainWindow/DevListWidth";
const char *const TLayoutMemory::csLogWidth = "MainWindow/LogWidth";
const char *const TLayoutMemory::csMiddleSplit = "MainWindow/ParamSplitter";
const char *const TLayoutMemory::csLogSplit = "MainWindow/LogSplitter";
const char *const TLayoutMemory::csColumns = "DeviceList/ColumnWidths";

namespace {

QString Key(const char *AsKey)
{
    return QString::fromLatin1(AsKey);
}

// A stored width: a number within what a screen can show, else none (0).
int StoredWidth(const char *AsKey)
{
    bool ok = false;
    const int v = TUserSettings::Value(Key(AsKey)).toInt(&ok);
    return ok && v >= TMainLayout::ciMinPanel && v <= 20000 ? v : 0;
}

} // namespace

TLayoutMemory::TLayoutMemory(QMainWindow *AWindow, TMainSplitter *AMain, QSplitter *AMiddle, QSplitter *ALog,
                             QHeaderView *ADevColumns, int AiStretchColumn, QObject *AParent)
    : QObject(AParent), FWindow(AWindow), FWatched(AWindow), FMain(AMain), FMiddle(AMiddle), FLog(ALog), FColumns(ADevColumns),
      FiStretchColumn(AiStretchColumn)
{
}

void TLayoutMemory::Restore()
{
    // The window: the stored geometry (with its maximised state and un-maximised size), else
    // maximised over a size that fits the screen, centred on it.
    const QByteArray geometry = TUserSettings::Value(Key(csGeometry)).toByteArray();
    if (geometry.isEmpty() || !FWindow->restoreGeometry(geometry)) {
        QSize size(TMainLayout::ciNormalWidth, TMainLayout::ciNormalHeight);
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect avail = screen->availableGeometry();
            size = size.boundedTo(avail.size() * 9 / 10).expandedTo(FWindow->minimumSizeHint());
            FWindow->resize(size);
            FWindow->move(avail.center() - QPoint(size.width() / 2, size.height() / 2));
        } else {
            FWindow->resize(size);
        }
        FWindow->setWindowState(Qt::WindowMaximized);
    }

    const int left = StoredWidth(csDevsWidth);
    const int right = StoredWidth(csLogWidth);
    if (left || right)
        FMain->SetPreferred(left ? left : FMain->PreferredLeft(), right ? right : FMain->PreferredRight());
    // restoreState refuses what is not a state of a splitter of this orientation.
    FMiddle->restoreState(TUserSettings::Value(Key(csMiddleSplit)).toByteArray());
    FLog->restoreState(TUserSettings::Value(Key(csLogSplit)).toByteArray());

    const QVariantList widths = TUserSettings::Value(Key(csColumns)).toList();
    for (int c = 0; c < widths.size() && c < FColumns->count(); ++c) {
        bool ok = false;
        const int w = widths.at(c).toInt(&ok);
        // The stretching column fills the rest; hidden ones stay hidden; odd values are ignored.
        if (!ok || c == FiStretchColumn || FColumns->isSectionHidden(c) || FColumns->sectionSize(c) == 0)
            continue;
        if (w >= FColumns->minimumSectionSize() && w <= 2000)
            FColumns->resizeSection(c, w);
    }
}

void TLayoutMemory::Watch()
{
    if (FbWatching)
        return;
    FbWatching = true;
    FWindow->installEventFilter(this);
    connect(FMain, &TMainSplitter::preferredChanged, this,
            [this] { TUserSettings::Debounced(this, Key(csDevsWidth), [this] { SaveSides(); }, ciDebounceMs); });
    for (QSplitter *split : {FMiddle.data(), FLog.data()})
        connect(split, &QSplitter::splitterMoved, this, [this] {
            TUserSettings::Debounced(this, Key(csMiddleSplit), [this] { SaveSplitters(); }, ciDebounceMs);
        });
    connect(FColumns, &QHeaderView::sectionResized, this, [this](int AiColumn) {
        if (AiColumn != FiStretchColumn)
            TUserSettings::Debounced(this, Key(csColumns), [this] { SaveColumns(); }, ciDebounceMs);
    });
}

bool TLayoutMemory::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FWatched) {
        switch (AEvent->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::WindowStateChange:
            TUserSettings::Debounced(this, Key(csGeometry), [this] { SaveGeometry(); }, ciDebounceMs);
            break;
        default: break;
        }
    }
    return QObject::eventFilter(AWatched, AEvent);
}

void TLayoutMemory::SaveAll()
{
    SaveGeometry();
    SaveSides();
    SaveSplitters();
    SaveColumns();
}

void TLayoutMemory::SaveGeometry()
{
    if (!FWindow)
        return;
    TUserSettings::SetValue(Key(csGeometry), FWindow->saveGeometry());
    TUserSettings::Sync();
}

void TLayoutMemory::SaveSides()
{
    if (!FMain)
        return;
    TUserSettings::SetValue(Key(csDevsWidth), FMain->PreferredLeft());
    TUserSettings::SetValue(Key(csLogWidth), FMain->PreferredRight());
    TUserSettings::Sync();
}

void TLayoutMemory::SaveSplitters()
{
    if (FMiddle)
        TUserSettings::SetValue(Key(csMiddleSplit), FMiddle->saveState());
    if (FLog)
        TUserSettings::SetValue(Key(csLogSplit), FLog->saveState());
    TUserSettings::Sync();
}

void TLayoutMemory::SaveColumns()
{
    if (!FColumns)
        return;
    QVariantList widths;
    for (int c = 0; c < FColumns->count(); ++c)
        widths << FColumns->sectionSize(c);
    TUserSettings::SetValue(Key(csColumns), widths);
    TUserSettings::Sync();
}
