#include "uAddressDlg.h"

#include "catalogue/uDmSql.h"
#include "model/uDevice.h"
#include "support/uPublic.h"
#include "trx/uUdpTrx.h"

#include <QBrush>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

TAddressDlg::TAddressDlg(TUdpTrx *ATrx, TDataModuleSql &ACatalogue, const QList<TDevice *> &ADevices,
                         QWidget *AParent)
    : QDialog(AParent), FTrx(ATrx), FEdtStart(new QLineEdit(this)), FEdtMask(new QLineEdit(this)),
      FEdtGateway(new QLineEdit(this)), FCmbOrder(new QComboBox(this)), FCmbOnFailure(new QComboBox(this)),
      FBtnPreview(new QPushButton(tr("预览(&V)"), this)), FTable(new QTableWidget(this)), FLblMessage(new QLabel(this)),
      FBtnStart(new QPushButton(tr("开始设置(&S)"), this)), FBtnStop(new QPushButton(tr("停止(&T)"), this)),
      FBtnClose(new QPushButton(tr("关闭(&C)"), this))
{
    setObjectName(QStringLiteral("AddressDlg"));
    setWindowTitle(tr("批量设置IP"));
    setAccessibleName(tr("批量设置IP"));

    QString why;
    const TrAddressCommand cmd = TAddressCommand::FromCatalogue(ACatalogue, &why);
    FRun = std::make_unique<TAddressRun>(ATrx, cmd);

    // The ticked devices' paths, once per MAC; every other listed address is taken.
    QSet<QString> macs, ips;
    for (TDevice *d : ADevices)
        if (d && !macs.contains(d->DsMac().toUpper())) {
            macs.insert(d->DsMac().toUpper());
            ips.insert(d->BindPeerIP());
            FModules.push_back(TrAddrRunModule{d->DsMac().toUpper(), d->DsName(), d->BindPeerIP(), d->BindPeerPort(),
                                               d->BindIndex()});
        }
    if (ATrx)
        for (int i = 0; i < ATrx->GetDevices()->Count(); ++i) {
            const TDevice *d = ATrx->GetDevices()->GetItem(i);
            if (!ips.contains(d->BindPeerIP()) && !FTaken.contains(d->BindPeerIP()))
                FTaken << d->BindPeerIP();
        }

    auto *startLabel = new QLabel(tr("起始IP(&I):"), this);
    startLabel->setBuddy(FEdtStart);
    auto *maskLabel = new QLabel(tr("子网掩码(&M):"), this);
    maskLabel->setBuddy(FEdtMask);
    auto *gatewayLabel = new QLabel(tr("网关(&G):"), this);
    gatewayLabel->setBuddy(FEdtGateway);
    auto *orderLabel = new QLabel(tr("分配顺序(&O):"), this);
    orderLabel->setBuddy(FCmbOrder);
    auto *failureLabel = new QLabel(tr("出错时(&E):"), this);
    failureLabel->setBuddy(FCmbOnFailure);
    FEdtStart->setObjectName(QStringLiteral("AddressStart"));
    FEdtStart->setAccessibleName(tr("起始IP"));
    FEdtMask->setObjectName(QStringLiteral("AddressMask"));
    FEdtMask->setAccessibleName(tr("子网掩码"));
    FEdtGateway->setObjectName(QStringLiteral("AddressGateway"));
    FEdtGateway->setAccessibleName(tr("网关"));
    FCmbOrder->setObjectName(QStringLiteral("AddressOrder"));
    FCmbOrder->setAccessibleName(tr("分配顺序"));
    FCmbOrder->addItem(tr("按列表顺序"), int(aoList));
    FCmbOrder->addItem(tr("按MAC顺序"), int(aoMac));
    FCmbOnFailure->setObjectName(QStringLiteral("AddressOnFailure"));
    FCmbOnFailure->setAccessibleName(tr("出错时"));
    FCmbOnFailure->addItem(tr("继续设置其余设备"), false);
    FCmbOnFailure->addItem(tr("停止设置"), true);
    if (!FModules.empty())
        FEdtStart->setText(FModules.front().sIp);

    FTable->setObjectName(QStringLiteral("AddressTable"));
    FTable->setAccessibleName(tr("分配预览"));
    FTable->setColumnCount(colCount);
    FTable->setHorizontalHeaderLabels({tr("MAC"), tr("名称"), tr("当前IP"), tr("新IP"), tr("结果")});
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->verticalHeader()->setVisible(false);
    FTable->horizontalHeader()->setSectionResizeMode(colResult, QHeaderView::Stretch);
    FTable->setTabKeyNavigation(false);

    FLblMessage->setObjectName(QStringLiteral("AddressMessage"));
    FLblMessage->setTextFormat(Qt::PlainText);   // it quotes what was typed and what modules sent
    FLblMessage->setWordWrap(true);
    for (QPushButton *b : {FBtnPreview, FBtnStart, FBtnStop, FBtnClose})
        b->setAutoDefault(false);
    FBtnPreview->setObjectName(QStringLiteral("AddressPreview"));
    FBtnPreview->setAccessibleName(tr("预览"));
    FBtnStart->setObjectName(QStringLiteral("AddressRun"));
    FBtnStart->setAccessibleName(tr("开始设置"));
    FBtnStop->setObjectName(QStringLiteral("AddressStop"));
    FBtnStop->setAccessibleName(tr("停止"));
    FBtnClose->setObjectName(QStringLiteral("AddressClose"));
    FBtnClose->setAccessibleName(tr("关闭"));

    auto *fields = new QGridLayout;
    fields->addWidget(startLabel, 0, 0);
    fields->addWidget(FEdtStart, 0, 1);
    fields->addWidget(orderLabel, 0, 2);
    fields->addWidget(FCmbOrder, 0, 3);
    fields->addWidget(maskLabel, 1, 0);
    fields->addWidget(FEdtMask, 1, 1);
    fields->addWidget(failureLabel, 1, 2);
    fields->addWidget(FCmbOnFailure, 1, 3);
    fields->addWidget(gatewayLabel, 2, 0);
    fields->addWidget(FEdtGateway, 2, 1);
    fields->addWidget(FBtnPreview, 2, 3, Qt::AlignRight);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FBtnStart);
    buttons->addWidget(FBtnStop);
    buttons->addStretch();
    buttons->addWidget(FBtnClose);
    auto *box = new QVBoxLayout(this);
    box->addLayout(fields);
    box->addWidget(FTable, 1);
    box->addWidget(FLblMessage);
    box->addLayout(buttons);
    setTabOrder(FEdtStart, FEdtMask);
    setTabOrder(FEdtMask, FEdtGateway);
    setTabOrder(FEdtGateway, FCmbOrder);
    setTabOrder(FCmbOrder, FCmbOnFailure);
    setTabOrder(FCmbOnFailure, FBtnPreview);
    setTabOrder(FBtnPreview, FTable);
    setTabOrder(FTable, FBtnStart);
    setTabOrder(FBtnStart, FBtnStop);
    setTabOrder(FBtnStop, FBtnClose);
    resize(680, 460);

    connect(FBtnPreview, &QPushButton::clicked, this, &TAddressDlg::Preview);
    connect(FBtnStart, &QPushButton::clicked, this, &TAddressDlg::StartRun);
    connect(FBtnStop, &QPushButton::clicked, FRun.get(), &TAddressRun::Cancel);
    connect(FBtnClose, &QPushButton::clicked, this, &TAddressDlg::close);
    for (QLineEdit *e : {FEdtStart, FEdtMask, FEdtGateway}) {
        connect(e, &QLineEdit::textEdited, this, &TAddressDlg::Invalidate);
        connect(e, &QLineEdit::returnPressed, this, &TAddressDlg::Preview);
    }
    connect(FCmbOrder, &QComboBox::currentIndexChanged, this, &TAddressDlg::Invalidate);
    connect(FRun.get(), &TAddressRun::discovered, this, &TAddressDlg::Discovered);
    connect(FRun.get(), &TAddressRun::currentRead, this, &TAddressDlg::CurrentRead);
    connect(FRun.get(), &TAddressRun::planned, this, &TAddressDlg::Planned);
    connect(FRun.get(), &TAddressRun::moduleStarted, this, [this](int AiRow) {
        if (QTableWidgetItem *it = FTable->item(TableRowOf(AiRow), colResult))
            it->setText(tr("正在设置..."));
    });
    connect(FRun.get(), &TAddressRun::moduleDone, this, &TAddressDlg::ShowResult);
    connect(FRun.get(), &TAddressRun::finished, this, &TAddressDlg::RunFinished);

    ShowModules();
    if (!cmd.Found()) {
        ShowMessage(tr("参数库中没有设置IP的命令: %1").arg(why), true);
    } else if (FModules.empty()) {
        ShowMessage(tr("没有选中设备"), true);
    } else {
        // Who answers at the ticked addresses (modules sharing a factory address are listed
        // once in the device list), then the first module's present values.
        QStringList asked;
        for (const TrAddrRunModule &m : FModules)
            asked << m.sIp;
        ShowMessage(tr("正在查找设备..."), false);
        FRun->Discover(asked, 800);
    }
    UpdateButtons();
}

