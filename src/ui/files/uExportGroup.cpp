#include "files/uExportGroup.h"

#include <QCoreApplication>

#include "files/uFileGroupStyle.h"

#include "session/uParamFile.h"
#include "session/uSession.h"

#include <QDateTime>
#include <QFileInfo>
#include <QDir>
#include <QFileDialog>
#include <QToolButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TExportGroup::TExportGroup(QWidget *AParent) : QGroupBox(QCoreApplication::translate("uExportGroup", "导出"), AParent)
{
    setAccessibleName(QCoreApplication::translate("uExportGroup", "导出"));
    FPane = new QPlainTextEdit(this);
    FPane->setAccessibleName(QCoreApplication::translate("uExportGroup", "导出内容"));
    StyleFilePane(FPane);
    FEditFileName = new QLineEdit(this);
    FEditFileName->setAccessibleName(QCoreApplication::translate("uExportGroup", "指定文件名:"));
    FButtonBrowse = new QToolButton(this);
    FButtonBrowse->setText(QStringLiteral("…"));
    FButtonBrowse->setAccessibleName(QCoreApplication::translate("uExportGroup", "选择导出位置"));
    FButtonBrowse->setToolTip(FButtonBrowse->accessibleName());
    FButtonBrowse->setFocusPolicy(Qt::StrongFocus);
    FButtonSave = new QPushButton(QCoreApplication::translate("uExportGroup", "执行导出"), this);
    StyleBoldButton(FButtonSave);

    auto *label = new QLabel(QCoreApplication::translate("uExportGroup", "指定文件名:"), this);
    label->setBuddy(FEditFileName);
    auto *bar = new QHBoxLayout;
    bar->addWidget(label);
    bar->addWidget(FEditFileName, 1);
    bar->addWidget(FButtonBrowse);
    bar->addWidget(FButtonSave);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(FPane, 1);
    lay->addLayout(bar);

    connect(FButtonBrowse, &QToolButton::clicked, this, &TExportGroup::BrowseFile);
    connect(FButtonSave, &QPushButton::clicked, this, [this] { ActionSaveFileExecute(); });
    connect(FEditFileName, &QLineEdit::returnPressed, this, [this] { ActionSaveFileExecute(); });
    ResetFileName();
}

QString TExportGroup::ExportText(const QList<QPair<QString, QString>> &ACmds)
{
    return TSession::ExportText(ACmds);
}

void TExportGroup::SetExportText(const QString &AsText)
{
    QString shown = AsText;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    FPane->setPlainText(shown);
}

void TExportGroup::ResetFileName()
{
    FEditFileName->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) +
                           QStringLiteral(".txt"));
    FEditFileName->setToolTip(QCoreApplication::translate("uExportGroup", "保存到: %1")
                                      .arg(QDir::toNativeSeparators(ExportFolder())));
}

QString TExportGroup::ExportFolder()
{
    return FileFolder(csExportFolderKey);
}

QString TExportGroup::TargetPath() const
{
    return PathInFolder(ExportFolder(), FEditFileName->text().trimmed());
}

void TExportGroup::BrowseFile()
{
    if (FDialog) {
        FDialog->raise();
        return;
    }
    auto *dialog = new QFileDialog(this, QCoreApplication::translate("uExportGroup", "选择导出位置"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({QCoreApplication::translate("uExportGroup", "文本文件 (*.txt)"),
                            QCoreApplication::translate("uExportGroup", "所有文件 (*)")});
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    const QString target = TargetPath();
    dialog->setDirectory(target.isEmpty() ? ExportFolder() : QFileInfo(target).absolutePath());
    if (!target.isEmpty())
        dialog->selectFile(QFileInfo(target).fileName());
    // The box takes the chosen path; "执行导出" writes it (the operator sees the text first).
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString &AsFile) { FEditFileName->setText(QDir::toNativeSeparators(AsFile)); });
    FDialog = dialog;
    dialog->open();
}

bool TExportGroup::ActionSaveFileExecute()
{
    FsLastError.clear();
    const QString path = TargetPath();
    QString error;
    if (path.isEmpty())
        error = QCoreApplication::translate("uExportGroup", "未指定文件名");
    else
        TParamFile::WriteExportFile(QDir::fromNativeSeparators(path), FPane->toPlainText(), &error);
    if (!error.isEmpty()) {
        FsLastError = QCoreApplication::translate("uExportGroup", "导出失败: %1").arg(error);
        ReportFileError(this, FLog, FsLastError);
        Q_EMIT operationFailed(FsLastError);
        return false;
    }
    const QString full = QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath();
    RememberFileFolder(csExportFolderKey, full);
    if (FLog)
        FLog->AddOk(QCoreApplication::translate("uExportGroup", "已导出到: %1").arg(QDir::toNativeSeparators(full)));
    Q_EMIT fileSaved(full);
    return true;
}
