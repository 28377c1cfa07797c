#pragma once
// The export group "导出" under the middle panel: an editable pane with the save commands of
// the ticked grid rows, the file name box and "执行导出".

#include <QGroupBox>
#include <QList>
#include <QPair>
#include <QPointer>

#include "support/uRichEditCtrl.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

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

    // "执行导出": writes the pane to the named file (relative to the working folder). False,
    // with the system's reason shown and logged, when it cannot be written.
    bool ActionSaveFileExecute();

    QPlainTextEdit *Pane() const { return FPane; }
    QLineEdit *EditFileName() const { return FEditFileName; }
    QPushButton *ButtonSave() const { return FButtonSave; }
    QString LastError() const { return FsLastError; }

Q_SIGNALS:
    void fileSaved(const QString &AsFileName);

private:
    QPlainTextEdit *FPane;
    QLineEdit *FEditFileName;
    QPushButton *FButtonSave;
    QPointer<TRichEditCtrl> FLog;
    QString FsLastError;
};