TAddressDlg::~TAddressDlg()
{
    FRun->disconnect(this);
    FRun->Cancel();
}

void TAddressDlg::SetVerifyMs(int AiMs) { FRun->SetVerifyMs(AiMs); }
void TAddressDlg::SetReplyMs(int AiMs) { FRun->SetReplyMs(AiMs); }

void TAddressDlg::Discovered()
{
    // The ticked modules first, each followed by whoever shares its address.
    std::vector<TrAddrRunModule> all;
    QSet<QString> macs;
    for (const TrAddrRunModule &t : FModules) {
        if (!macs.contains(t.sMac)) {
            macs.insert(t.sMac);
            all.push_back(t);
        }
        for (const TrAddrRunModule &m : FRun->Modules())
            if (m.sIp == t.sIp && !macs.contains(m.sMac)) {
                macs.insert(m.sMac);
                all.push_back(TrAddrRunModule{m.sMac, m.sName, m.sIp, t.iPort, t.iBinding});
            }
    }
    const int added = int(all.size() - FModules.size());
    FModules = all;
    ShowModules();
    if (added > 0)
        Q_EMIT logLine(tr("批量设置IP: 选中设备的地址上另有 %1 台设备应答, 一并分配").arg(added));
    FRun->ReadCurrent(FModules.front());
}

