#include "frame/uMainStatusBar.h"

#include "app/uPlainText.h"
#include "app/uUiColours.h"
#include "frame/uIdleUpdate.h"

#include "model/uDevice.h"
#include "session/uSession.h"
#include "trx/uTRX.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QToolButton>
#include <QUrl>

namespace {

QLabel *StatusLabel(const QString &AsName, QWidget *AParent)
{
    auto *label = new QLabel(AParent);
    label->setObjectName(AsName);
    label->setTextFormat(Qt::PlainText); // module names and addresses come from the LAN
    // Its text never makes the window wider: a narrow window cuts it.
    label->setMinimumWidth(1);
    return label;
}

// One line, bounded: texts from the LAN or the file system may hold anything.
QString OneLine(const QString &AsText, int AiMax)
{
    QString s = AsText.left(AiMax * 4).simplified();
    if (s.size() > AiMax)
        s = s.left(AiMax - 1) + QChar(0x2026);
    return s;
}

} // namespace

TMainStatusBar::TMainStatusBar(QWidget *AParent) : QStatusBar(AParent)
{
    setObjectName(QStringLiteral("dxStatusBar1"));
    FLblDevs = StatusLabel(QStringLiteral("StatusDevices"), this);
    FLblTicked = StatusLabel(QStringLiteral("StatusTicked"), this);
    FLblTransport = StatusLabel(QStringLiteral("StatusTransport"), this);
    FLblModule = StatusLabel(QStringLiteral("StatusModule"), this);
    FBtnResult = new QToolButton(this);
    FBtnResult->setObjectName(QStringLiteral("StatusResult"));
    FBtnResult->setAutoRaise(true);
    FBtnResult->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FBtnResult->setAccessibleName(QCoreApplication::translate("uMainStatusBar", "上次操作结果"));
    // As wide as the bar leaves it; the text is cut to fit with "…" (whole in the tool tip).
    FBtnResult->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FBtnResult->setMinimumWidth(1);
    FBtnResult->installEventFilter(this);
    // The result takes the free room on the left; the states sit on the right.
    addWidget(FBtnResult, 1);
    for (QLabel *label : {FLblDevs, FLblTicked, FLblTransport, FLblModule})
        addPermanentWidget(label);
    connect(FBtnResult, &QToolButton::clicked, this, &TMainStatusBar::OpenResultFolder);
    FOpener = [](const QString &AsFolder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(AsFolder)); };
    SetResult(QString(), true);
    Refresh();
    TIdleUpdate::Follow(this, [this] { Refresh(); });
}

void TMainStatusBar::SetSession(TSession *ASession)
{
    FSession = ASession;
    Refresh();
}

void TMainStatusBar::SetResult(const QString &AsText, bool AbOk, const QString &AsFolder)
{
    FsResult = OneLine(AsText, ciMaxResultChars);
    FsFolder = AsFolder;
    ShowResultText();
    FBtnResult->setEnabled(!FsResult.isEmpty());
    // Results quote module texts and paths: never markup.
    FBtnResult->setToolTip(PlainToolTip(
            AsFolder.isEmpty() ? FsResult
                               : FsResult + QLatin1Char('\n') +
                                         QCoreApplication::translate("uMainStatusBar", "单击打开文件夹: %1")
                                                 .arg(QDir::toNativeSeparators(AsFolder))));
    FBtnResult->setCursor(AsFolder.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // A failure in red, readable on the palette in use.
    if (AbOk)
        ClearReadableTextColour(FBtnResult);
    else
        SetReadableTextColour(FBtnResult, QColor(192, 0, 0));
    FbResultOk = AbOk;
}

void TMainStatusBar::ShowResultText()
{
    const int room = FBtnResult->width() - 2 * FBtnResult->fontMetrics().horizontalAdvance(QLatin1Char('x'));
    FBtnResult->setText(room > 0 ? FBtnResult->fontMetrics().elidedText(FsResult, Qt::ElideRight, room) : FsResult);
}

bool TMainStatusBar::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FBtnResult && AEvent->type() == QEvent::Resize)
        ShowResultText();
    return QStatusBar::eventFilter(AWatched, AEvent);
}

void TMainStatusBar::OpenResultFolder()
{
    if (!FsFolder.isEmpty() && FOpener)
        FOpener(FsFolder);
}

void TMainStatusBar::Refresh()
{
    TSession *session = FSession.data();
    TTrx *trx = session ? session->Trx() : nullptr;
    TDevices *devs = session ? session->Devices() : nullptr;
    const bool serial = session && session->Transport() == tpSerial;
    const int listed = devs && !serial ? devs->Count() : 0;
    const int ticked = devs && !serial ? int(session->SelectedDevices().size()) : 0;
    FLblDevs->setText(QCoreApplication::translate("uMainStatusBar", "设备: %1").arg(listed));
    FLblTicked->setText(QCoreApplication::translate("uMainStatusBar", "已选: %1").arg(ticked));

    QString transport;
    if (!trx) {
        transport = QCoreApplication::translate("uMainStatusBar", "未连接");
    } else if (serial) {
        const auto params = session->SerialParams();
        const QString port = params ? QString::fromLocal8Bit(params->sComName) : QString();
        transport = session->IsOpen()
                            ? QCoreApplication::translate("uMainStatusBar", "串口 %1: 已打开").arg(port)
                            : QCoreApplication::translate("uMainStatusBar", "串口: 已关闭");
    } else {
        transport = session->IsOpen() ? QCoreApplication::translate("uMainStatusBar", "网络: 已开启")
                                      : QCoreApplication::translate("uMainStatusBar", "网络: 未开启");
    }
    FLblTransport->setText(OneLine(transport, 60));

    TDevice *dev = session ? session->CurrentDev() : nullptr;
    if (dev && !session->IsAlive(dev))
        dev = nullptr;
    QString module = QCoreApplication::translate("uMainStatusBar", "当前模块: 无");
    if (dev) {
        const QString name = dev->DsIp().isEmpty() ? dev->DsName() : dev->DsIp();
        module = QCoreApplication::translate("uMainStatusBar", "当前模块: %1 %2").arg(name, dev->DsMac());
    }
    FLblModule->setText(OneLine(module, 60));
}
