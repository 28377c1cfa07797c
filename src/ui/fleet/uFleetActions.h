// The fleet operations as the main window offers them: one menu "批量操作" under a tool-bar
// button with "备份", "恢复", "对比", "批量升级" and "范围搜索". Each opens its window (not
// modal) for the ticked modules of the session, and "批量设置IP"; the windows' log lines go to
// the main log.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class ISubject_FwUp;
class QAction;
class QDialog;
class QMenu;
class QWidget;
class TRichEditCtrl;
class TSession;

class TFleetActions : public QObject
{
    Q_OBJECT
public:
    // AUpgradeServer gives the shared upgrade server (made on first use).
    TFleetActions(TSession *ASession, std::function<std::shared_ptr<ISubject_FwUp>()> AUpgradeServer,
                  TRichEditCtrl *ALog, QWidget *AWindow);
    // Closes the windows it opened (their runs end with them).
    ~TFleetActions() override;

    QMenu *Menu() const { return FMenu; }
    QAction *ActBackup() const { return FActBackup; }
    QAction *ActRestore() const { return FActRestore; }
    QAction *ActCompare() const { return FActCompare; }
    QAction *ActBatchUpgrade() const { return FActBatchUpgrade; }
    QAction *ActRangeSearch() const { return FActRangeSearch; }
    QAction *ActAddress() const { return FActAddress; }

    // Network mode only: the fleet works on modules found on the network.
    void SetUdpMode(bool AbUdp);

    // The folder and file choices (tests replace them; empty: cancelled).
    std::function<QString()> ChooseBackupFolder;
    std::function<QString()> ChooseRestoreSource;

private:
    void Backup();
    void Restore();
    void Compare();
    void BatchUpgrade();
    void RangeSearch();
    void Address();
    void Log(bool AbWarn, const QString &AsText);
    bool NeedTicked(int AiCount);
    void Opened(QDialog *ADialog);

    TSession *FSession;
    std::function<std::shared_ptr<ISubject_FwUp>()> FUpgradeServer;
    TRichEditCtrl *FLog;
    QWidget *FWindow;
    QMenu *FMenu;
    QAction *FActBackup;
    QAction *FActRestore;
    QAction *FActCompare;
    QAction *FActBatchUpgrade;
    QAction *FActRangeSearch;
    QAction *FActAddress;
    QList<QPointer<QDialog>> FOpen;
};