void TAddressDlg::CurrentRead(const QStringList &AValues, const QString &AsReply)
{
    const TrAddressCommand &cmd = FRun->Command();
    FCurrent = AValues;
    if (!AValues.isEmpty()) {
        if (FEdtMask->text().isEmpty() && cmd.iMask >= 0)
            FEdtMask->setText(AValues.value(cmd.iMask));
        if (FEdtGateway->text().isEmpty() && cmd.iGateway >= 0)
            FEdtGateway->setText(AValues.value(cmd.iGateway));
        ShowMessage(tr("共 %1 台设备; 填好起始IP、子网掩码和网关后预览").arg(FModules.size()), false);
    } else {
        ShowMessage(tr("%1 没有回复 %2 的当前值(%3), 请填写子网掩码和网关")
                        .arg(FModules.front().sMac, cmd.sCmdWord, AsReply.isEmpty() ? tr("无回复") : AsReply),
                    true);
    }
    FbReady = true;
    UpdateButtons();
    Q_EMIT ready();
}

void TAddressDlg::ShowModules()
{
    FbPlanned = false;
    FTableRow.clear();
    FTable->setRowCount(int(FModules.size()));
    for (int i = 0; i < int(FModules.size()); ++i) {
        const TrAddrRunModule &m = FModules[size_t(i)];
        const QStringList cells{m.sMac, m.sName, m.sIp, QString(), QString()};
        for (int c = 0; c < colCount; ++c)
            FTable->setItem(i, c, new QTableWidgetItem(cells.at(c)));
    }
    FTable->resizeColumnsToContents();
    FTable->horizontalHeader()->setSectionResizeMode(colResult, QHeaderView::Stretch);
}

void TAddressDlg::Invalidate()
{
    if (FRun->IsRunning() || !FbPlanned)
        return;
    ShowModules();
    ShowMessage(tr("参数已改动, 请重新预览"), false);
    UpdateButtons();
}

