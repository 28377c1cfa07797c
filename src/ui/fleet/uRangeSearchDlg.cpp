#include "uRangeSearchDlg.h"

#include "model/uDevice.h"
#include "support/uPublic.h"
#include "trx/uIpRange.h"
#include "trx/uRangeSearch.h"
#include "trx/uUdpTrx.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QStringList Split(const QString &AsText)
{
    return AsText.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
}

} // namespace

TRangeSearchDlg::TRangeSearchDlg(TUdpTrx *ATrx, QWidget *AParent)
    : QDialog(AParent), FTrx(ATrx), FSearch(std::make_unique<TRangeSearch>(ATrx->UdpSvr())),
      FEdtRanges(new QLineEdit(this)), FEdtBroadcasts(new QLineEdit(this)), FSpnRate(new QSpinBox(this)),
      FBtnStart(new QPushButton(tr("开始搜索(&S)"), this)), FBtnCancel(new QPushButton(tr("取消搜索(&X)"), this)),
      FProgress(new QProgressBar(this)), FEdtIp(new QLineEdit(this)), FBtnAdd(new QPushButton(tr("添加设备(&A)"), this)),
      FLblMessage(new QLabel(this)), FBtnClose(new QPushButton(tr("关闭(&C)"), this))
{
    setObjectName(QStringLiteral("RangeSearchDlg"));
    setWindowTitle(tr("范围搜索"));
    setAccessibleName(tr("范围搜索"));

    FEdtRanges->setObjectName(QStringLiteral("RangeRanges"));
    FEdtRanges->setAccessibleName(tr("地址范围"));
    FEdtRanges->setPlaceholderText(tr("如 192.168.16.0/20, 10.1.1.1-10.1.1.200"));
    FEdtRanges->setToolTip(tr("CIDR、起始IP-结束IP 或单个IP, 用逗号或空格分开; 一次最多 65536 个地址(/16)"));
    FEdtBroadcasts->setObjectName(QStringLiteral("RangeBroadcasts"));
    FEdtBroadcasts->setAccessibleName(tr("定向广播地址"));
    FEdtBroadcasts->setPlaceholderText(tr("如 192.168.3.255 (可不填)"));
    FSpnRate->setObjectName(QStringLiteral("RangeRate"));
    FSpnRate->setAccessibleName(tr("发送速率"));
    FSpnRate->setRange(TRangeSearch::ciMinRate, TRangeSearch::ciMaxRate);
    FSpnRate->setValue(TRangeSearch::ciDefRate);
    FSpnRate->setSuffix(tr(" 包/秒"));
    FProgress->setObjectName(QStringLiteral("RangeProgress"));
    FProgress->setAccessibleName(tr("搜索进度"));
    FProgress->setRange(0, 1000);
    FProgress->setValue(0);
    FEdtIp->setObjectName(QStringLiteral("RangeOneIp"));
    FEdtIp->setAccessibleName(tr("设备IP"));
    FLblMessage->setObjectName(QStringLiteral("RangeMessage"));
    FLblMessage->setTextFormat(Qt::PlainText);   // it quotes what was typed
    FLblMessage->setWordWrap(true);
    FBtnStart->setObjectName(QStringLiteral("RangeStart"));
    FBtnStart->setAccessibleName(tr("开始搜索"));
    FBtnCancel->setObjectName(QStringLiteral("RangeCancel"));
    FBtnCancel->setAccessibleName(tr("取消搜索"));
    FBtnAdd->setObjectName(QStringLiteral("RangeAdd"));
    FBtnAdd->setAccessibleName(tr("添加设备"));
    FBtnClose->setObjectName(QStringLiteral("RangeClose"));
    FBtnClose->setAccessibleName(tr("关闭"));
    for (QPushButton *b : {FBtnStart, FBtnCancel, FBtnAdd, FBtnClose})
        b->setAutoDefault(false);

    auto *rangeBox = new QGroupBox(tr("按地址范围搜索"), this);
    auto *form = new QFormLayout(rangeBox);
    auto *rangesLabel = new QLabel(tr("地址范围(&R):"), rangeBox);
    rangesLabel->setBuddy(FEdtRanges);
    auto *bcLabel = new QLabel(tr("定向广播(&D):"), rangeBox);
    bcLabel->setBuddy(FEdtBroadcasts);
    auto *rateLabel = new QLabel(tr("速率(&P):"), rangeBox);
    rateLabel->setBuddy(FSpnRate);
    form->addRow(rangesLabel, FEdtRanges);
    form->addRow(bcLabel, FEdtBroadcasts);
    form->addRow(rateLabel, FSpnRate);
    auto *runRow = new QHBoxLayout;
    runRow->addWidget(FProgress, 1);
    runRow->addWidget(FBtnStart);
    runRow->addWidget(FBtnCancel);
    form->addRow(runRow);

    auto *addBox = new QGroupBox(tr("按IP添加设备"), this);
    auto *addRow = new QHBoxLayout(addBox);
    auto *ipLabel = new QLabel(tr("设备IP(&I):"), addBox);
    ipLabel->setBuddy(FEdtIp);
    addRow->addWidget(ipLabel);
    addRow->addWidget(FEdtIp, 1);
    addRow->addWidget(FBtnAdd);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(FLblMessage, 1);
    bottom->addWidget(FBtnClose);
    auto *box = new QVBoxLayout(this);
    box->addWidget(rangeBox);
    box->addWidget(addBox);
    box->addLayout(bottom);
    setTabOrder(FEdtRanges, FEdtBroadcasts);
    setTabOrder(FEdtBroadcasts, FSpnRate);
    setTabOrder(FSpnRate, FBtnStart);
    setTabOrder(FBtnStart, FBtnCancel);
    setTabOrder(FBtnCancel, FEdtIp);
    setTabOrder(FEdtIp, FBtnAdd);
    setTabOrder(FBtnAdd, FBtnClose);
    resize(560, sizeHint().height());

    connect(FBtnStart, &QPushButton::clicked, this, &TRangeSearchDlg::StartSearch);
    connect(FBtnCancel, &QPushButton::clicked, this, &TRangeSearchDlg::CancelSearch);
    connect(FBtnAdd, &QPushButton::clicked, this, &TRangeSearchDlg::AddDevice);
    connect(FEdtIp, &QLineEdit::returnPressed, this, &TRangeSearchDlg::AddDevice);
    connect(FBtnClose, &QPushButton::clicked, this, &TRangeSearchDlg::close);
    connect(FSearch.get(), &TRangeSearch::progress, this, &TRangeSearchDlg::ShowProgress);
    connect(FSearch.get(), &TRangeSearch::finished, this, &TRangeSearchDlg::Finished);
    UpdateButtons();
}

