#include "upgrade/uDevFwUp.h"

#include <QCoreApplication>

#include "app/uDropDownCombo.h"
#include "app/uPlainText.h"
#include "app/uUiColours.h"
#include "upgrade/uStepBar.h"

#include "support/uHostUtils.h"
#include "support/uIniFwUp.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *CaptionLabel(const QString &AsText, QWidget *ABuddy, QWidget *AParent)
{
    auto *label = new QLabel(AsText, AParent);
    label->setBuddy(ABuddy);
    ABuddy->setAccessibleName(AsText);
    return label;
}

} // namespace

TFrmDevFwUp::TFrmDevFwUp(QWidget *AOwner, std::shared_ptr<ISubject_FwUp> APIFwUpSvr, int AiLimitSec, int AiTickMs)
    : QDialog(AOwner), FFwUpSvr(std::move(APIFwUpSvr))
{
    setWindowTitle(QCoreApplication::translate("uDevFwUp", "固件升级"));
    setAccessibleName(QCoreApplication::translate("uDevFwUp", "固件升级"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    // Opens at its designed size; the operator may make it larger (long paths, large fonts).
    setMinimumSize(cClientWidth, cClientHeight);
    resize(cClientWidth, cClientHeight);
    setSizeGripEnabled(true);
    ConfirmAbort = [this] {
        return QMessageBox::question(this, windowTitle(),
                                     QCoreApplication::translate("uDevFwUp", "正在升级，关闭窗口将中止升级。确定关闭吗？"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };

    FRun = TFwUpRun::Make(FFwUpSvr, AiLimitSec, AiTickMs);
    BuildUi();

    // The run hands every change over on this thread (the server's threads never touch the window).
    FRun->OnStepInfo = [this](int AiIndex, const QString &AsCaption, bool AbFailed) {
        FStepBar->SetItem(AiIndex, AsCaption, AbFailed);
    };
    FRun->OnEnableChanged = [this](bool AbEnable) { FButtonStartUp->setEnabled(!AbEnable); };
    FRun->OnRunEnded = [this](bool AbSuccess, int, const QString &) {
        ShowStatus(AbSuccess ? QCoreApplication::translate("uDevFwUp", "升级完成")
                             : QCoreApplication::translate("uDevFwUp", "升级失败"),
                   !AbSuccess);
    };
    show();
}

TFrmDevFwUp::~TFrmDevFwUp()
{
    // Display changes still queued by the run must not reach a window that is gone.
    FRun->OnStepInfo = nullptr;
    FRun->OnEnableChanged = nullptr;
    FRun->OnRunEnded = nullptr;
    if (!FbClosed)
        FRun->Close();
}

void TFrmDevFwUp::BuildUi()
{
    FEditDevMac = new QLineEdit(this);
    FEditDevIp = new QLineEdit(this);
    FComboLoIp = new TDropDownCombo(this);
    FComboLoIp->SetRefill([] {
        QStringList ips;
        GetLocalIpList(ips);
        return ips;
    });
    FEditFile = new QLineEdit(this);
    FEditFile->setToolTip(QCoreApplication::translate("uDevFwUp", "请指定正确的文件"));
    FButtonFile = new QToolButton(this);
    FButtonFile->setText(QStringLiteral("..."));
    FButtonFile->setAccessibleName(QCoreApplication::translate("uDevFwUp", "选择固件文件"));
    FButtonFile->setToolTip(QCoreApplication::translate("uDevFwUp", "选择固件文件"));
    FButtonFile->setFocusPolicy(Qt::StrongFocus);
    FButtonStartUp = new QPushButton(QCoreApplication::translate("uDevFwUp", "开始升级"), this);
    FButtonStartUp->setAccessibleName(QCoreApplication::translate("uDevFwUp", "开始升级"));
    FButtonStartUp->setMinimumSize(110, 64);
    FButtonStartUp->setDefault(true);
    QFont bold = FButtonStartUp->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    FButtonStartUp->setFont(bold);
    FCheckNoChkMac = new QCheckBox(QCoreApplication::translate("uDevFwUp", "不验证MAC"), this);
    FCheckNoChkMac->setAccessibleName(QCoreApplication::translate("uDevFwUp", "不验证MAC"));
    FCheckNoChkMac->setChecked(true);
    FStepBar = new TStepBar({TFwUpRun::StepFormat(0).arg(QString()), TFwUpRun::StepFormat(1).arg(QString()),
                             TFwUpRun::StepFormat(2).arg(QString())},
                            this);
    FStepBar->setAutoFillBackground(true);
    FStepBar->setBackgroundRole(QPalette::AlternateBase);
    FStatus = PlainLabel(QString(), this); // may quote what a module or a file said
    FStatus->setAccessibleName(QCoreApplication::translate("uDevFwUp", "状态"));
    FStatus->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(6);
    fields->addWidget(CaptionLabel(QCoreApplication::translate("uDevFwUp", "设备MAC:"), FEditDevMac, this), 0, 0);
    fields->addWidget(FEditDevMac, 0, 1);
    fields->addWidget(CaptionLabel(QCoreApplication::translate("uDevFwUp", "设备IP:"), FEditDevIp, this), 0, 2);
    fields->addWidget(FEditDevIp, 0, 3);
    fields->addWidget(CaptionLabel(QCoreApplication::translate("uDevFwUp", "本机IP:"), FComboLoIp, this), 1, 0);
    fields->addWidget(FComboLoIp, 1, 1);
    fields->addWidget(FCheckNoChkMac, 1, 3);
    fields->addWidget(CaptionLabel(QCoreApplication::translate("uDevFwUp", "固件路径:"), FEditFile, this), 2, 0);
    auto *fileRow = new QHBoxLayout;
    fileRow->setSpacing(2);
    fileRow->addWidget(FEditFile, 1);
    fileRow->addWidget(FButtonFile);
    fields->addLayout(fileRow, 2, 1, 1, 3);
    fields->setColumnStretch(1, 3);
    fields->setColumnStretch(3, 2);

    auto *top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addSpacing(8);
    top->addWidget(FButtonStartUp, 0, Qt::AlignVCenter);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(10, 10, 10, 0);
    lay->addLayout(top);
    lay->addWidget(FStatus);
    lay->addStretch(1);
    lay->addWidget(FStepBar);

    setTabOrder(FEditDevMac, FEditDevIp);
    setTabOrder(FEditDevIp, FComboLoIp);
    setTabOrder(FComboLoIp, FCheckNoChkMac);
    setTabOrder(FCheckNoChkMac, FEditFile);
    setTabOrder(FEditFile, FButtonFile);
    setTabOrder(FButtonFile, FButtonStartUp);

    // The MAC field shows what is typed in upper case.
    connect(FEditDevMac, &QLineEdit::textChanged, this, [this](const QString &AsText) {
        const QString upper = AsText.toUpper();
        if (upper != AsText) {
            const int pos = FEditDevMac->cursorPosition();
            FEditDevMac->setText(upper);
            FEditDevMac->setCursorPosition(pos);
        }
    });
    connect(FEditFile, &QLineEdit::textChanged, this, &TFrmDevFwUp::cxButtonEditFilePropertiesChange);
    connect(FButtonFile, &QToolButton::clicked, this, &TFrmDevFwUp::cxButtonEditFilePropertiesButtonClick);
    connect(FButtonStartUp, &QPushButton::clicked, this, [this] { cxButtonStartUpClick(); });
}

void TFrmDevFwUp::ParamInit(const QString &AsFileName, const QString &AsMac, const QString &AsDevIp,
                            const QString &AsSvrIp, int AiBindingIndex)
{
    FEditDevMac->setText(AsMac);
    FEditDevIp->setText(AsDevIp);
    FComboLoIp->setEditText(AsSvrIp);
    FiBindingIndex = AiBindingIndex;
    FCheckNoChkMac->setChecked(IniFwUp ? IniFwUp->FwUpNoChkMac() : true);
    FEditFile->setText(AsFileName);
    cxButtonEditFilePropertiesChange(AsFileName); // also when the text did not change
}

QString TFrmDevFwUp::DevIp() const
{
    return FEditDevIp->text();
}

QString TFrmDevFwUp::StatusText() const
{
    return FStatus->text();
}

void TFrmDevFwUp::ShowStatus(const QString &AsText, bool AbWarn)
{
    FStatus->setText(AsText);
    FStatus->setAccessibleDescription(AsText);
    if (AbWarn)
        SetReadableTextColour(FStatus, QColor(200, 0, 0));
    else
        ClearReadableTextColour(FStatus);
}

bool TFrmDevFwUp::cxButtonStartUpClick()
{
    ShowStatus(QString(), false);
    FRun->ParamInit(FEditFile->text(), FEditDevMac->text(), FEditDevIp->text(), FComboLoIp->currentText(),
                    FiBindingIndex);
    FRun->SetNoChkMac(FCheckNoChkMac->isChecked());
    if (FRun->Start())
        return true;
    // A start refused for its inputs shows nothing; a server that could not open its ports has
    // written why into the main log.
    if (!FFwUpSvr->GetbServerActive())
        ShowStatus(QCoreApplication::translate("uDevFwUp", "升级服务未能启动(端口9/67/69), 原因见主窗口日志"), true);
    return false;
}

void TFrmDevFwUp::cxButtonEditFilePropertiesButtonClick()
{
    if (!FOpenDialog) {
        FOpenDialog = new QFileDialog(this, QCoreApplication::translate("uDevFwUp", "固件路径:"));
        FOpenDialog->setFileMode(QFileDialog::ExistingFile);
        FOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
        connect(FOpenDialog, &QFileDialog::fileSelected, this,
                [this](const QString &AsFile) { FEditFile->setText(QDir::toNativeSeparators(AsFile)); });
    }
    FOpenDialog->setNameFilters({QStringLiteral("Bin File (*.bin)"), QStringLiteral("All File (*.*)")});
    const QFileInfo current(FEditFile->text());
    if (current.dir().exists())
        FOpenDialog->setDirectory(current.dir());
    FOpenDialog->open();
}

void TFrmDevFwUp::cxButtonEditFilePropertiesChange(const QString &AsText)
{
    if (!AsText.isEmpty() && QFileInfo(AsText).isFile()) {
        if (IniFwUp)
            IniFwUp->SetFwUpPath(AsText);
        FEditFile->setToolTip(PlainToolTip(AsText));
    } else {
        FEditFile->setToolTip(QCoreApplication::translate("uDevFwUp", "请指定正确的文件"));
    }
}

void TFrmDevFwUp::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    if (FbCentred)
        return;
    FbCentred = true;
    if (QWidget *owner = parentWidget()) {
        const QRect og = owner->window()->frameGeometry();
        move(og.center() - rect().center());
    }
}

void TFrmDevFwUp::FormClose()
{
    if (FbClosed)
        return;
    FbClosed = true;
    FRun->Close(); // the server stops with its last observer
    Q_EMIT windowClosed(this);
}

bool TFrmDevFwUp::MayClose()
{
    if (FbClosed || !FRun->GetbEnable())
        return true;
    if (!ConfirmAbort || !ConfirmAbort())
        return false;
    // The run may have ended while the question was open.
    if (FRun->GetbEnable())
        FFwUpSvr->CancelTransfersTo(FRun->GetDevIp());
    return true;
}

void TFrmDevFwUp::closeEvent(QCloseEvent *AEvent)
{
    if (!MayClose()) {
        AEvent->ignore();
        return;
    }
    FormClose();
    QDialog::closeEvent(AEvent);
}

// Escape closes the dialog through done(), which does not deliver a close event.
void TFrmDevFwUp::done(int AiResult)
{
    if (!MayClose())
        return;
    FormClose();
    QDialog::done(AiResult);
}
