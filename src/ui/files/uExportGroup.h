#pragma once
// The export group "导出" under the middle panel: an editable pane with the save commands of
// the ticked grid rows, the file name box with its "…" button (a file dialog) and "执行导出".
// A bare name in the box lies in the export folder: the one last exported to, at first the
// user's documents folder.

#include <QFileDialog>
#include <QGroupBox>
#include <QList>
#include <QPair>
#include <QPointer>

#include "support/uRichEditCtrl.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class TExportGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TExportGroup(QWidget *AParent = nullptr);

    // Where failed saves are reported besides the message (the main log); may be null.
    void SetLogCtrl(TRichEditCtrl *ALog) { FLog = ALog; }

    // The export text of (command word, values) pairs in grid order: one save command each,
    // ended by CR (ExportTextByGridRowSelect).
    static QString ExportText(const QList<QPair<QString, QString>> &ACmds);
    // Shows the text in the pane (each CR starts a line), replacing hand edits.
    void SetExportText(const QString &AsText);
    // The name box to the current date and time, "yyyyMMdd_hhmmss.txt".
    void ResetFileName();

    // "执行导出": writes the pane to the named file (a relative name lies in the export folder)
    // and logs where it went. False, with the reason shown and logged, when it cannot be written.
    bool ActionSaveFileExecute();
    // The folder a bare name lies in, and the full path the box names now.
    static QString ExportFolder();
    QString TargetPath() const;
    // "…": a dialog to choose where the file goes (not modal; null while none is open).
    void BrowseFile();
    QFileDialog *FileDialog() const { return FDialog; }

    QPlainTextEdit *Pane() const { return FPane; }
    QLineEdit *EditFileName() const { return FEditFileName; }
    QPushButton *ButtonSave() const { return FButtonSave; }
    QToolButton *ButtonBrowse() const { return FButtonBrowse; }
    QString LastError() const { return FsLastError; }

Q_SIGNALS:
    // The full path written.
    void fileSaved(const QString &AsFileName);
    // Why an export failed.
    void operationFailed(const QString &AsWhy);

private:
    QPlainTextEdit *FPane;
    QLineEdit *FEditFileName;
    QPushButton *FButtonSave;
    QToolButton *FButtonBrowse;
    QPointer<QFileDialog> FDialog;
    QPointer<TRichEditCtrl> FLog;
    QString FsLastError;
};
