#include "uCmdExec.h"

#include <QCoreApplication>

#include "uMgrToolBar.h"
#include "uParamGrid.h"

#include "catalogue/uDmSql.h"
#include "model/uDevice.h"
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
    FGrid->SetCatalogue(FDm);   // none until SetCatalogue
    connect(FGrid, &TParamGrid::categoryExpanded, this, &TCmdExec::QueryCatgCmds);
    connect(FGrid->Model(), &TParamGridModel::editValueCommitted, this, &TCmdExec::ParamsEditValueChanged);
    FSaveTimer.setSingleShot(true);
    connect(&FSaveTimer, &QTimer::timeout, this, &TCmdExec::OnSaveWaitOver);
}

TCmdExec::~TCmdExec() = default;

template <class F>
void TCmdExec::Guarded(const char *AsWhat, F &&AFn)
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

void TCmdExec::LogOk(const QString &AsText)
{
    if (FLog)
        FLog->AddOk(AsText);
}

void TCmdExec::LogHint(const QString &AsText)
{
    if (FLog)
        FLog->AddHint(AsText);
}

void TCmdExec::SetCatalogue(TDataModuleSql *ADm)
{
    FDm = ADm;
    FGrid->SetCatalogue(ADm);
    // Read the catalogue's orders once now: the data module keeps them while the file is
    // unchanged, so the first click on a device does not wait for the query. A failure
    // here is reported by that read.
    if (ADm) {
        TOrders warm;
        ADm->DefQueryOrders(&warm);
    }
}

void TCmdExec::SetTrx(TTrx *ATrx)
{
    // Answers to saves sent through the old transceiver can no longer arrive.
    if (ATrx != FTrx) {
        if (ATrx)
            FailPendingSaves(QCoreApplication::translate("uCmdExec", "未收到回复"));
        FPendingSaves.clear();
        FSaveTimer.stop();
    }
    for (const auto &c : FTrxConns)
        disconnect(c);
    FTrxConns.clear();
    FTrx = ATrx;
    FGrid->SetTrx(ATrx);
    if (FMgrBar)
        FMgrBar->setVisible(ATrx && ATrx->GetDevices()->SelectedCount() > 0);
    if (!ATrx)
        return;
    FTrxConns << connect(ATrx, &TTrx::queryJudged, this, &TCmdExec::ShowQueryResult)
              << connect(ATrx, &TTrx::saveJudged, this, &TCmdExec::ShowSaveResult)
              << connect(ATrx, &TTrx::devicesAboutToReset, this, &TCmdExec::OnDevicesAboutToReset)
              << connect(ATrx, &QObject::destroyed, this, [this] { FGrid->SetTrx(nullptr); });
}