TRangeSearchDlg::~TRangeSearchDlg()
{
    FSearch->disconnect(this);
    FSearch->Cancel();
}

void TRangeSearchDlg::SetRangesText(const QString &AsText) { FEdtRanges->setText(AsText); }
QString TRangeSearchDlg::RangesText() const { return FEdtRanges->text().trimmed(); }
void TRangeSearchDlg::SetBroadcastsText(const QString &AsText) { FEdtBroadcasts->setText(AsText); }
QString TRangeSearchDlg::BroadcastsText() const { return FEdtBroadcasts->text(); }
void TRangeSearchDlg::SetRate(int AiPerSecond) { FSpnRate->setValue(AiPerSecond); }
int TRangeSearchDlg::Rate() const { return FSpnRate->value(); }
void TRangeSearchDlg::SetAnswerWaitMs(int AiMs) { FSearch->SetAnswerWaitMs(AiMs); }

int TRangeSearchDlg::FoundSinceStart() const { return qMax(0, FTrx->GetDevices()->Count() - FiCountAtStart); }

bool TRangeSearchDlg::Begin(const QStringList &ARanges, const QStringList &ABroadcasts, const QString &AsOneIp)
{
    if (FSearch->IsRunning())
        return false;
    std::vector<TrIpRange> ranges;
    if (!ARanges.isEmpty()) {
        int bad = -1;
        const TeIpRangeError error = ParseIpRanges(ARanges, ranges, &bad);
        if (error != reNone) {
            ShowMessage(IpRangeErrorText(error, bad >= 0 ? ARanges.at(bad) : ARanges.join(QStringLiteral(", "))), true);
            return false;
        }
    }
    for (const QString &b : ABroadcasts)
        if (!IsIp(b)) {
            ShowMessage(tr("定向广播地址 \"%1\" 无效").arg(b), true);
            return false;
        }
    if (ranges.empty() && ABroadcasts.isEmpty()) {
        ShowMessage(IpRangeErrorText(reEmpty, QString()), true);
        return false;
    }
    FSearch->SetRate(FSpnRate->value());
    FiCountAtStart = FTrx->GetDevices()->Count();
    FsOneIp = AsOneIp;
    if (!FSearch->Start(ranges, ABroadcasts, FTrx->sSearchWord(), FTrx->iSearchPort())) {
        ShowMessage(tr("无法开始搜索: %1").arg(FSearch->LastError()), true);
        return false;
    }
    FProgress->setValue(0);
    ShowMessage(AsOneIp.isEmpty() ? tr("正在搜索 %1 个地址...").arg(FSearch->Total()) : tr("正在询问 %1...").arg(AsOneIp),
                false);
    UpdateButtons();
    return true;
}

