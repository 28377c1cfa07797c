// Command execution of the main window: reading a device's parameters into the grid (the
// visible commands in batches, the others when their category is expanded), showing the
// query and save results, saving a committed value to every selected device, the
// management commands and the free-text send box.
#pragma once

#include "support/uRichEditCtrl.h"
#include "trx/uTRX.h"

#include <QAbstractButton>
#include <QAction>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <vector>

class QWidget;
class TDataModuleSql;
class TGridRow;
class TIniOpt;
class TMgrToolBar;
class TParamGrid;

class TCmdExec : public QObject
{
    Q_OBJECT
public:
    explicit TCmdExec(TParamGrid *AGrid, QObject *AParent = nullptr);
    ~TCmdExec() override;

    // The transceiver in use (may change on every transport switch; null detaches).
    void SetTrx(TTrx *ATrx);
    TTrx *Trx() const { return FTrx; }
    // Where result lines and refusals go.
    void SetLog(TRichEditCtrl *ALog) { FLog = ALog; }
    // The catalogue (none until set: a read is then refused with a warning) and the batching
    // settings (by default the application-wide ones).
    void SetCatalogue(TDataModuleSql *ADm);
    void SetIniOpt(const TIniOpt *AOpt) { FOpt = AOpt; }
    // Shown exactly while a device is selected; its buttons send their commands.
    void SetMgrToolBar(TMgrToolBar *ABar);
    // The free-text send box (a QPlainTextEdit, QTextEdit or QLineEdit), its send button and
    // the send action (which carries the Ctrl+Enter shortcut); without an action the button
    // sends (a box that clicks its button on Ctrl+Enter).
    void AttachSendBox(QWidget *ABox, QAbstractButton *AButton, QAction *AAction);

    // Reads every visible parameter of one device. False when refused or failed (logged).
    bool QueryDevParams(TDevice *ADev);
    // Reads the commands that an expanded category reveals, one packet each.
    void QueryCatgCmds(TGridRow *ACatgRow);
    void ShowQueryResult(TDevice *ADev, TQueryOrder *AOrder);
    void ShowSaveResult(TDevice *ADev, TSaveOrder *AOrder);
    // A value committed in the grid: one save order per selected device.
    void ParamsEditValueChanged(TGridRow *ARow, int AiEditor);
    // A management button: its text to every selected device.
    void SendMgrCommand(const QString &AsAtText);
    // The send box's text to every selected device (only while the box or its button has
    // the focus).
    void ActionSendExecute();

    // The text the send box sends for a typed text ("\r\n" after AT texts without a line end).
    static QString FreeTextToSend(const QString &AsText);

    // How long a save waits for its answer before it counts as failed (default 3000 ms).
    void SetSaveReplyWaitMs(int AiMs) { FiSaveReplyWaitMs = AiMs; }
    int PendingSaveCount() const { return int(FPendingSaves.size()); }

private:
    // A save sent and not yet answered.
    struct TPendingSave
    {
        TDevice *Dev;
        TSaveOrder *Order;
        QString sMac;
        QString sCmd;
        QDeadlineTimer Due;
    };
    void ForgetPendingSave(const TSaveOrder *AOrder);
    // Every pending save (of ADev only, when given) is reported as failed for AsWhy.
    void FailPendingSaves(const QString &AsWhy, const TDevice *ADev = nullptr);
    void ReportSaveFailure(const QString &AsMac, const QString &AsCmd, const QString &AsWhy);
    void OnSaveWaitOver();
    void RestartSaveTimer();
    // The row's values when they may be saved; otherwise the refusal is logged, the
    // editors concerned are marked, and false is returned.
    bool RowSendable(TGridRow *ARow);

    void LogWarn(const QString &AsText);
    void LogOk(const QString &AsText);
    void LogHint(const QString &AsText);
    void OnDevicesAboutToReset();
    template <class F>
    void Guarded(const char *AsWhat, F &&AFn);

    TParamGrid *FGrid;
    QPointer<TTrx> FTrx;
    QPointer<TRichEditCtrl> FLog;
    TDataModuleSql *FDm = nullptr;
    const TIniOpt *FOpt = nullptr;
    QPointer<TMgrToolBar> FMgrBar;
    QPointer<QWidget> FSendBox;
    QPointer<QAbstractButton> FSendButton;
    QPointer<QAction> FSendAction;
    QList<QMetaObject::Connection> FTrxConns;
    std::vector<TPendingSave> FPendingSaves;
    QTimer FSaveTimer;
    int FiSaveReplyWaitMs = 3000;
};
