// The main window's tool bar: the mode pair "通过网络操作"/"通过串口操作", "刷新设备列表" with the
// search settings dropping down under it, the serial commands (the port switch with the serial
// settings dropping down under it, "进入配置状态", "读取参数", "退出配置状态"), "手动固件升级",
// "UI debug" and the press-and-stay pair "导出"/"导入". Each button carries its caption as its
// accessible name and takes the Tab focus; the drop-downs have keyboard paths (Ctrl+F5, Ctrl+F6)
// that the window adds to itself.
#pragma once

#include <QToolBar>

class QAction;
class QActionGroup;
class QMenu;
class QToolButton;
class TSearchSettings;

class TMainToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit TMainToolBar(QWidget *AParent = nullptr);

    QAction *ActUseUdp() const { return FActUseUdp; }
    QAction *ActUseUart() const { return FActUseUart; }
    QAction *ActSearch() const { return FActSearch; }
    QAction *ActSerial() const { return FActSerial; }
    QAction *ActEnterCfg() const { return FActEnCfg; }
    QAction *ActReadParams() const { return FActQuery; }
    QAction *ActLeaveCfg() const { return FActEntm; }
    QAction *ActFwUp() const { return FActFwUp; }
    // "批量操作": its menu is the fleet operations' (SetFleetMenu).
    QAction *ActFleet() const { return FActFleet; }
    void SetFleetMenu(QMenu *AMenu);
    QAction *ActUiDebug() const { return FActUiDebug; }
    QAction *ActExport() const { return FActExport; }
    QAction *ActImport() const { return FActImport; }
    // The keyboard paths to the two drop-downs (not on the bar).
    QAction *ActSearchSettings() const { return FActSearchSettings; }
    QAction *ActSerialSettings() const { return FActSerialSettings; }

    TSearchSettings *SearchSettings() const { return FSearchSettings; }
    // The serial settings drop-down (its panel is put in by the serial mode).
    QMenu *SerialMenu() const { return FSerialMenu; }

    // Network mode shows the search and the upgrade, serial mode the serial commands.
    void SetUiMode(bool AbUdp);
    // Opens a drop-down under its button with the focus on AFocus (only while the button shows).
    void PopupSearchSettings();
    void PopupSerialMenu(QWidget *AFocus);

private:
    QToolButton *ButtonOf(QAction *AAction) const;

    QActionGroup *FModeGroup = nullptr;
    QActionGroup *FPortGroup = nullptr;
    QAction *FActUseUdp = nullptr;
    QAction *FActUseUart = nullptr;
    QAction *FActSearch = nullptr;
    QAction *FActSearchSettings = nullptr;
    QAction *FActSerial = nullptr;
    QAction *FActSerialSettings = nullptr;
    QAction *FActEnCfg = nullptr;
    QAction *FActQuery = nullptr;
    QAction *FActEntm = nullptr;
    QAction *FActFwUp = nullptr;
    QAction *FActFleet = nullptr;
    QAction *FActUiDebug = nullptr;
    QAction *FActExport = nullptr;
    QAction *FActImport = nullptr;
    QMenu *FSearchMenu = nullptr;
    QMenu *FSerialMenu = nullptr;
    TSearchSettings *FSearchSettings = nullptr;
};
