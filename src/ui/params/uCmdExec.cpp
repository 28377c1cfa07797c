#include "params/uCmdExec.h"

#include <QCoreApplication>

#include "params/uMgrToolBar.h"
#include "params/uParamGrid.h"

#include "catalogue/uDmSql.h"
#include "model/uDevice.h"
#include "session/uSession.h"
#include "support/uIniOpt.h"
#include "support/uPublic.h"
#include "support/uRichEditCtrl.h"
#include "trx/uTRX.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <exception>
#include <functional>

TCmdExec::TCmdExec(TParamGrid *AGrid, QObject *AParent) : QObject(AParent), FGrid(AGrid)
{
    FGrid->SetCatalogue(FDm); // none until SetCatalogue
    connect(FGrid, &TParamGrid::categoryExpanded, this, &TCmdExec::QueryCatgCmds);
    connect(FGrid->Model(), &TParamGridModel::editValueCommitted, this, &TCmdExec::ParamsEditValueChanged);
}

TCmdExec::~TCmdExec()
{
    // The read going on is forgotten before the session (possibly our own) goes.
    FReadJob.reset();
}

template <class F> void TCmdExec::Guarded(const char *AsWhat, F &&AFn)
{
    // Errors of a handler are reported in the log; they never end the program.
    try {
        AFn();
    } catch (const std::exception &e) {
        LogWarn(QCoreApplication::translate("uCmdExec", "%1出错: %2")
                        .arg(QCoreApplication::translate("uCmdExec", AsWhat), QString::fromLocal8Bit(e.what())));
    } catch (...) {
        LogWarn(QCoreApplication::translate("uCmdExec", "%1出错").arg(QCoreApplication::translate("uCmdExec", AsWhat)));
    }
}

void TCmdExec::LogWarn(const QString &AsText)
{
    if (FLog)
        FLog->AddWarn(AsText);
}

void TCmdExec::LogHint(const QString &AsText)
{
    if (FLog)
        FLog->AddHint(AsText);
}

void TCmdExec::SetLog(TRichEditCtrl *ALog)
{
    FLog = ALog;
    disconnect(FOwnLogConn);
    // The window writes its session's lines itself; a session of our own writes here.
    if (FOwnSession && ALog)
        FOwnLogConn = connect(FOwnSession, &TSession::logLine, this, [this](int AKind, const QString &AsText) {
            if (!FLog)
                return;
            if (AKind == slWarn)
                FLog->AddWarn(AsText);
            else if (AKind == slOk)
                FLog->AddOk(AsText);
            else
                FLog->AddHint(AsText);
        });
}

TSession *TCmdExec::Session()
{
    if (!FSession) {
        FOwnSession = new TSession(this);
        FOwnSession->SetCatalogue(FDm);
        FOwnSession->SetIniOpt(FOpt);
        SetSession(FOwnSession);
        SetLog(FLog);
    }
    return FSession;
}

void TCmdExec::SetSession(TSession *ASession)
{
    if (ASession == FSession)
        return;
    for (const auto &c : FSessionConns)
        disconnect(c);
    FSessionConns.clear();
    FReadJob.reset();
    if (FOwnSession && ASession != FOwnSession) {
        disconnect(FOwnLogConn);
        delete FOwnSession;
        FOwnSession = nullptr;
    }
    FSession = ASession;
    OnTransceiverChanged(ASession ? ASession->Trx() : nullptr);
    if (!ASession)
        return;
    FSessionConns << connect(ASession, &TSession::queryJudged, this, &TCmdExec::ShowQueryResult)
                  << connect(ASession, &TSession::saveJudged, this, &TCmdExec::ShowSaveResult)
                  << connect(ASession, &TSession::saveFailed, this,
                             [this](const QString &, const QString &AsCmd, const QString &) { MarkSaveFailure(AsCmd); })
                  // The rows stay on screen; what they refer to is about to go.
                  << connect(ASession, &TSession::devicesAboutToReset, FGrid, &TParamGrid::ForgetDevice)
                  << connect(ASession, &TSession::ordersRebuilding, this,
                             [this](TDevice *ADev) {
                                 // The grid's editors refer to this device's parameters.
                                 if (FGrid->Device() == ADev)
                                     FGrid->ForgetDevice();
                             })
                  << connect(ASession, &TSession::transceiverAboutToChange, this, [this] { FGrid->SetTrx(nullptr); })
                  << connect(ASession, &TSession::transceiverChanged, this, &TCmdExec::OnTransceiverChanged);
}

void TCmdExec::SetTrx(TTrx *ATrx)
{
    if (!FOwnSession || FSession != FOwnSession) {
        if (!ATrx)
            return;
        SetSession(nullptr);
        Session();
    }
    FOwnSession->UseTrx(ATrx);
}

