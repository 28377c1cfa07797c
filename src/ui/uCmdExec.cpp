#include "uCmdExec.h"

#include <QCoreApplication>

#include "uMgrToolBar.h"
#include "uParamGrid.h"

#include "catalogue/uDmSql.h"
#include "model/uDevice.h"
#include "support/uIniOpt.h"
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
    // The rows stay on screen; what they refer to is about to go.
    FGrid->ForgetDevice();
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
        // The grid's editors refer to this device's parameters, which are rebuilt now.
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
        if (FGrid->isVisible() && FGrid->isEnabled()) {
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
        for (int i = 0; i < params->Count() && i < int(row->Editors.size()); ++i)
            model->SetEditorValue(row, i, params->GetItem(i)->sParamQueried());
        FGrid->viewport()->update();
    });
}

void TCmdExec::ShowSaveResult(TDevice *ADev, TSaveOrder *AOrder)
{
    if (!ADev || !AOrder)
        return;
    if (AOrder->OrderStatus() == osFailure)
        LogWarn(QCoreApplication::translate("uCmdExec", "设置失败-%1-[%2]").arg(ADev->DsMac(), AOrder->sCmdWord()));
    else if (AOrder->OrderStatus() == osSuccess)
        LogOk(QCoreApplication::translate("uCmdExec", "设置成功-%1-[%2]").arg(ADev->DsMac(), AOrder->sCmdWord()));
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
            FTrx->SendOrderToDev(dev, save);
            if (!FTrx)
                return;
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
