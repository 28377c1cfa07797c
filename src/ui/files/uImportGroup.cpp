#include "files/uImportGroup.h"

#include "app/uDropDownCombo.h"
#include "app/uUiColours.h"
#include "files/uFileGroupStyle.h"

#include "session/uParamFile.h"
#include "session/uSession.h"
#include "support/uHostUtils.h"
#include "trx/uTRX.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QToolButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TImportGroup::TImportGroup(QWidget *AParent) : QGroupBox(QCoreApplication::translate("uImportGroup", "导入"), AParent)
{
    setAccessibleName(QCoreApplication::translate("uImportGroup", "导入"));
    FComboFile = new TDropDownCombo(this);
    FComboFile->setAccessibleName(QCoreApplication::translate("uImportGroup", "选择导入文件:"));
    FComboFile->setMinimumContentsLength(24);
    FComboFile->SetRefill(&TImportGroup::ImportFileList);
    FButtonBrowse = new QToolButton(this);
    FButtonBrowse->setText(QStringLiteral("…"));
    FButtonBrowse->setAccessibleName(QCoreApplication::translate("uImportGroup", "打开导入文件"));
    FButtonBrowse->setToolTip(FButtonBrowse->accessibleName());
    FButtonBrowse->setFocusPolicy(Qt::StrongFocus);
    FButtonLoad = new QPushButton(QCoreApplication::translate("uImportGroup", "执行导入"), this);
    StyleBoldButton(FButtonLoad);
    FLabelCaption = new QLabel(this);
    FLabelCaption->setTextFormat(Qt::PlainText); // names the selected modules
    QFont bold = FLabelCaption->font();
    bold.setBold(true);
    FLabelCaption->setFont(bold);
    SetReadableTextColour(FLabelCaption, QColor(255, 0, 0));
    FPane = new QPlainTextEdit(this);
    FPane->setAccessibleName(QCoreApplication::translate("uImportGroup", "导入内容"));
    StyleFilePane(FPane);

    auto *label = new QLabel(QCoreApplication::translate("uImportGroup", "选择导入文件:"), this);
    label->setBuddy(FComboFile);
    auto *bar = new QHBoxLayout;
    bar->addWidget(label);
    bar->addWidget(FComboFile, 1);
    bar->addWidget(FButtonBrowse);
    bar->addWidget(FButtonLoad);
    bar->addWidget(FLabelCaption);
    bar->addStretch(0);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(FPane, 1);

    connect(FComboFile, &QComboBox::currentTextChanged, this, [this](const QString &AsText) { LoadFile(AsText); });
    connect(FButtonBrowse, &QToolButton::clicked, this, &TImportGroup::BrowseFile);
    connect(FButtonLoad, &QPushButton::clicked, this, [this] { ActionLoadFileExecute(); });
}

TImportGroup::~TImportGroup() = default;

void TImportGroup::SetSession(TSession *ASession)
{
    disconnect(FSessionConn);
    if (FOwnSession && ASession != FOwnSession) {
        delete FOwnSession;
        FOwnSession = nullptr;
    }
    FSession = ASession;
    if (ASession)
        FSessionConn = connect(ASession, &TSession::transceiverChanged, this, &TImportGroup::UpdateCaption);
    UpdateCaption();
}

void TImportGroup::SetTrx(TTrx *ATrx)
{
    if (!FOwnSession || FSession != FOwnSession) {
        if (!ATrx)
            return;
        FOwnSession = new TSession(this);
        SetSession(FOwnSession);
    }
    FOwnSession->UseTrx(ATrx);
}

void TImportGroup::UpdateCaption()
{
    TTrx *trx = FSession ? FSession->Trx() : nullptr;
    const QString caption = trx ? trx->GetDevsRowCaption() : QString();
    FLabelCaption->setText(caption);
    FLabelCaption->setAccessibleName(caption);
}

QString TImportGroup::ImportFolder()
{
    return FileFolder(csImportFolderKey);
}

QStringList TImportGroup::ImportFileList()
{
    // Names relative to the import folder, as LoadFile takes them.
    const QString folder = ImportFolder();
    QStringList files;
    GetFileList(files, folder + QStringLiteral("/*.txt"));
    for (QString &file : files)
        file = QStringLiteral("./") + QFileInfo(file).fileName();
    return files;
}

void TImportGroup::Fail(const QString &AsWhy, bool AbShow)
{
    FsLastError = AsWhy;
    if (AbShow)
        ReportFileError(this, FLog, AsWhy);
    else if (FLog)
        FLog->AddWarn(AsWhy);
    Q_EMIT operationFailed(AsWhy);
}

void TImportGroup::BrowseFile()
{
    if (FDialog) {
        FDialog->raise();
        return;
    }
    auto *dialog = new QFileDialog(this, QCoreApplication::translate("uImportGroup", "打开导入文件"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({QCoreApplication::translate("uImportGroup", "文本文件 (*.txt)"),
                            QCoreApplication::translate("uImportGroup", "所有文件 (*)")});
    dialog->setDirectory(ImportFolder());
    // The box takes the chosen path, which loads the file.
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString &AsFile) { FComboFile->setCurrentText(QDir::toNativeSeparators(AsFile)); });
    FDialog = dialog;
    dialog->open();
}

bool TImportGroup::LoadFile(const QString &AsFileName)
{
    const QString path = QDir::fromNativeSeparators(PathInFolder(ImportFolder(), AsFileName.trimmed()));
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false; // a name typed half-way loads nothing
    QString text, error;
    if (!TParamFile::ReadImportFile(path, &text, &error)) {
        Fail(QCoreApplication::translate("uImportGroup", "导入失败: %1").arg(error), true);
        return false;
    }
    FsLastError.clear();
    const QString full = QFileInfo(path).absoluteFilePath();
    RememberFileFolder(csImportFolderKey, full);
    if (FLog)
        FLog->AddHint(QCoreApplication::translate("uImportGroup", "已载入导入文件: %1").arg(QDir::toNativeSeparators(full)));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    FPane->setPlainText(text);
    Q_EMIT fileLoaded(full);
    return true;
}

int TImportGroup::ActionLoadFileExecute()
{
    if (FbSending)
        return 0;
    if (!FSession || !FSession->Trx()) {
        Fail(QCoreApplication::translate("uImportGroup", "导入失败: 没有可用的传输"), false);
        return 0;
    }
    const QStringList lines = TParamFile::SplitLines(FPane->toPlainText());
    if (lines.isEmpty()) {
        Fail(QCoreApplication::translate("uImportGroup", "导入失败: 导入内容为空"), false);
        return 0;
    }
    const QList<TDevice *> devs = FSession->SelectedDevices();
    // Sent all the same (to no one, with its pauses), as the operator asked; but said.
    if (devs.isEmpty())
        Fail(QCoreApplication::translate("uImportGroup", "导入: 没有选中的设备, 数据未发往任何设备"), false);
    TrImportOptions options;
    options.Delay = FDelay;
    FbSending = true;
    FButtonLoad->setEnabled(false);
    // Events run during the pauses; the session's import holds the transceiver busy until it
    // ends, so the transport cannot be switched under it. This group may still go.
    QPointer<TImportGroup> self(this);
    std::unique_ptr<TImportJob> job =
            FSession->Import(lines, devs, options);
    const int sent = job ? job->PacketsSent() : 0;
    if (self) {
        FJob = std::move(job);
        FbSending = false;
        FButtonLoad->setEnabled(true);
        if (!devs.isEmpty())
            Q_EMIT imported(sent, int(devs.size()));
    }
    return sent;
}
