// Command execution of the parameter grid: what the grid and its buttons ask for goes to the
// session, and what the session tells comes back onto the grid. Reading a device's parameters
// (the visible commands in batches, the others when their category is expanded), showing the
// query and save results, saving a committed value to every selected device, the management
// commands and the free-text send box.
#pragma once

#include "support/uRichEditCtrl.h"
#include "trx/uTRX.h"

#include <QAbstractButton>
#include <QAction>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;
class TDataModuleSql;
class TGridRow;
class TIniOpt;
class TMgrToolBar;
class TParamGrid;
class TReadJob;
class TSession;

class TCmdExec : public QObject
{
    Q_OBJECT
public:
    explicit TCmdExec(TParamGrid *AGrid, QObject *AParent = nullptr);
    ~TCmdExec() override;

    // The session the grid works through (not owned; null detaches).
    void SetSession(TSession *ASession);
    // Works through a session of its own on this transceiver (a grid used alone); null detaches.
    void SetTrx(TTrx *ATrx);
    TTrx *Trx() const;
    // Where refusals go (and, with a session of its own, the session's lines).
    void SetLog(TRichEditCtrl *ALog);
    // The catalogue (none until set: a read is then refused with a warning) and the batching
    // settings (by default the application-wide ones), for the grid and its session.
    void SetCatalogue(TDataModuleSql *ADm);
    void SetIniOpt(const TIniOpt *AOpt);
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
    void SetSaveReplyWaitMs(int AiMs);
    int PendingSaveCount() const;

private:
    // The session in use: the one set, else one of its own (made on first use).
    TSession *Session();
    void OnTransceiverChanged(TTrx *ATrx);
    void MarkSaveFailure(const QString &AsCmd);
    // The row's values when they may be saved; otherwise the refusal is logged, the
    // editors concerned are marked, and false is returned.
    bool RowSendable(TGridRow *ARow);

    void LogWarn(const QString &AsText);
    void LogHint(const QString &AsText);
    template <class F> void Guarded(const char *AsWhat, F &&AFn);

    TParamGrid *FGrid;
    QPointer<TSession> FSession;
    TSession *FOwnSession = nullptr;
    QPointer<TRichEditCtrl> FLog;
    TDataModuleSql *FDm = nullptr;
    const TIniOpt *FOpt = nullptr;
    QPointer<TMgrToolBar> FMgrBar;
    QPointer<QWidget> FSendBox;
    QPointer<QAbstractButton> FSendButton;
    QPointer<QAction> FSendAction;
    QList<QMetaObject::Connection> FSessionConns;
    QMetaObject::Connection FOwnLogConn;
    std::unique_ptr<TReadJob> FReadJob;
};
