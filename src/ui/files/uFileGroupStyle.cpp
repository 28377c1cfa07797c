#include "files/uFileGroupStyle.h"

#include <QCoreApplication>

#include "app/uUserSettings.h"
#include "support/uRichEditCtrl.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

void StyleFilePane(QPlainTextEdit *APane)
{
    QFont f = APane->font();
    f.setPointSize(14);
    APane->setFont(f);
    APane->setFrameShape(QFrame::NoFrame);
    APane->setLineWrapMode(QPlainTextEdit::NoWrap);
    APane->setTabChangesFocus(true); // Tab leaves the pane for the next control
}

void StyleBoldButton(QPushButton *AButton)
{
    QFont f = AButton->font();
    f.setBold(true);
    AButton->setFont(f);
    AButton->setAccessibleName(AButton->text());
}

void ReportFileError(QWidget *AParent, TRichEditCtrl *ALog, const QString &AsError)
{
    if (ALog)
        ALog->AddWarn(AsError);
    auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("uFileGroupStyle", "错误"), AsError,
                                QMessageBox::Ok, AParent);
    box->setTextFormat(Qt::PlainText); // quotes file names and contents
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

namespace {

// A folder a file group may start in: existing, and neither the root nor the program's folder
// (where an installed program's files lie and an operator's files do not belong).
bool UsableFolder(const QString &AsFolder)
{
    if (AsFolder.isEmpty())
        return false;
    const QFileInfo info(AsFolder);
    if (!info.isDir())
        return false;
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    return !QDir(path).isRoot() && path != QDir::cleanPath(QCoreApplication::applicationDirPath());
}

} // namespace

QString FileFolder(const char *AsKey)
{
    const QString last = TUserSettings::Value(QString::fromLatin1(AsKey)).toString();
    if (UsableFolder(last))
        return QDir::cleanPath(QFileInfo(last).absoluteFilePath());
    for (const QString &folder : {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                  QStandardPaths::writableLocation(QStandardPaths::HomeLocation)})
        if (UsableFolder(folder))
            return QDir::cleanPath(folder);
    return QDir::tempPath();
}

void RememberFileFolder(const char *AsKey, const QString &AsFilePath)
{
    const QString folder = QFileInfo(AsFilePath).absolutePath();
    if (!UsableFolder(folder))
        return;
    TUserSettings::SetValue(QString::fromLatin1(AsKey), folder);
    TUserSettings::Sync();
}

QString PathInFolder(const QString &AsFolder, const QString &AsName)
{
    if (AsName.isEmpty() || QFileInfo(AsName).isAbsolute())
        return AsName;
    return QDir::cleanPath(QDir(AsFolder).filePath(AsName));
}
