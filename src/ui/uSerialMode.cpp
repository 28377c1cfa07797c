#include "uSerialMode.h"

#include <QCoreApplication>

#include "uSerialSettings.h"

#include "support/uHostUtils.h"
#include "trx/uUartTrx.h"

#include <QAction>

#include <any>

TSerialMode::TSerialMode(TSerialSettings *ASettings, QAction *AActionUartOpen, QAction *AActionEnCfg,
                         QAction *AActionUartQuery, QAction *AActionEntm, QObject *AParent)
    : QObject(AParent), FSettings(ASettings),
      FActionUartOpen(OrMake(AActionUartOpen, QCoreApplication::translate("uSerialMode", "打开串口"))),
      FActionEnCfg(OrMake(AActionEnCfg, QCoreApplication::translate("uSerialMode", "进入配置状态"))),
      FActionUartQuery(OrMake(AActionUartQuery, QCoreApplication::translate("uSerialMode", "读取参数"))),
      FActionEntm(OrMake(AActionEntm, QCoreApplication::translate("uSerialMode", "退出配置状态")))
{
    // The switch stays down while the port is open.
    FActionUartOpen->setCheckable(true);
    connect(FActionUartOpen, &QAction::triggered, this, [this] {
        if (Uart() && Uart()->GetIsActive())
            ActionUartCloseExecute();
        else
            ActionUartOpenExecute();
    });
    connect(FActionEnCfg, &QAction::triggered, this, [this] { ActionEnCfgExecute(); });
    connect(FActionUartQuery, &QAction::triggered, this, [this] { ActionUartQueryExecute(); });
    connect(FActionEntm, &QAction::triggered, this, [this] { ActionEntmExecute(); });
    if (FSettings)
        connect(FSettings, &TSerialSettings::paramsChanged, this, &TSerialMode::ApplyUartParams);

    FIdleTimer.setInterval(cIdleUpdateMs);
    connect(&FIdleTimer, &QTimer::timeout, this, &TSerialMode::UpdateActions);
    FIdleTimer.start();
    UpdateActions();
}

QAction *TSerialMode::OrMake(QAction *AAction, const QString &AsText)
{
    if (AAction)
        return AAction;
    auto *a = new QAction(AsText, this);
    return a;
}

void TSerialMode::SetTrx(TTrx *ATrx)
{
    FTrx = ATrx;
    if (Uart())
        ApplyUartParams();
    UpdateActions();
}

TUartTrx *TSerialMode::Uart() const
{
    return dynamic_cast<TUartTrx *>(FTrx.data());
}

void TSerialMode::ApplyUartParams()
{
    if (TUartTrx *uart = Uart(); uart && FSettings)
        uart->SetTrxParam(std::any(FSettings->OpenComParams()));
}

bool TSerialMode::ActionUartOpenExecute()
{
    ApplyUartParams();
    TUartTrx *uart = Uart();
    const bool ok = uart && uart->SetIsActive(true);   // a failure is logged by the port
    UpdateActions();
    return ok;
}

bool TSerialMode::ActionUartCloseExecute()
{
    TUartTrx *uart = Uart();
    const bool ok = uart && uart->SetIsActive(false);
    UpdateActions();
    return ok;
}

bool TSerialMode::ActionEnCfgExecute()
{
    if (FbInEnCfg || !Uart())
        return false;   // pressed again during its own wait
    FbInEnCfg = true;
    // "+++", the pause and "a" are one sequence: the transceiver counts as busy throughout.
    TTrx::TBusyGuard busy(Uart());
    bool ok = Uart()->SendStrToDev(nullptr, QStringLiteral("+++"));
    if (ok) {
        DelayPumping(cEnCfgWaitMs);
        // The transport may have been switched during the wait.
        ok = Uart() && Uart()->SendStrToDev(nullptr, QStringLiteral("a"));
    }
    FbInEnCfg = false;
    return ok;
}

bool TSerialMode::ActionEntmExecute()
{
    return Uart() && Uart()->SendStrToDev(nullptr, QStringLiteral("AT+ENTM\r"));
}

void TSerialMode::ActionUartQueryExecute()
{
    if (TUartTrx *uart = Uart(); uart && uart->GetIsActive())
        Q_EMIT readParamsRequested(uart->GetCurrentDev());
}

void TSerialMode::UpdateActions()
{
    const bool open = Uart() && Uart()->GetIsActive();
    FActionUartOpen->setText(open ? QCoreApplication::translate("uSerialMode", "关闭串口")
                                  : QCoreApplication::translate("uSerialMode", "打开串口"));
    FActionUartOpen->setChecked(open);
    FActionUartOpen->setEnabled(Uart() != nullptr);
    for (QAction *a : {FActionEnCfg, FActionUartQuery, FActionEntm})
        a->setEnabled(open);
}
