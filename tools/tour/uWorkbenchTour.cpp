#include "uWorkbenchTour.h"
#include "MainParts.h"

#include "model/uDevice.h"
#include "session/uParamFile.h"
#include "support/uLogPane.h"
#include "ui/app/uDropDownCombo.h"
#include "ui/devices/uDevListModel.h"
#include "ui/devices/uDevListPanel.h"
#include "ui/devices/uReachProbe.h"
#include "ui/files/uExportGroup.h"
#include "ui/files/uExportImport.h"
#include "ui/frame/uLogView.h"
#include "ui/frame/uMain.h"
#include "ui/params/uParamGrid.h"
#include "ui/params/uParamGridModel.h"
#include "ui/serial/uSerialMode.h"
#include "ui/serial/uSerialSettings.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QToolButton>

#include <algorithm>

#include <cstdio>

namespace {

// The commands the tour edits and exports; all of them are in the shipped catalogue.
const QString csEditCmd = QStringLiteral("MID");
const QStringList csExportCmds{QStringLiteral("MID"), QStringLiteral("HEART"), QStringLiteral("CAN1BR")};
// Rows that every read must answer (in categories that are open at the start).
const QStringList csReadCmds{QStringLiteral("VER"), QStringLiteral("MID"), QStringLiteral("CAN1BR")};

} // namespace

TWorkbenchTour::TWorkbenchTour(TfrmMain *AMain, const TrTourOptions &AOptions)
    : FMain(AMain), FOptions(AOptions)
{
}

bool TWorkbenchTour::Run()
{
    QDir().mkpath(FOptions.sOutDir);
    FMain->showNormal();
    FMain->resize(FOptions.iWidth, FOptions.iHeight);
    if (!WaitFor([this] { return FMain->isVisible() && Parts(FMain).TrxObject(); },
                 QStringLiteral("the window did not come up")))
        return false;
    return StepSearch() && StepRead() && StepEdit() && StepExport() && (FOptions.sSerialPort.isEmpty() || StepSerial());
}

bool TWorkbenchTour::StepSearch()
{
    Say(QStringLiteral("search: pressing \"刷新设备列表\""));
    Parts(FMain).SearchButton()->click();
    TDevListModel *model = Parts(FMain).DevList()->Model();
    if (!WaitFor([&] { return model->rowCount() >= FOptions.iExpectRows; }, QStringLiteral("search")))
        return Fail(QStringLiteral("the search listed %1 rows, %2 expected").arg(model->rowCount()).arg(FOptions.iExpectRows));
    if (!Parts(FMain).DevList()->Prober()->WaitForDone(FOptions.iStepTimeoutMs))
        return Fail(QStringLiteral("the reachability probes did not end"));
    WaitFor([] { return false; }, QString()); // let the probes' outcomes reach the rows
    for (int r = 0; r < model->rowCount(); ++r) {
        const TDevice *d = model->DevOfRow(r);
        Say(QStringLiteral("  %1  %2  %3  %4  (%5)")
                .arg(d->DsIp(), d->DsName(), d->DsMac(), d->DsVer(),
                     d->PingReply() ? QStringLiteral("reachable") : QStringLiteral("not reachable")));
    }
    Shot(QStringLiteral("search"));
    return true;
}

bool TWorkbenchTour::StepRead()
{
    TDevListModel *model = Parts(FMain).DevList()->Model();
    FDev = model->DevOfRow(0);
    Say(QStringLiteral("read: clicking %1 (%2)").arg(FDev->DsIp(), FDev->DsMac()));
    ClickDevRow(0);
    if (!WaitFor([&] { return Parts(FMain).ParamGrid()->Device() == FDev; },
                 QStringLiteral("the click did not read the module into the grid")))
        return false;
    if (!WaitFor([&] { return AllAnswered(csReadCmds); }, QStringLiteral("the module's answers did not reach the grid (%1)")
                                                          .arg(csReadCmds.join(QStringLiteral(", ")))))
        return false;
    for (const QString &w : csReadCmds)
        Say(QStringLiteral("  %1 = %2").arg(w, TParamGrid::GetsParamsByGridRow(Row(w))));
    Shot(QStringLiteral("read"));
    return true;
}

