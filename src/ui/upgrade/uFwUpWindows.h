#pragma once
// The main window's upgrade windows and the one upgrade server they share. The server is
// created on first use and logs into the main log pane; each window observes it while it is
// open, and the last one to close stops it.

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class ISubject_FwUp;
class QWidget;
class TDevice;
class TFrmDevFwUp;
class TLogPane;
struct TrUpgradeTarget;

class TFwUpWindows : public QObject
{
    Q_OBJECT
public:
    using TServerFactory = std::function<std::shared_ptr<ISubject_FwUp>()>;

    // AMainWindow owns the windows and centres them; AMainLogPane receives the server's log.
    TFwUpWindows(QWidget *AMainWindow, TLogPane *AMainLogPane, QObject *AParent = nullptr);
    ~TFwUpWindows() override;

    // The shared server, created (with its log writer on the main pane) on the first call.
    std::shared_ptr<ISubject_FwUp> GetFwUpSvr();
    // Replaces how the server is made (tests: other ports or a recording server). Before first use.
    void SetServerFactory(TServerFactory AFactory) { FFactory = std::move(AFactory); }
    // The windows' time limit and timer interval (tests shorten them).
    void SetTiming(int AiLimitSec, int AiTickMs)
    {
        FiLimitSec = AiLimitSec;
        FiTickMs = AiTickMs;
    }

    // "手动固件升级": the values of the last upgrade run, every interface.
    TFrmDevFwUp *ActionFwUpExecute();
    // The device pop-up's "固件升级": that module's MAC and address and the binding it answered on.
    TFrmDevFwUp *OpenForDevice(const TDevice *ADev);
    TFrmDevFwUp *OpenForTarget(const TrUpgradeTarget &ATarget);

    // The windows open now, oldest first.
    QList<TFrmDevFwUp *> Windows() const;

private:
    TFrmDevFwUp *Open(const QString &AsFile, const QString &AsMac, const QString &AsDevIp, const QString &AsLoIp,
                      int AiBindingIndex);

    QPointer<QWidget> FMainWindow;
    QPointer<TLogPane> FMainLogPane;
    std::shared_ptr<ISubject_FwUp> FISubject_FwUp;
    TServerFactory FFactory;
    QList<QPointer<TFrmDevFwUp>> FWindows;
    int FiLimitSec;
    int FiTickMs = 1000;
};