TTrx *TCmdExec::Trx() const
{
    return FSession ? FSession->Trx() : nullptr;
}

void TCmdExec::OnTransceiverChanged(TTrx *ATrx)
{
    FGrid->SetTrx(ATrx);
    if (FMgrBar)
        FMgrBar->setVisible(ATrx && ATrx->GetDevices()->SelectedCount() > 0);
}

void TCmdExec::SetCatalogue(TDataModuleSql *ADm)
{
    FDm = ADm;
    FGrid->SetCatalogue(ADm);
    Session()->SetCatalogue(ADm);
}

void TCmdExec::SetIniOpt(const TIniOpt *AOpt)
{
    FOpt = AOpt;
    Session()->SetIniOpt(AOpt);
}

void TCmdExec::SetSaveReplyWaitMs(int AiMs)
{
    Session()->SetSaveReplyWaitMs(AiMs);
}

int TCmdExec::PendingSaveCount() const
{
    return FSession ? FSession->PendingSaveCount() : 0;
}

void TCmdExec::SetMgrToolBar(TMgrToolBar *ABar)
{
    FMgrBar = ABar;
    if (!ABar)
        return;
    connect(ABar, &TMgrToolBar::commandClicked, this, &TCmdExec::SendMgrCommand);
    connect(FGrid, &TParamGrid::selectedCountChanged, ABar, [ABar](int AiCount) { ABar->setVisible(AiCount > 0); });
    ABar->setVisible(Trx() && Trx()->GetDevices()->SelectedCount() > 0);
}

void TCmdExec::AttachSendBox(QWidget *ABox, QAbstractButton *AButton, QAction *AAction)
{
    FSendBox = ABox;
    FSendButton = AButton;
    FSendAction = AAction;
    if (AAction)
        connect(AAction, &QAction::triggered, this, &TCmdExec::ActionSendExecute);
    auto *tool = qobject_cast<QToolButton *>(AButton);
    if (AButton && !AAction)
        connect(AButton, &QAbstractButton::clicked, this, &TCmdExec::ActionSendExecute);
    else if (AButton && !(tool && tool->defaultAction() == AAction))
        connect(AButton, &QAbstractButton::clicked, AAction, &QAction::trigger);
}

void TCmdExec::MarkSaveFailure(const QString &AsCmd)
{
    if (TGridRow *row = FGrid->GridRowByName(TQueryOrder::GetCmdRowName(AsCmd)))
        FGrid->Model()->SetStyle(row, cxStyleQueryResultFailure);
}

bool TCmdExec::QueryDevParams(TDevice *ADev)
{
    TSession *session = Session();
    if (!session->Trx() || !ADev)
        return false;
    bool ok = false;
    QPointer<TCmdExec> self(this);
    QPointer<TParamGrid> grid(FGrid);
    bool disabled = false;
    auto enable = qScopeGuard([&disabled, grid] {
        if (disabled && grid)
            grid->setEnabled(true);
    });
    Guarded(QT_TRANSLATE_NOOP("uCmdExec", "读取参数"), [&] {
        // Once the session has rebuilt the device's orders: the grid shows them, and the commands
        // in view are the ones read now (the others when their category opens).
        auto plan = [&](TDevice *ADevice, QString *AsError) {
            FGrid->setEnabled(false);
            disabled = true;
            if (!FGrid->ShowDevParams(ADevice, AsError))
                return false;
            TParamGridModel *model = FGrid->Model();
            if (model->IsEmpty())
                return true;
            TOrders *orders = ADevice->Orders();
            QHash<QString, TQueryOrder *> firstByWord; // FindQueryCmd without a scan per row
            for (int i = orders->Count() - 1; i >= 0; --i)
                if (TQueryOrder *q = OrderAs<TQueryOrder>(orders->GetItem(i)))
                    firstByWord.insert(q->sCmdWord(), q);
            model->ForEachRow([&](TGridRow *ARow) {
                if (!ARow->IsCommand())
                    return;
                TQueryOrder *order = firstByWord.value(TParamGrid::GetsCmdWordByGridRow(ARow));
                if (!order)
                    return;
                const bool visible = FGrid->GetCmdRowVisiable(ARow);
                order->SetExpand(visible);
                if (visible)
                    model->SetStyle(ARow, cxStyleWaitQueryResult);
            });
            return true;
        };
        // Replies arrive while the batch handles events.
        std::unique_ptr<TReadJob> job = session->ReadDevice(ADev, plan);
        ok = job && job->BatchSent();
        if (self)
            FReadJob = std::move(job);
    });
    return ok;
}