void TRangeSearchDlg::StartSearch()
{
    if (Begin(Split(FEdtRanges->text()), Split(FEdtBroadcasts->text()), QString()))
        Q_EMIT rangesUsed(RangesText(), FSpnRate->value());
}

void TRangeSearchDlg::AddDevice()
{
    const QString ip = FEdtIp->text().trimmed();
    if (!IsIp(ip)) {
        ShowMessage(tr("\"%1\" 不是有效的IP地址").arg(ip), true);
        return;
    }
    Begin({ip}, {}, ip);
}

void TRangeSearchDlg::CancelSearch() { FSearch->Cancel(); }

void TRangeSearchDlg::ShowProgress(quint64 AiDone, quint64 AiTotal)
{
    FProgress->setValue(AiTotal ? int(AiDone * 1000 / AiTotal) : 0);
    if (FsOneIp.isEmpty())
        ShowMessage(tr("已发送 %1 / %2, 找到 %3 台设备").arg(AiDone).arg(AiTotal).arg(FoundSinceStart()), false);
}

void TRangeSearchDlg::Finished(bool AbCancelled)
{
    FProgress->setValue(AbCancelled ? FProgress->value() : FProgress->maximum());
    const int found = FoundSinceStart();
    if (!FsOneIp.isEmpty()) {
        bool listed = false;
        for (int i = 0; i < FTrx->GetDevices()->Count(); ++i)
            listed = listed || FTrx->GetDevices()->GetItem(i)->BindPeerIP() == FsOneIp;
        ShowMessage(found > 0  ? tr("%1 已添加到设备列表").arg(FsOneIp)
                    : listed ? tr("%1 已在设备列表中").arg(FsOneIp)
                             : tr("%1 没有应答").arg(FsOneIp),
                    !listed);
    } else if (AbCancelled) {
        ShowMessage(tr("搜索已取消: 已发送 %1 / %2, 找到 %3 台设备").arg(FSearch->Done()).arg(FSearch->Total()).arg(found),
                    false);
    } else {
        ShowMessage(tr("搜索结束: 找到 %1 台设备").arg(found), false);
    }
    FsOneIp.clear();
    UpdateButtons();
}

void TRangeSearchDlg::ShowMessage(const QString &AsText, bool AbError)
{
    QPalette pal = palette();
    if (AbError)
        pal.setColor(QPalette::WindowText, Qt::red);
    FLblMessage->setPalette(pal);
    FLblMessage->setText(AsText);
}

void TRangeSearchDlg::UpdateButtons()
{
    const bool running = FSearch->IsRunning();
    FBtnStart->setEnabled(!running);
    FBtnAdd->setEnabled(!running);
    FBtnCancel->setEnabled(running);
}

void TRangeSearchDlg::closeEvent(QCloseEvent *AEvent)
{
    FSearch->Cancel();   // a search is cheap to repeat: no question
    QDialog::closeEvent(AEvent);
}