void TCmdExec::SetMgrToolBar(TMgrToolBar *ABar)
{
    FMgrBar = ABar;
    if (!ABar)
        return;
    connect(ABar, &TMgrToolBar::commandClicked, this, &TCmdExec::SendMgrCommand);
    connect(FGrid, &TParamGrid::selectedCountChanged, ABar, [ABar](int AiCount) { ABar->setVisible(AiCount > 0); });
    ABar->setVisible(FTrx && FTrx->GetDevices()->SelectedCount() > 0);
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

void TCmdExec::OnDevicesAboutToReset()
{
    // The rows stay on screen; what they refer to is about to go, and with it every save
    // that still waits for its answer.
    FailPendingSaves(QCoreApplication::translate("uCmdExec", "未收到回复"));
    FGrid->ForgetDevice();
}

void TCmdExec::ReportSaveFailure(const QString &AsMac, const QString &AsCmd, const QString &AsWhy)
{
    LogWarn(QCoreApplication::translate("uCmdExec", "设置失败-%1-[%2]: %3").arg(AsMac, AsCmd, AsWhy));
    if (TGridRow *row = FGrid->GridRowByName(TQueryOrder::GetCmdRowName(AsCmd)))
        FGrid->Model()->SetStyle(row, cxStyleQueryResultFailure);
}

void TCmdExec::ForgetPendingSave(const TSaveOrder *AOrder)
{
    FPendingSaves.erase(std::remove_if(FPendingSaves.begin(), FPendingSaves.end(),
                                       [AOrder](const TPendingSave &APending) { return APending.Order == AOrder; }),
                        FPendingSaves.end());
    RestartSaveTimer();
}

void TCmdExec::FailPendingSaves(const QString &AsWhy, const TDevice *ADev)
{
    std::vector<TPendingSave> failed;
    std::vector<TPendingSave> kept;
    for (TPendingSave &p : FPendingSaves)
        (ADev && p.Dev != ADev ? kept : failed).push_back(std::move(p));
    FPendingSaves = std::move(kept);
    RestartSaveTimer();
    // Only the texts are used: the devices and orders may be gone already.
    for (const TPendingSave &p : failed)
        ReportSaveFailure(p.sMac, p.sCmd, AsWhy);
}

void TCmdExec::RestartSaveTimer()
{
    if (FPendingSaves.empty()) {
        FSaveTimer.stop();
        return;
    }
    qint64 next = FPendingSaves.front().Due.remainingTime();
    for (const TPendingSave &p : FPendingSaves)
        next = std::min(next, p.Due.remainingTime());
    FSaveTimer.start(int(std::clamp<qint64>(next, 0, FiSaveReplyWaitMs)));
}

void TCmdExec::OnSaveWaitOver()
{
    std::vector<TPendingSave> over;
    std::vector<TPendingSave> kept;
    for (TPendingSave &p : FPendingSaves)
        (p.Due.hasExpired() ? over : kept).push_back(std::move(p));
    FPendingSaves = std::move(kept);
    RestartSaveTimer();
    TDevices *devs = FTrx ? FTrx->GetDevices() : nullptr;
    for (const TPendingSave &p : over) {
        // The order still exists (a search or a new read would have reported it already):
        // it failed. An answer that comes later is still judged and logged.
        bool alive = false;
        for (int i = 0; devs && !alive && i < devs->Count(); ++i)
            if (devs->GetItem(i) == p.Dev)
                for (int k = 0; !alive && k < p.Dev->Orders()->Count(); ++k)
                    alive = p.Dev->Orders()->GetItem(k) == p.Order;
        if (alive)
            p.Order->SetOrderStatus(osFailure);
        ReportSaveFailure(p.sMac, p.sCmd, QCoreApplication::translate("uCmdExec", "超时未收到回复"));
    }
}

bool TCmdExec::QueryDevParams(TDevice *ADev)
{
    if (!FTrx || !ADev)
        return false;
    if (FTrx->GetIsBusy()) {
        LogWarn(QCoreApplication::translate("uCmdExec", "读取参数被拒绝: 正在发送命令或处理回复，请稍后再试"));
        return false;
    }
    bool ok = false;
    FGrid->setEnabled(false);
    QPointer<TParamGrid> grid(FGrid);
    auto enable = qScopeGuard([grid] {
        if (grid)
            grid->setEnabled(true);
    });
    Guarded(QT_TRANSLATE_NOOP("uCmdExec", "读取参数"), [&] {
        if (!FDm) {
            LogWarn(QCoreApplication::translate("uCmdExec", "读取参数失败: 参数数据库未打开"));
            return;
        }
        // The grid's editors refer to this device's parameters, which are rebuilt now; the
        // device's saves go with its orders, so their answers can no longer be matched.
        FailPendingSaves(QCoreApplication::translate("uCmdExec", "未收到回复"), ADev);
        if (FGrid->Device() == ADev)
            FGrid->ForgetDevice();
        QString error;
        if (!FDm->DefQueryOrders(ADev->Orders(), &error)) {
            LogWarn(QCoreApplication::translate("uCmdExec", "读取参数失败: %1").arg(error));
            return;
        }
        if (!FGrid->ShowDevParams(ADev, &error)) {
            LogWarn(QCoreApplication::translate("uCmdExec", "读取参数失败: %1").arg(error));
            return;
        }
        FTrx->SetCurrentDev(ADev);
        FTrx->SendStrToDev(ADev, QStringLiteral("AT+E=ON\r"));
        TParamGridModel *model = FGrid->Model();
        if (!model->IsEmpty()) {
            TOrders *orders = ADev->Orders();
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
            const qint32 maxCount = FOpt ? FOpt->ATMaxSendOrdersCount() : IniOpt ? IniOpt->ATMaxSendOrdersCount() : 1;
            const qint32 delayMs = FOpt ? FOpt->ATSendOrdersDelayMs() : IniOpt ? IniOpt->ATSendOrdersDelayMs() : 80;
            // Replies arrive while the batch pumps messages.
            ok = FTrx->SendOrdersToDev(ADev, orders, quint16(std::clamp<qint32>(maxCount, 0, 65535)), delayMs);
        } else {
            ok = true;
        }
    });
    return ok;
}

void TCmdExec::QueryCatgCmds(TGridRow *ACatgRow)
{
    Guarded(QT_TRANSLATE_NOOP("uCmdExec", "读取分类参数"), [&] {
        if (!FTrx || !ACatgRow || FGrid->Model()->IsEmpty())
            return;
        TDevice *dev = FTrx->GetCurrentDev();
        if (!dev || FGrid->Device() != dev)
            return; // the device was dropped by a search: read nothing
        std::function<void(TGridRow *)> walk = [&](TGridRow *ARow) {
            for (auto &kid : ARow->Children) {
                TGridRow *row = kid.get();
                if (row->IsCommand()) {
                    TQueryOrder *order = dev->Orders()->FindQueryCmd(TParamGrid::GetsCmdWordByGridRow(row));
                    if (order && FGrid->GetCmdRowVisiable(row)) {
                        FGrid->Model()->SetStyle(row, cxStyleWaitQueryResult);
                        FTrx->SendOrderToDev(dev, order);
                    }
                }
                walk(row);
            }
        };
        walk(ACatgRow);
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
        case osUnExecuted:
            style = cxStyleUnExecuted;
            break;
        case osFailure:
            LogWarn(QCoreApplication::translate("uCmdExec", "查询失败-%1-[%2]").arg(ADev->DsMac(), AOrder->sCmdWord()));
            style = cxStyleQueryResultFailure;
            break;
        case osSuccess:
            LogOk(QCoreApplication::translate("uCmdExec", "查询成功-%1-[%2]").arg(ADev->DsMac(), AOrder->sCmdWord()));
            style = cxStyleQueryResultSuccess;
            break;
        case osWaitResult:
            break;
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
    if (!ADev || !AOrder)
        return;
    ForgetPendingSave(AOrder);
    if (AOrder->OrderStatus() == osFailure) {
        LogWarn(QCoreApplication::translate("uCmdExec", "设置失败-%1-[%2]").arg(ADev->DsMac(), AOrder->sCmdWord()));
    } else if (AOrder->OrderStatus() == osSuccess) {
        LogOk(QCoreApplication::translate("uCmdExec", "设置成功-%1-[%2]").arg(ADev->DsMac(), AOrder->sCmdWord()));
        // A save that had been given up for lost was answered after all.
        TGridRow *row = FGrid->GridRowByName(TQueryOrder::GetCmdRowName(AOrder->sCmdWord()));
        if (row && row->Style == cxStyleQueryResultFailure)
            FGrid->Model()->SetStyle(row, cxStyleQueryResultSuccess);
    }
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
        LogWarn(QCoreApplication::translate("uCmdExec", "参数未保存: %1[%2] 的值含有无法发送的字符 \"%3\", 模块只接受单字节字符")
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
    LogWarn(QCoreApplication::translate("uCmdExec", "参数未保存: [%1] 的 %2 未从设备读取, 保存会用默认值覆盖设备的设置; 请先读取参数")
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
        LogHint(QStringLiteral("%1[%2]:%3 -> %4").arg(e.sCaption, p->sParamOwnCmd(), p->sParamQueried(), p->sParamChanged()));
        if (!FTrx)
            return;
        const QString cmd = p->sParamOwnCmd();
        const QString values = TParamGrid::GetsParamsByGridRow(ARow);
        TDevices *devs = FTrx->GetDevices();
        for (int i = 0; i < devs->Count(); ++i) {
            TDevice *dev = devs->GetItem(i);
            if (!dev->DbChecked())
                continue;
            TSaveOrder *save = dev->Orders()->AddSave(cmd, values);
            // Waiting from before the send: a serial send pumps messages, and the answer may
            // arrive inside it.
            const QString mac = dev->DsMac();
            FPendingSaves.push_back({dev, save, mac, cmd, QDeadlineTimer(FiSaveReplyWaitMs)});
            RestartSaveTimer();
            const bool sent = FTrx->SendOrderToDev(dev, save);
            if (!FTrx)
                return;
            if (!sent && std::any_of(FPendingSaves.begin(), FPendingSaves.end(),
                                     [save](const TPendingSave &APending) { return APending.Order == save; })) {
                ForgetPendingSave(save);
                ReportSaveFailure(mac, cmd, QCoreApplication::translate("uCmdExec", "发送失败"));
            }
        }
    });
}

void TCmdExec::SendMgrCommand(const QString &AsAtText)
{
    Guarded(QT_TRANSLATE_NOOP("uCmdExec", "发送管理命令"), [&] {
        if (FTrx && !AsAtText.isEmpty())
            FTrx->SendStrToDevs(AsAtText);
    });
}

QString TCmdExec::FreeTextToSend(const QString &AsText)
{
    if (AsText.toUpper().startsWith(QLatin1String("AT")) && !AsText.endsWith(QLatin1Char('\r'))
        && !AsText.endsWith(QLatin1String("\r\n")))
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
        if (FTrx)
            FTrx->SendStrToDevs(FreeTextToSend(BoxText(box)));
    });
}