void TCmdExec::QueryCatgCmds(TGridRow *ACatgRow)
{
    Guarded(QT_TRANSLATE_NOOP("uCmdExec", "读取分类参数"), [&] {
        TSession *session = FSession;
        if (!session || !session->Trx() || !ACatgRow || FGrid->Model()->IsEmpty())
            return;
        TDevice *dev = session->CurrentDev();
        if (!dev || FGrid->Device() != dev)
            return; // the device was dropped by a search: read nothing
        QStringList words;
        std::function<void(TGridRow *)> walk = [&](TGridRow *ARow) {
            for (auto &kid : ARow->Children) {
                TGridRow *row = kid.get();
                if (row->IsCommand()) {
                    const QString word = TParamGrid::GetsCmdWordByGridRow(row);
                    if (dev->Orders()->FindQueryCmd(word) && FGrid->GetCmdRowVisiable(row)) {
                        FGrid->Model()->SetStyle(row, cxStyleWaitQueryResult);
                        words << word;
                    }
                }
                walk(row);
            }
        };
        walk(ACatgRow);
        session->ReadCommands(dev, words);
    });
}

void TCmdExec::ShowQueryResult(TDevice *ADev, TQueryOrder *AOrder)
{
    Guarded(QT_TRANSLATE_NOOP("uCmdExec", "显示查询结果"), [&] {
        if (!ADev || !AOrder)
            return;
        TParamGridModel *model = FGrid->Model();
        TGridRow *row = FGrid->GridRowByName(TQueryOrder::GetCmdRowName(AOrder->sCmdWord()));
        if (!row)
            return;
        // The row comes into view, unless the operator is typing in the grid: moving the
        // current row would close the open editors and commit their half-typed text.
        if (FGrid->isVisible() && FGrid->isEnabled() && !FGrid->IsEditing()) {
            const QModelIndex idx = model->IndexOf(row);
            FGrid->setCurrentIndex(idx);
            FGrid->scrollTo(idx);
        }
        TeGridStyle style = cxStyleWaitQueryResult;
        switch (AOrder->OrderStatus()) {
        case osUnExecuted: style = cxStyleUnExecuted; break;
        case osFailure: style = cxStyleQueryResultFailure; break;
        case osSuccess: style = cxStyleQueryResultSuccess; break;
        case osWaitResult: break;
        }
        model->SetStyle(row, style);
        const TOdrParams *params = AOrder->Params();
        for (int i = 0; i < params->Count() && i < int(row->Editors.size()); ++i) {
            const TOdrParam *p = params->GetItem(i);
            model->ShowReadValue(row, i, p->sParamQueried(), p->bQueried());
        }
        FGrid->viewport()->update();
    });
}

void TCmdExec::ShowSaveResult(TDevice *ADev, TSaveOrder *AOrder)
{
    if (!ADev || !AOrder || AOrder->OrderStatus() != osSuccess)
        return;
    // A save that had been given up for lost was answered after all.
    TGridRow *row = FGrid->GridRowByName(TQueryOrder::GetCmdRowName(AOrder->sCmdWord()));
    if (row && row->Style == cxStyleQueryResultFailure)
        FGrid->Model()->SetStyle(row, cxStyleQueryResultSuccess);
}

bool TCmdExec::RowSendable(TGridRow *ARow)
{
    TParamGridModel *model = FGrid->Model();
    for (int k = 0; k < int(ARow->Editors.size()); ++k) {
        const QString value = ARow->Editors[size_t(k)].ValueText();
        const qsizetype bad = FirstNonByteChar(value);
        if (bad < 0)
            continue;
        const QString ch = value.mid(bad, value.at(bad).isHighSurrogate() ? 2 : 1);
        model->SetEditorRefused(ARow, k, QCoreApplication::translate("uCmdExec", "含有无法发送的字符 \"%1\"").arg(ch));
        LogWarn(QCoreApplication::translate("uCmdExec",
                                            "参数未保存: %1[%2] 的值含有无法发送的字符 \"%3\", 模块只接受单字节字符")
                        .arg(ARow->Editors[size_t(k)].sCaption, ARow->sCmdWord, ch));
        return false;
    }
    QStringList unread;
    for (int k = 0; k < int(ARow->Editors.size()); ++k) {
        if (ARow->Editors[size_t(k)].bKnown)
            continue;
        unread << ARow->Editors[size_t(k)].sCaption;
        model->SetEditorRefused(ARow, k, QCoreApplication::translate("uCmdExec", "未从设备读取"));
    }
    if (unread.isEmpty())
        return true;
    // A save sends every value of the row: defaults shown in place of the module's values
    // would overwrite settings the operator never touched.
    LogWarn(QCoreApplication::translate(
                    "uCmdExec", "参数未保存: [%1] 的 %2 未从设备读取, 保存会用默认值覆盖设备的设置; 请先读取参数")
                    .arg(ARow->sCmdWord, unread.join(QStringLiteral("、"))));
    return false;
}