void TAddressDlg::Preview()
{
    if (FRun->IsBusy() || !FbReady)
        return;
    TrAddrPlanInput in;
    for (const TrAddrRunModule &m : FModules)
        in.Modules.push_back(TrAddrModule{m.sMac, m.sName, m.sIp});
    in.sStart = FEdtStart->text().trimmed();
    in.sMask = FEdtMask->text().trimmed();
    in.sGateway = FEdtGateway->text().trimmed();
    in.Order = TeAddrOrder(FCmbOrder->currentData().toInt());
    in.Taken = FTaken;
    // A plan refused by its own figures needs no probing.
    const TrAddrPlan first = MakeAddressPlan(in);
    if (!first.Ok()) {
        Planned(first);
        return;
    }
    ShowMessage(tr("正在检查地址是否已被占用..."), false);
    FRun->Probe(in, FModules);
    UpdateButtons();
}

void TAddressDlg::Planned(const TrAddrPlan &APlan)
{
    FPlan = APlan;
    FbRan = false;
    if (!APlan.Ok()) {
        ShowModules();
        ShowMessage(tr("无法分配: %1").arg(APlan.sError), true);
        UpdateButtons();
        return;
    }
    // The rows in the order of addressing, each address passed over as a row of its own.
    int rows = 0;
    for (const TrAddrPlanRow &r : APlan.Rows)
        rows += 1 + int(r.Skipped.size());
    FTable->setRowCount(rows);
    FTableRow.clear();
    int t = 0;
    const QBrush grey = palette().brush(QPalette::Disabled, QPalette::Text);
    for (const TrAddrPlanRow &r : APlan.Rows) {
        for (const TrAddrSkipped &s : r.Skipped) {
            const QStringList cells{QString(), QString(), QString(), s.sIp, tr("跳过: %1").arg(AddrSkipText(s.eWhy))};
            for (int c = 0; c < colCount; ++c) {
                auto *item = new QTableWidgetItem(cells.at(c));
                item->setForeground(grey);
                FTable->setItem(t, c, item);
            }
            ++t;
        }
        const QStringList cells{r.sMac, r.sName, r.sCurrentIp, r.sNewIp, r.bKeeps ? tr("保持原地址") : QString()};
        for (int c = 0; c < colCount; ++c)
            FTable->setItem(t, c, new QTableWidgetItem(cells.at(c)));
        FTableRow.push_back(t++);
    }
    FTable->resizeColumnsToContents();
    FTable->horizontalHeader()->setSectionResizeMode(colResult, QHeaderView::Stretch);
    FbPlanned = true;
    ShowMessage(tr("%1 台设备将分配 %2 到 %3 (掩码 %4, 网关 %5), 跳过 %6 个地址")
                    .arg(APlan.Rows.size())
                    .arg(APlan.Rows.front().sNewIp, APlan.Rows.back().sNewIp, APlan.sMask, APlan.sGateway)
                    .arg(APlan.Skipped.size()),
                false);
    UpdateButtons();
}

int TAddressDlg::TableRowOf(int AiPlanRow) const
{
    return AiPlanRow >= 0 && AiPlanRow < int(FTableRow.size()) ? FTableRow[size_t(AiPlanRow)] : -1;
}

void TAddressDlg::StartRun()
{
    if (!FbPlanned || FbRan || FRun->IsBusy())
        return;
    const QString question = tr("将为 %1 台设备保存新的IP并重启设备, 继续吗?").arg(FPlan.Rows.size());
    const bool yes = FConfirm ? FConfirm(question)
                              : QMessageBox::question(this, tr("批量设置IP"), question) == QMessageBox::Yes;
    if (!yes)
        return;
    FRun->SetStopOnFailure(FCmbOnFailure->currentData().toBool());
    if (!FRun->Start(FPlan, FModules, FCurrent)) {
        ShowMessage(tr("无法开始设置"), true);
        return;
    }
    FbRan = true;
    FTable->setAccessibleName(tr("设置结果"));
    Q_EMIT logLine(tr("批量设置IP: 开始为 %1 台设备设置IP").arg(FPlan.Rows.size()));
    ShowMessage(tr("正在设置 %1 台设备...").arg(FPlan.Rows.size()), false);
    UpdateButtons();
}

