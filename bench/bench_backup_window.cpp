// Backing up many modules from the main window: search, tick every module, 批量操作 → 备份...,
// and the longest stall of the window's event loop while the backup dialog reads them (8 at a
// time), against the longest stall of the same window idle for as long before it, in the same
// run. Every module must be backed up. Run by scripts/bench_backup.sh --window inside the
// workbench namespace.
//
//   bench_backup_window --catalogue Cmdbase.db --modules 1000
#include "MainParts.h"
#include "bench_common.h"
#include "bench_window.h"

#include "catalogue/uDmSql.h"
#include "session/uBackupRun.h"
#include "support/uIniSettings.h"
#include "ui/devices/uDevListModel.h"
#include "ui/devices/uDevListPanel.h"
#include "ui/fleet/uBackupDialog.h"
#include "ui/fleet/uFleetActions.h"
#include "ui/frame/uMain.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

int main(int argc, char **argv)
{
    DefaultToOffscreen();
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCommandLineParser p;
    p.addOptions({{"catalogue", "Parameter catalogue (the simulator's).", "FILE"},
                  {"modules", "Simulated modules.", "N", "1000"},
                  {"idle-seconds", "Length of the idle baseline.", "S", "10"}});
    p.process(app);
    const int modules = p.value("modules").toInt();
    QTemporaryDir dir;
    IniCreateAndLoad(dir.filePath(QStringLiteral("Cfg.ini")));
    TDataModuleSql dm;
    if (modules < 1 || !dm.SetDatabase(p.value("catalogue"))) {
        std::fprintf(stderr, "bench_backup_window: needs --catalogue and --modules\n");
        return 2;
    }

    TfrmMain win;
    win.SetCatalogue(&dm);
    win.resize(1400, 900);
    win.show();
    PumpUntil([&] { return Parts(win).TrxObject() != nullptr; }, 5000);
    TDevListModel *model = Parts(win).DevList()->Model();
    Parts(win).SearchButton()->click();
    PumpUntil([&] { return model->rowCount() >= modules; }, 30000);
    if (model->rowCount() != modules) {
        std::printf("FAIL: the search listed %d modules, not %d\n", model->rowCount(), modules);
        return 1;
    }
    Parts(win).DevList()->CheckAllButton()->click();

    // The baseline: the same window, idle, as long as the idle run asks.
    TStallMeter idle(5);
    idle.Start();
    PumpUntil([] { return false; }, p.value("idle-seconds").toInt() * 1000);
    idle.Stop();

    QTemporaryDir out;
    auto *fleet = win.findChild<TFleetActions *>();
    QAction *backup = win.findChild<QAction *>(QStringLiteral("ActionFleetBackup"));
    if (!fleet || !backup) {
        std::fprintf(stderr, "bench_backup_window: the fleet menu is missing\n");
        return 2;
    }
    fleet->ChooseBackupFolder = [&] { return out.path(); };
    TStallMeter busy(5);
    QElapsedTimer clock;
    // Where the long stalls fall (modules done then), to tell start-up from steady work.
    TBackupDialog *dlg = nullptr;
    QElapsedTimer tickClock;
    qint64 lastTick = 0;
    int over50 = 0;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const qint64 now = tickClock.elapsed();
        if (now - lastTick - 5 > 50 && ++over50 <= 10)
            std::printf("stall of %lld ms at %.1f s (%d modules done)\n", now - lastTick - 5, now / 1000.0,
                        dlg ? dlg->Run()->DoneCount() : 0);
        lastTick = now;
    });
    busy.Start();
    clock.start();
    tickClock.start();
    watch.start(5);
    backup->trigger();
    dlg = win.findChild<TBackupDialog *>();
    bool finished = false;
    if (dlg)
        QObject::connect(dlg, &TBackupDialog::backupFinished, [&] { finished = true; });
    PumpUntil([&] { return finished; }, 3600 * 1000);
    busy.Stop();
    watch.stop();
    const double seconds = clock.elapsed() / 1000.0;
    const int done = dlg ? dlg->Run()->DoneCount() : 0;
    const int failed = dlg ? dlg->Run()->FailedCount() : 0;
    const int files = int(QDir(out.path()).entryList({QStringLiteral("*.txt")}, QDir::Files).size());

    std::printf("backup of %d modules from the window: %.1f s, %d backed up, %d failed, %d files\n", modules, seconds,
                done, failed, files);
    std::printf("longest event-loop stall: %.1f ms during the backup, %.1f ms idle (goal: under 100 ms); "
                "%d stalls above 50 ms\n",
                busy.WorstMs(), idle.WorstMs(), over50);
    std::printf("resident memory at the end: %.1f MiB\n", RssKiB() / 1024.0);
    const bool ok = finished && done == modules && failed == 0 && files == modules;
    if (!ok)
        std::printf("FAIL: not every module was backed up\n");
    return ok ? 0 : 1;
}