bool TWorkbenchTour::StepEdit()
{
    TGridRow *row = Row(csEditCmd);
    FsNewMid = QStringLiteral("tour-%1").arg(QDateTime::currentDateTime().toString(QStringLiteral("hhmmss")));
    Say(QStringLiteral("edit: %1 %2 -> %3, saved to the ticked module")
            .arg(csEditCmd, TParamGrid::GetsParamsByGridRow(row), FsNewMid));
    Parts(FMain).ParamGrid()->scrollTo(Parts(FMain).ParamGrid()->Model()->IndexOf(row));
    Parts(FMain).ParamGrid()->Model()->CommitEditorValue(row, 0, FsNewMid);
    const QString saved = QStringLiteral("设置成功-%1-[%2]").arg(FDev->DsMac(), csEditCmd);
    if (!WaitFor([&] { return LogText().contains(saved); },
                 QStringLiteral("the module did not confirm the save (no \"%1\" in the log)").arg(saved)))
        return false;
    Say(QStringLiteral("  the log says: %1").arg(saved));
    Shot(QStringLiteral("edit"));
    return true;
}

bool TWorkbenchTour::StepExport()
{
    Say(QStringLiteral("export: pressing \"导出\", ticking %1").arg(csExportCmds.join(QStringLiteral(", "))));
    Parts(FMain).ActionExport()->trigger();
    TExportGroup *group = Parts(FMain).Tools()->ExportGroup();
    if (!WaitFor([&] { return Parts(FMain).ActionExport()->isChecked() && group->isVisible(); },
                 QStringLiteral("\"导出\" did not show the export group")))
        return false;
    for (const QString &w : csExportCmds)
        PressSpaceOn(Row(w));
    const auto exported = [&] {
        const QString text = group->Pane()->toPlainText();
        return std::all_of(csExportCmds.begin(), csExportCmds.end(),
                           [&](const QString &w) { return text.contains(QStringLiteral("AT+%1=").arg(w)); });
    };
    if (!WaitFor(exported, QStringLiteral("the ticked commands did not reach the export pane")))
        return false;
    // Saved under the name the group proposes (date and time) in the export folder, as an
    // operator would; a copy goes beside the pictures.
    const QString file = QDir::fromNativeSeparators(group->TargetPath());
    if (QFile::exists(file))
        return Fail(QStringLiteral("%1 exists already; it is left alone").arg(file));
    group->ButtonSave()->click();
    QString text, error;
    if (!WaitFor([&] { return TParamFile::ReadImportFile(file, &text, &error); },
                 QStringLiteral("\"执行导出\" wrote no readable file: %1 %2").arg(file, group->LastError())))
        return false;
    if (!text.contains(QStringLiteral("AT+%1=%2").arg(csEditCmd, FsNewMid)))
        return Fail(QStringLiteral("the exported file lacks the edited value:\n%1").arg(text));
    const QString copy = QDir(FOptions.sOutDir).absoluteFilePath(QStringLiteral("tour-export.txt"));
    QFile::remove(copy);
    if (!QFile::copy(file, copy))
        return Fail(QStringLiteral("cannot copy %1 to %2").arg(file, copy));
    Say(QStringLiteral("  %1 (copied to %2):").arg(QDir::toNativeSeparators(file), copy));
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        Say(QStringLiteral("    %1").arg(line));
    Shot(QStringLiteral("export"));
    Parts(FMain).ActionExport()->trigger(); // leave export mode
    return true;
}

