#include "files/uExportGroup.h"

#include <QCoreApplication>

#include "files/uFileGroupStyle.h"

#include "session/uParamFile.h"
#include "session/uSession.h"

#include <QDateTime>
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
    FButtonSave = new QPushButton(QCoreApplication::translate("uExportGroup", "执行导出"), this);
    StyleBoldButton(FButtonSave);

    auto *label = new QLabel(QCoreApplication::translate("uExportGroup", "指定文件名:"), this);
    label->setBuddy(FEditFileName);
    auto *bar = new QHBoxLayout;
    bar->addWidget(label);
    bar->addWidget(FEditFileName, 1);
    bar->addWidget(FButtonSave);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(FPane, 1);
    lay->addLayout(bar);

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
}

bool TExportGroup::ActionSaveFileExecute()
{
    FsLastError.clear();
    const QString name = FEditFileName->text().trimmed();
    QString error;
    if (!TParamFile::WriteExportFile(name, FPane->toPlainText(), &error)) {
        FsLastError = QCoreApplication::translate("uExportGroup", "导出失败: %1").arg(error);
        ReportFileError(this, FLog, FsLastError);
        return false;
    }
    Q_EMIT fileSaved(name);
    return true;
}
