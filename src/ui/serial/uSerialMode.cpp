#include "serial/uSerialMode.h"

#include <QCoreApplication>

#include "frame/uIdleUpdate.h"
#include "serial/uSerialSettings.h"

#include "session/uSession.h"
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

    TIdleUpdate::Follow(this, [this] { UpdateActions(); });
    UpdateActions();
}

QAction *TSerialMode::OrMake(QAction *AAction, const QString &AsText)
{
    if (AAction)
        return AAction;
    auto *a = new QAction(AsText, this);
    return a;
}

void TSerialMode::SetSession(TSession *ASession)
{
    disconnect(FSessionConn);
    if (FOwnSession && ASession != FOwnSession) {
        delete FOwnSession;
        FOwnSession = nullptr;
    }
    FSession = ASession;
    if (ASession)
        FSessionConn = connect(ASession, &TSession::transceiverChanged, this, [this] { UpdateActions(); });
    ApplyUartParams();
    UpdateActions();
}

void TSerialMode::SetTrx(TTrx *ATrx)
{
    if (!FOwnSession || FSession != FOwnSession) {
        if (!ATrx)
            return;
        FOwnSession = new TSession(this);
        SetSession(FOwnSession);
    }
    FOwnSession->UseTrx(ATrx);
}

TUartTrx *TSerialMode::Uart() const
{
    return FSession && FSession->Transport() == tpSerial ? dynamic_cast<TUartTrx *>(FSession->Trx()) : nullptr;
}

void TSerialMode::ApplyUartParams()
{
    if (FSession && FSettings)
        FSession->SetSerialParams(FSettings->OpenComParams());
}

bool TSerialMode::ActionUartOpenExecute()
{
    ApplyUartParams();
    const bool ok = Uart() && FSession->SetOpen(true); // a failure is logged by the port
    UpdateActions();
    return ok;
}

bool TSerialMode::ActionUartCloseExecute()
{
    const bool ok = Uart() && FSession->SetOpen(false);
    UpdateActions();
    return ok;
}

bool TSerialMode::ActionEnCfgExecute()
{
    // "+++", 300 ms, "a"; refused when pressed again during its own wait.
    return Uart() && FSession->EnterConfig();
}

bool TSerialMode::ActionEntmExecute()
{
    return Uart() && FSession->LeaveConfig();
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
