#pragma once
// Serial mode of the main window: the port switch "打开串口"/"关闭串口", "进入配置状态",
// "读取参数" and "退出配置状态" run the session's serial operations, and the serial settings go to
// the session (for the serial transceiver in use and every later one). The switch and the three
// commands follow the port's state on every idle update (TIdleUpdate), so a port that vanished
// while open turns the switch back by itself.

#include "model/uDevice.h"

#include <QObject>
#include <QPointer>

class QAction;
class TSerialSettings;
class TSession;
class TTrx;
class TUartTrx;

class TSerialMode : public QObject
{
    Q_OBJECT
public:
    static constexpr int cEnCfgWaitMs = 300;

    // The actions are the tool bar's (made here when null). ASettings is the drop-down panel.
    TSerialMode(TSerialSettings *ASettings, QAction *AActionUartOpen = nullptr, QAction *AActionEnCfg = nullptr,
                QAction *AActionUartQuery = nullptr, QAction *AActionEntm = nullptr, QObject *AParent = nullptr);

    QAction *ActionUartOpen() const { return FActionUartOpen; }
    QAction *ActionEnCfg() const { return FActionEnCfg; }
    QAction *ActionUartQuery() const { return FActionUartQuery; }
    QAction *ActionEntm() const { return FActionEntm; }

    // The session whose serial transport is driven (not owned); the settings go to it at once.
    void SetSession(TSession *ASession);
    // Works through a session of its own on this transceiver (the mode used alone); only a
    // serial one is driven. A new serial transceiver gets the settings at once.
    void SetTrx(TTrx *ATrx);
    TUartTrx *Uart() const;

    // Hands the drop-down's settings to the session (and its serial transceiver).
    void ApplyUartParams();
    // Opening and closing; true when the port reached the state.
    bool ActionUartOpenExecute();
    bool ActionUartCloseExecute();
    // "+++", 300 ms with events handled, "a"; false when it could not be sent.
    bool ActionEnCfgExecute();
    // "AT+ENTM\r".
    bool ActionEntmExecute();
    // Emits readParamsRequested for the serial transceiver's one device.
    void ActionUartQueryExecute();

    // The idle update of the four actions.
    void UpdateActions();

Q_SIGNALS:
    // "读取参数": the parameter grid reads this device (QueryDevParams).
    void readParamsRequested(TDevice *ADev);

private:
    QAction *OrMake(QAction *AAction, const QString &AsText);

    TSerialSettings *FSettings;
    QAction *FActionUartOpen;
    QAction *FActionEnCfg;
    QAction *FActionUartQuery;
    QAction *FActionEntm;
    QPointer<TSession> FSession;
    TSession *FOwnSession = nullptr;
    QMetaObject::Connection FSessionConn;
};
