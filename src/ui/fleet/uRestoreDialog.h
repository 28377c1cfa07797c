// The "恢复" window: a backup folder (or one file) back to the modules whose MAC the file names
// hold. First each module is read afresh and the table shows how many values differ from its
// file; files that go to no module (not listed, not ticked, older, for another MAC) are listed
// with the reason. Only "写入" writes, and then each line's result shows as the module gave it.
#pragma once

#include "session/uRestoreRun.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class TRestoreDialog : public QDialog
{
    Q_OBJECT
public:
    TRestoreDialog(TTrx *ATrx, TDataModuleSql *ACatalogue, const TrModuleJobOptions &AOptions, int AiParallel,
                   QWidget *AParent = nullptr);

    // AsSource: a backup folder or one file. AListed: the modules in the list; ATargets: those
    // the files may go to (empty: every listed one). False with the reason shown when nothing
    // can be restored.
    bool Start(const QString &AsSource, const QList<TDevice *> &AListed, const QList<TDevice *> &ATargets);

    TRestoreRun *Run() const { return FRun.get(); }
    QTableWidget *Table() const { return FTable; }
    QPlainTextEdit *Results() const { return FResults; }
    QPushButton *WriteButton() const { return FWrite; }
    QLabel *Status() const { return FStatus; }
    bool IsChecked() const { return FbChecked; }
    bool IsWritten() const { return FbWritten; }

Q_SIGNALS:
    void logLine(bool AbWarn, const QString &AsText);

private:
    void ShowModule(int AiIndex);

    std::unique_ptr<TRestoreRun> FRun;
    QLabel *FStatus;
    QTableWidget *FTable;
    QPlainTextEdit *FResults;
    QPushButton *FWrite;
    bool FbChecked = false;
    bool FbWritten = false;
};
