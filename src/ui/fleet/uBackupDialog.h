// The "备份" window: the ticked modules (or every listed one) backed up into a chosen folder, a
// few at a time, with the progress of modules done and failed, each module's result, and a
// cancel that keeps what is finished. A folder that cannot be written is refused before any
// module is read. Each module's result is also told as logLine for the window's log.
#pragma once

#include "session/uBackupRun.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TBackupDialog : public QDialog
{
    Q_OBJECT
public:
    TBackupDialog(TTrx *ATrx, TDataModuleSql *ACatalogue, const TrModuleJobOptions &AOptions, int AiParallel,
                  QWidget *AParent = nullptr);
    ~TBackupDialog() override;

    // Starts the backup of ADevs into AsDir; false (the reason shown and in AsError) when the
    // folder or the catalogue refuses it. Nothing is read then.
    bool Start(const QString &AsDir, const QList<TDevice *> &ADevs, QString *AsError = nullptr);

    TBackupRun *Run() const { return FRun.get(); }
    QProgressBar *Progress() const { return FProgress; }
    QLabel *Status() const { return FStatus; }
    QPlainTextEdit *Results() const { return FResults; }
    QPushButton *CancelButton() const { return FCancel; }

Q_SIGNALS:
    // A line for the window's log: AbWarn for a failed module.
    void logLine(bool AbWarn, const QString &AsText);
    void backupFinished();

private:
    void ShowCounts();

    std::unique_ptr<TBackupRun> FRun;
    QLabel *FStatus;
    QProgressBar *FProgress;
    QPlainTextEdit *FResults;
    QPushButton *FCancel;
};