bool TWorkbenchTour::StepSerial()
{
    Say(QStringLiteral("serial: \"通过串口操作\", port %1, \"打开串口\", \"进入配置状态\", \"读取参数\"")
            .arg(FOptions.sSerialPort));
    Parts(FMain).ActionUseUart()->trigger();
    const TMainParts tools = Parts(FMain);
    tools.SerialSettings()->ComboCommName()->setEditText(FOptions.sSerialPort);
    if (!tools.SerialMode()->ActionUartOpenExecute())
        return Fail(QStringLiteral("the serial port %1 did not open").arg(FOptions.sSerialPort));
    if (!tools.SerialMode()->ActionEnCfgExecute())
        return Fail(QStringLiteral("\"进入配置状态\" failed"));
    tools.SerialMode()->ActionUartQuery()->trigger();
    if (!WaitFor([&] { return AllAnswered(csReadCmds); },
                 QStringLiteral("the serial module's answers did not reach the grid (%1)")
                     .arg(csReadCmds.join(QStringLiteral(", ")))))
        return false;
    for (const QString &w : csReadCmds)
        Say(QStringLiteral("  %1 = %2").arg(w, TParamGrid::GetsParamsByGridRow(Row(w))));
    Shot(QStringLiteral("serial"));
    tools.SerialMode()->ActionEntmExecute();
    tools.SerialMode()->ActionUartCloseExecute();
    return true;
}

bool TWorkbenchTour::WaitFor(const std::function<bool()> &ACond, const QString &AsWhat)
{
    // An empty text only lets a moment of events run.
    QDeadlineTimer deadline(AsWhat.isEmpty() ? 300 : FOptions.iStepTimeoutMs);
    while (true) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        Parts(FMain).LogView()->Pane()->Flush();
        if (ACond())
            return true;
        if (deadline.hasExpired())
            return AsWhat.isEmpty() || Fail(AsWhat);
        QThread::msleep(10);
    }
}

bool TWorkbenchTour::Fail(const QString &AsWhat)
{
    FsError = AsWhat;
    return false;
}

void TWorkbenchTour::Say(const QString &AsText) const
{
    std::printf("%s\n", AsText.toUtf8().constData());
    std::fflush(stdout);
}

void TWorkbenchTour::Shot(const QString &AsName)
{
    WaitFor([] { return false; }, QString()); // let the last changes paint
    const QString file =
        QDir(FOptions.sOutDir).absoluteFilePath(QStringLiteral("%1-%2.png").arg(++FiStep, 2, 10, QLatin1Char('0')).arg(AsName));
    if (FMain->grab().save(file)) {
        FShots << file;
        Say(QStringLiteral("  picture: %1").arg(file));
    } else {
        Say(QStringLiteral("  picture NOT written: %1").arg(file));
    }
}

QString TWorkbenchTour::LogText() const
{
    return Parts(FMain).LogView()->toPlainText();
}

TGridRow *TWorkbenchTour::Row(const QString &AsCmdWord) const
{
    return Parts(FMain).ParamGrid()->GridRowByName(QStringLiteral("cxGrid_Cmd_") + AsCmdWord);
}

bool TWorkbenchTour::RowAnswered(const QString &AsCmdWord) const
{
    const TGridRow *row = Row(AsCmdWord);
    return row && row->Style == cxStyleQueryResultSuccess;
}

bool TWorkbenchTour::AllAnswered(const QStringList &ACmdWords) const
{
    return std::all_of(ACmdWords.begin(), ACmdWords.end(), [this](const QString &w) { return RowAnswered(w); });
}

void TWorkbenchTour::ClickDevRow(int AiRow)
{
    // A real click: press and release on the row's name, as the mouse gives them.
    QAbstractItemView *view = Parts(FMain).DevList()->View();
    const QModelIndex index = Parts(FMain).DevList()->Model()->index(AiRow, TDevListModel::colName);
    view->scrollTo(index);
    const QPoint pos = view->visualRect(index).center();
    const QPoint global = view->viewport()->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &release);
}

void TWorkbenchTour::PressSpaceOn(TGridRow *ARow)
{
    // The keyboard path of the export marks: Space on the current command row.
    TParamGrid *grid = Parts(FMain).ParamGrid();
    const QModelIndex index = grid->Model()->IndexOf(ARow);
    grid->scrollTo(index);
    grid->setCurrentIndex(index);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(grid, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(grid, &release);
}
