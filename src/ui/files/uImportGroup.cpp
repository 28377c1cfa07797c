#include "files/uImportGroup.h"

#include "app/uDropDownCombo.h"
#include "app/uUiColours.h"
#include "files/uFileGroupStyle.h"

#include "session/uParamFile.h"
#include "session/uSession.h"
#include "support/uHostUtils.h"
#include "trx/uTRX.h"

#include <QCoreApplication>
#include <QFileInfo>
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
    bar->addWidget(FButtonLoad);
    bar->addWidget(FLabelCaption);
    bar->addStretch(0);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(FPane, 1);

    connect(FComboFile, &QComboBox::currentTextChanged, this, [this](const QString &AsText) { LoadFile(AsText); });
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

QStringList TImportGroup::ImportFileList()
{
    // The platform's relative form of the working folder, so that a listed name opens as it is.
    QStringList files;
    GetFileList(files, QStringLiteral("./*.txt"));
    return files;
}

bool TImportGroup::LoadFile(const QString &AsFileName)
{
    if (AsFileName.isEmpty() || !QFileInfo(AsFileName).isFile())
        return false; // a name typed half-way loads nothing
    QString text, error;
    if (!TParamFile::ReadImportFile(AsFileName, &text, &error)) {
        FsLastError = QCoreApplication::translate("uImportGroup", "导入失败: %1").arg(error);
        ReportFileError(this, FLog, FsLastError);
        return false;
    }
    FsLastError.clear();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    FPane->setPlainText(text);
    return true;
}

int TImportGroup::ActionLoadFileExecute()
{
    if (FbSending || !FSession || !FSession->Trx())
        return 0;
    TrImportOptions options;
    options.Delay = FDelay;
    FbSending = true;
    FButtonLoad->setEnabled(false);
    // Events run during the pauses; the session's import holds the transceiver busy until it
    // ends, so the transport cannot be switched under it. This group may still go.
    QPointer<TImportGroup> self(this);
    std::unique_ptr<TImportJob> job =
            FSession->Import(TParamFile::SplitLines(FPane->toPlainText()), FSession->SelectedDevices(), options);
    const int sent = job ? job->PacketsSent() : 0;
    if (self) {
        FJob = std::move(job);
        FbSending = false;
        FButtonLoad->setEnabled(true);
    }
    return sent;
}
