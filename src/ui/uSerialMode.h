#pragma once
// Serial mode of the main window: the port switch "打开串口"/"关闭串口", "进入配置状态",
// "读取参数" and "退出配置状态", and handing the serial settings to the serial transceiver.
// The switch and the three commands follow the port's state on every idle update (a short
// timer), so a port that vanished while open turns the switch back by itself.

#include "model/uDevice.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QAction;
class TSerialSettings;
class TTrx;
class TUartTrx;

class TSerialMode : public QObject
{
    Q_OBJECT
public:
    static constexpr int cEnCfgWaitMs = 300;
    static constexpr int cIdleUpdateMs = 200;

    // The actions are the tool bar's (made here when null). ASettings is the drop-down panel.
    TSerialMode(TSerialSettings *ASettings, QAction *AActionUartOpen = nullptr, QAction *AActionEnCfg = nullptr,
                QAction *AActionUartQuery = nullptr, QAction *AActionEntm = nullptr, QObject *AParent = nullptr);

    QAction *ActionUartOpen() const { return FActionUartOpen; }
    QAction *ActionEnCfg() const { return FActionEnCfg; }
    QAction *ActionUartQuery() const { return FActionUartQuery; }
    QAction *ActionEntm() const { return FActionEntm; }

    // The transceiver in use after a transport switch; only a serial one is driven. A new
    // serial transceiver gets the settings at once (ApplyUartParams).
    void SetTrx(TTrx *ATrx);
    TUartTrx *Uart() const;

    // Hands the drop-down's settings to the serial transceiver, if there is one.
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
    QPointer<TTrx> FTrx;
    bool FbInEnCfg = false;
    QTimer FIdleTimer;
};
