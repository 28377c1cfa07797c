#pragma once
// Look shared by the export and import groups: plain-text panes at 14 points without a border,
// bold buttons.

class QPlainTextEdit;
class QPushButton;

void StyleFilePane(QPlainTextEdit *APane);
void StyleBoldButton(QPushButton *AButton);
// The system's reason, shown without blocking and logged when a log writer is given.
class QWidget;
class QString;
class TRichEditCtrl;
void ReportFileError(QWidget *AParent, TRichEditCtrl *ALog, const QString &AsError);