void TCmdExec::ParamsEditValueChanged(TGridRow *ARow, int AiEditor)
{
    Guarded(QT_TRANSLATE_NOOP("uCmdExec", "保存参数"), [&] {
        if (!ARow || !ARow->IsCommand() || AiEditor < 0 || AiEditor >= int(ARow->Editors.size()))
            return;
        const TGridEditor &e = ARow->Editors[size_t(AiEditor)];
        TOdrParam *p = e.Param;
        if (!p) {
            // The device list was refreshed since the grid was built.
            LogWarn(QCoreApplication::translate("uCmdExec", "参数未保存: 设备列表已刷新, 请重新读取设备参数"));
            return;
        }
        if (!RowSendable(ARow))
            return;
        p->SetParamChanged(e.Value.isNull() ? p->sParamQueried() : e.ValueText());
        LogHint(QStringLiteral("%1[%2]:%3 -> %4")
                        .arg(e.sCaption, p->sParamOwnCmd(), p->sParamQueried(), p->sParamChanged()));
        TSession *session = FSession;
        if (!session || !session->Trx())
            return;
        // One save per ticked device; its results come back through the session.
        TSaveJob *job =
                session->Save(p->sParamOwnCmd(), TParamGrid::GetsParamsByGridRow(ARow), session->SelectedDevices())
                        .release();
        if (!job)
            return;
        job->setParent(this);
        if (job->IsFinished())
            job->deleteLater();
        else
            connect(job, &TSaveJob::finished, job, &QObject::deleteLater);
    });
}

void TCmdExec::SendMgrCommand(const QString &AsAtText)
{
    Guarded(QT_TRANSLATE_NOOP("uCmdExec", "发送管理命令"), [&] {
        if (FSession && !AsAtText.isEmpty())
            FSession->SendTextToSelected(AsAtText);
    });
}

QString TCmdExec::FreeTextToSend(const QString &AsText)
{
    if (AsText.toUpper().startsWith(QLatin1String("AT")) && !AsText.endsWith(QLatin1Char('\r')) &&
        !AsText.endsWith(QLatin1String("\r\n")))
        return AsText + QStringLiteral("\r\n");
    return AsText;
}

namespace {

QString BoxText(QWidget *ABox)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(ABox))
        return plain->toPlainText();
    if (auto *rich = qobject_cast<QTextEdit *>(ABox))
        return rich->toPlainText();
    if (auto *line = qobject_cast<QLineEdit *>(ABox))
        return line->text();
    return QString();
}

void SetBoxReadOnly(QWidget *ABox, bool AbReadOnly)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(ABox))
        plain->setReadOnly(AbReadOnly);
    else if (auto *rich = qobject_cast<QTextEdit *>(ABox))
        rich->setReadOnly(AbReadOnly);
    else if (auto *line = qobject_cast<QLineEdit *>(ABox))
        line->setReadOnly(AbReadOnly);
}

bool HasFocusWithin(QWidget *AWidget)
{
    QWidget *f = QApplication::focusWidget();
    for (; f; f = f->parentWidget())
        if (f == AWidget)
            return true;
    return false;
}

} // namespace

void TCmdExec::ActionSendExecute()
{
    // Ctrl+Enter typed elsewhere sends nothing.
    const bool focused = (FSendBox && HasFocusWithin(FSendBox)) || (FSendButton && FSendButton->hasFocus());
    // While sending: the action off, the button detached, the box read-only; all three
    // come back also when a step fails.
    QPointer<QAction> action = FSendAction;
    QPointer<QAbstractButton> button = FSendButton;
    QPointer<QWidget> box = FSendBox;
    const bool actionWas = action && action->isEnabled();
    const bool buttonBlocked = button && button->signalsBlocked();
    if (action)
        action->setEnabled(false);
    if (button)
        button->blockSignals(true);
    if (box)
        SetBoxReadOnly(box, true);
    auto restore = qScopeGuard([=] {
        if (action)
            action->setEnabled(actionWas);
        if (button)
            button->blockSignals(buttonBlocked);
        if (box)
            SetBoxReadOnly(box, false);
    });
    if (!focused || !box)
        return;
    Guarded(QT_TRANSLATE_NOOP("uCmdExec", "发送"), [&] {
        if (FSession)
            FSession->SendTextToSelected(FreeTextToSend(BoxText(box)));
    });
}