QString TAddressDlg::ResultText(const TrAddrRunResult &AResult) const
{
    const QString cmd = FRun->Command().sCmdWord;
    switch (AResult.eState) {
    case arPending:
        return QString();
    case arOk:
        return tr("成功 (%1 秒)").arg(AResult.dSeconds, 0, 'f', 1);
    case arNotAttempted:
        return tr("未设置");
    case arFailed:
        break;
    }
    switch (AResult.eReason) {
    case afNoAnswer:
        return tr("失败: %1 没有应答").arg(AResult.sOldIp);
    case afOtherAnswers:
        return tr("失败: %1 上应答的是 %2, 不是本设备").arg(AResult.sOldIp, AResult.sWho);
    case afNoSaveReply:
        return tr("失败: %1 没有回复 %2").arg(AResult.sOldIp, cmd);
    case afSaveRefused:
        return tr("失败: 设备拒绝 %1: %2").arg(cmd, AResult.sReply);
    case afRestartFailed:
        return tr("失败: 已保存, 但重启没有成功(%1); 下次重启后才会使用 %2")
            .arg(AResult.sReply.isEmpty() ? tr("无回复") : AResult.sReply, AResult.sNewIp);
    case afNotAtNewIp:
        return tr("失败: 已保存并重启, 但 %1 毫秒内在 %2 没有应答(原地址 %3)")
            .arg(AResult.iVerifyMs)
            .arg(AResult.sNewIp, AResult.sOldIp);
    case afNone:
        break;
    }
    return tr("失败");
}

void TAddressDlg::ShowResult(int AiRow)
{
    const TrAddrRunResult &r = FRun->Results()[size_t(AiRow)];
    const QString text = ResultText(r);
    if (QTableWidgetItem *it = FTable->item(TableRowOf(AiRow), colResult)) {
        it->setText(text);
        if (r.eState == arFailed)
            it->setForeground(Qt::red);
    }
    Q_EMIT logLine(tr("批量设置IP: %1 %2 -> %3: %4").arg(r.sMac, r.sOldIp, r.sNewIp, text));
}

void TAddressDlg::RunFinished(int AiFailed)
{
    for (int i = 0; i < int(FRun->Results().size()); ++i)
        if (FRun->Results()[size_t(i)].eState == arNotAttempted)
            ShowResult(i);
    const int total = int(FRun->Results().size());
    const QString text = tr("设置结束: %1 台成功, %2 台失败或未设置").arg(total - AiFailed).arg(AiFailed);
    ShowMessage(text, AiFailed > 0);
    Q_EMIT logLine(tr("批量设置IP: %1").arg(text));
    UpdateButtons();
}

void TAddressDlg::ShowMessage(const QString &AsText, bool AbError)
{
    QPalette pal = palette();
    if (AbError)
        pal.setColor(QPalette::WindowText, Qt::red);
    FLblMessage->setPalette(pal);
    FLblMessage->setText(AsText);
}

void TAddressDlg::UpdateButtons()
{
    const bool busy = FRun->IsBusy();
    const bool running = FRun->IsRunning();
    for (QWidget *w : std::initializer_list<QWidget *>{FEdtStart, FEdtMask, FEdtGateway, FCmbOrder, FCmbOnFailure})
        w->setEnabled(!running && !FbRan);
    FBtnPreview->setEnabled(FbReady && !busy && !FbRan);
    FBtnStart->setEnabled(FbPlanned && !busy && !FbRan);
    FBtnStop->setEnabled(running);
}

bool TAddressDlg::MayClose()
{
    if (!FRun->IsRunning())
        return true;
    const QString question = tr("正在设置IP, 停止设置并关闭窗口吗? (正在设置的设备可能已保存新地址)");
    if (!(FConfirm ? FConfirm(question)
                   : QMessageBox::question(this, tr("批量设置IP"), question) == QMessageBox::Yes))
        return false;
    FRun->Cancel();
    return true;
}

void TAddressDlg::reject()
{
    if (MayClose())
        QDialog::reject();
}

void TAddressDlg::closeEvent(QCloseEvent *AEvent)
{
    if (!MayClose()) {
        AEvent->ignore();
        return;
    }
    FRun->Cancel();
    QDialog::closeEvent(AEvent);
}
