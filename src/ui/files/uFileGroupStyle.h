#pragma once
// Look shared by the export and import groups: plain-text panes at 14 points without a border,
// bold buttons; and the folders they work in.

#include <QString>

class QPlainTextEdit;
class QPushButton;
class QWidget;
class TRichEditCtrl;

void StyleFilePane(QPlainTextEdit *APane);
void StyleBoldButton(QPushButton *AButton);
// The system's reason, shown without blocking and logged when a log writer is given.
void ReportFileError(QWidget *AParent, TRichEditCtrl *ALog, const QString &AsError);

// The user's settings keys of the folders last used.
inline const char *const csExportFolderKey = "Files/ExportFolder";
inline const char *const csImportFolderKey = "Files/ImportFolder";
// The folder a file group starts in: the one last used (AsKey) while it exists, else the user's
// documents folder (else the home folder). Never the file system's root or the program's folder.
QString FileFolder(const char *AsKey);
// Remembers the folder of AsFilePath as the one last used.
void RememberFileFolder(const char *AsKey, const QString &AsFilePath);
// AsName as a full path: relative names lie in AsFolder.
QString PathInFolder(const QString &AsFolder, const QString &AsName);
