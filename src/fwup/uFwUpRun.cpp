#include "uFwUpRun.h"

#include <QCoreApplication>

#include "support/uIniFwUp.h"
#include "support/uPublic.h"
#include "uFwFile.h"
#include "uUdpSock.h"

#include <QFileInfo>
#include <QPointer>

std::shared_ptr<TFwUpRun> TFwUpRun::Make(std::shared_ptr<ISubject_FwUp> APIFwUpSvr, int AiLimitSec, int AiTickMs)
{
    // The last reference may go on a server thread: the object is then freed
    // on its own thread, where its timer and queued display changes live.
    return std::shared_ptr<TFwUpRun>(new TFwUpRun(std::move(APIFwUpSvr), AiLimitSec, AiTickMs),
                                     [](TFwUpRun *p) { p->deleteLater(); });
}

TFwUpRun::TFwUpRun(std::shared_ptr<ISubject_FwUp> APIFwUpSvr, int AiLimitSec, int AiTickMs)
    : FFwUpSvr(std::move(APIFwUpSvr)), FiLimitSec(AiLimitSec)
{
    for (int i = 0; i < cStepCount; ++i)
        FCaptions[i] = StepFormat(i).arg(QString());
    TimerGlb.setInterval(AiTickMs);
    connect(&TimerGlb, &QTimer::timeout, this, [this] { Tick(); });
    TimerGlb.start();
}

TFwUpRun::~TFwUpRun() = default;

QString TFwUpRun::StepFormat(int AiIndex)
{
    switch (AiIndex) {
    case 0: return QCoreApplication::translate("uFwUpRun", "1. 进入升级状态%1");
    case 1: return QCoreApplication::translate("uFwUpRun", "2. 验证升级信息%1");
    case 2: return QCoreApplication::translate("uFwUpRun", "3. 传输固件%1");
    default: return QString();
    }
}

// Display changes go through this object's event queue, so they run on its
// thread and keep the order in which the handlers made them.
void TFwUpRun::Post(std::function<void()> AFn)
{
    QPointer<TFwUpRun> self(this);
    QMetaObject::invokeMethod(this, [self, fn = std::move(AFn)] {
        if (self)
            fn();
    }, Qt::QueuedConnection);
}

void TFwUpRun::ParamInit(const QString &AsFileName, const QString &AsMac, const QString &AsDevIp,
                         const QString &AsSvrIp, int AiBindingIndex)
{
    std::lock_guard<std::recursive_mutex> g(FMx);
    FsInFile = AsFileName;
    FsInMac = AsMac.toUpper();   // the MAC edit converts to upper case
    FsInDevIp = AsDevIp;
    FsInSvrIp = AsSvrIp;
    FiBindingIndex = AiBindingIndex;
}

void TFwUpRun::SetNoChkMac(bool AbNoChkMac)
{
    std::lock_guard<std::recursive_mutex> g(FMx);
    FbNoChkMac = AbNoChkMac;
}

bool TFwUpRun::NoChkMac() const
{
    std::lock_guard<std::recursive_mutex> g(FMx);
    return FbNoChkMac;
}

QString TFwUpRun::StartFailText(TeFwUpStartFail AReason)
{
    switch (AReason) {
    case sfNone: return QString();
    case sfServerNotStarted:
        return QCoreApplication::translate("uFwUpRun", "升级服务无法启动(端口9、67、69被占用或无权限)");
    case sfBadMac: return QCoreApplication::translate("uFwUpRun", "设备MAC无效(应为12位十六进制数)");
    case sfBadDevIp: return QCoreApplication::translate("uFwUpRun", "设备IP无效");
    case sfBadSvrIp: return QCoreApplication::translate("uFwUpRun", "本机IP无效");
    case sfNoFile: return QCoreApplication::translate("uFwUpRun", "固件文件不存在");
    case sfDevIpInUse: return QCoreApplication::translate("uFwUpRun", "该设备IP已在另一个升级窗口中");
    case sfFileUnreadable: return QCoreApplication::translate("uFwUpRun", "固件文件无法读取");
    case sfFileTooShort: return QCoreApplication::translate("uFwUpRun", "固件文件不足4字节");
    }
    return QString();
}

TeFwUpStartFail TFwUpRun::StartFail() const
{
    std::lock_guard<std::recursive_mutex> g(FMx);
    return FStartFail;
}

bool TFwUpRun::Refuse(TeFwUpStartFail AReason)
{
    std::lock_guard<std::recursive_mutex> g(FMx);
    FStartFail = AReason;
    return false;
}

void TFwUpRun::SetClock(TStopwatch::TClock AClock)
{
    std::lock_guard<std::recursive_mutex> g(FMx);
    SwWaitBootp.SetClock(AClock);
    SwWaitTftp.SetClock(std::move(AClock));
}

bool TFwUpRun::Start()
{
    for (int i = 0; i < cStepCount; ++i)
        ShowStepInfo(i, QString(), false);
    FFwUpSvr->UnregisterObserver(this);
    if (!FFwUpSvr->GetbServerActive() && !FFwUpSvr->StartServer())
        return Refuse(sfServerNotStarted);
    QString file, mac, devIp, svrIp;
    int index;
    {
        std::lock_guard<std::recursive_mutex> g(FMx);
        file = FsInFile;
        mac = StrRemove(FsInMac, QStringLiteral(" "));
        devIp = FsInDevIp;
        svrIp = FsInSvrIp;
        index = FiBindingIndex;
    }
    // A module may answer the upgrade-mode packet before StartUp returns: the server's threads
    // ask GetbEnable, which waits for this lock, so the run is enabled and its wait started
    // before the module's boot request is looked at (otherwise it is dropped and the module
    // has to ask again).
    std::lock_guard<std::recursive_mutex> g(FMx);
    if (StartUp(file, mac, devIp, svrIp, index)) {
        SetbEnable(true);
        SwWaitBootp.Reset();
        SwWaitBootp.Start();
        return true;
    }
    SetbEnable(false);
    return false;
}

bool TFwUpRun::StartUp(const QString &AsFileName, const QString &AsMac, const QString &AsDevIp,
                       const QString &AsSvrIp, int AiBindingIndex)
{
    if (!IsMac(AsMac, QString()))
        return Refuse(sfBadMac);
    if (!IsIp(AsDevIp))
        return Refuse(sfBadDevIp);
    if (!IsIp(AsSvrIp))
        return Refuse(sfBadSvrIp);
    if (!QFileInfo(AsFileName).isFile())
        return Refuse(sfNoFile);
    if (FFwUpSvr->ObserverDevIpExists(AsDevIp))
        return Refuse(sfDevIpInUse);
    // Opened once: the module reads the very file that was checked here, even when the name
    // is given to another file or removed during the run.
    std::shared_ptr<TFwFile> file = TFwFile::Open(AsFileName);
    if (!file)
        return Refuse(sfFileUnreadable);
    const QByteArray flag = file->Head(4);
    if (flag.size() < 4)
        return Refuse(sfFileTooShort);
    {
        std::lock_guard<std::recursive_mutex> g(FMx);
        FStartFail = sfNone;
        FFile = std::move(file);
        FsFileFlag = flag;
        FsFileName = AsFileName;
        FsDevMac = AsMac;
        FsDevIp = AsDevIp;
        FsSvrIp = AsSvrIp;
        FiBindingIndex = AiBindingIndex;
    }
    FFwUpSvr->RegisterObserver(shared_from_this());
    FFwUpSvr->TurnToUpMode(AsMac, AsDevIp, AiBindingIndex);
    if (IniFwUp) {
        IniFwUp->SetFwUpDevMac(AsMac);
        IniFwUp->SetFwUpDevIp(AsDevIp);
        IniFwUp->SetFwUpLoIp(AsSvrIp);
        IniFwUp->SetFwUpPath(AsFileName);
        IniFwUp->SetFwUpNoChkMac(NoChkMac());
    }
    return true;
}

void TFwUpRun::Close()
{
    FFwUpSvr->UnregisterObserver(this);
}

QString TFwUpRun::GetDevIp()
{
    std::lock_guard<std::recursive_mutex> g(FMx);
    return FsDevIp;
}

bool TFwUpRun::GetbEnable()
{
    std::lock_guard<std::recursive_mutex> g(FMx);
    return FbEnable;
}

void TFwUpRun::SetbEnable(bool Value)
{
    std::lock_guard<std::recursive_mutex> g(FMx);
    FbEnable = Value;
    if (!Value) {
        SwWaitBootp.Stop();
        SwWaitTftp.Stop();
        FFile.reset(); // a transfer under way keeps its own reader
    }
    Post([this, Value] {
        Q_EMIT enableChanged(Value);
        if (OnEnableChanged)
            OnEnableChanged(Value);
    });
}

void TFwUpRun::ShowStepInfo(int Index, const QString &Text, bool Failed)
{
    if (Index < 0 || Index >= cStepCount)
        return;
    std::lock_guard<std::recursive_mutex> g(FMx);
    const QString caption = StepFormat(Index).arg(Text.isEmpty() ? QString() : QStringLiteral("(%1)").arg(Text));
    FCaptions[Index] = caption;
    FFailed[Index] = Failed;
    Post([this, Index, caption, Failed] {
        Q_EMIT stepInfo(Index, caption, Failed);
        if (OnStepInfo)
            OnStepInfo(Index, caption, Failed);
    });
    if (Failed) {
        SetbEnable(false);
        Post([this, Index, caption] {
            Q_EMIT runEnded(false, Index, caption);
            if (OnRunEnded)
                OnRunEnded(false, Index, caption);
        });
    }
}

QString TFwUpRun::StepCaption(int AiIndex) const
{
    std::lock_guard<std::recursive_mutex> g(FMx);
    return AiIndex >= 0 && AiIndex < cStepCount ? FCaptions[AiIndex] : QString();
}

bool TFwUpRun::StepFailed(int AiIndex) const
{
    std::lock_guard<std::recursive_mutex> g(FMx);
    return AiIndex >= 0 && AiIndex < cStepCount && FFailed[AiIndex];
}

QString TFwUpRun::sFileName() const { std::lock_guard<std::recursive_mutex> g(FMx); return FsFileName; }
QString TFwUpRun::sDevMac() const { std::lock_guard<std::recursive_mutex> g(FMx); return FsDevMac; }
QString TFwUpRun::sSvrIp() const { std::lock_guard<std::recursive_mutex> g(FMx); return FsSvrIp; }
int TFwUpRun::iBindingIndex() const { std::lock_guard<std::recursive_mutex> g(FMx); return FiBindingIndex; }

void TFwUpRun::HandleBootpPkt(const TBootpPacket &ABootpPkt, const TrSocketBinding &ABinding)
{
    std::lock_guard<std::recursive_mutex> g(FMx);
    if (!FbEnable)
        return;   // the run ended while the request was on its way
    if (ABinding.sPeerIP != QLatin1String("0.0.0.0") || ABinding.iPeerPort != 68)
        return;
    if (!FbNoChkMac && BufToHexStr(ABootpPkt.pucCHAddr, 6, QString()) != FsDevMac) {
        ShowStepInfo(1, QCoreApplication::translate("uFwUpRun", "MAC不匹配"), false);
        return;
    }
    if (QByteArray(ABootpPkt.pcSName, 4) != FsFileFlag) {
        ShowStepInfo(1, QCoreApplication::translate("uFwUpRun", "标识不匹配"), true);
        return;
    }
    SwWaitBootp.Stop();
    ShowStepInfo(0, QCoreApplication::translate("uFwUpRun", "成功"), false);
    TBootpPacket answer = ABootpPkt;
    answer.ucOp = 2;
    quint32 dev = 0, svr = 0;
    TrUdpAddr::FromIpText(FsDevIp, dev);
    TrUdpAddr::FromIpText(FsSvrIp, svr);
    for (int i = 0; i < 4; ++i) {
        const int shift = 24 - 8 * i;
        answer.ulCIAddr[i] = static_cast<quint8>(dev >> shift);
        answer.ulYIAddr[i] = static_cast<quint8>(dev >> shift);
        answer.ulSIAddr[i] = static_cast<quint8>(svr >> shift);
    }
    FFwUpSvr->RespondBootp(answer.ArrByte(), TBootpPacket::cSize, ABinding.iIndex);
    SwWaitTftp.Reset();
    SwWaitTftp.Start();
}

void TFwUpRun::HandleReadFile(const TPeerInfo &PeerInfo, bool &GrantAccess, std::unique_ptr<QIODevice> &AStream)
{
    std::lock_guard<std::recursive_mutex> g(FMx);
    if (!FbEnable || PeerInfo.PeerIP != FsDevIp || !FFile)
        return;
    // The image is the file from byte 4 on, as it was when the run started.
    AStream = FFile->Reader(4);
    if (FFile->Size() <= 4)
        return;
    SwWaitBootp.Stop();
    SwWaitTftp.Stop();
    ShowStepInfo(1, QCoreApplication::translate("uFwUpRun", "成功"), false);
    ShowStepInfo(2, QCoreApplication::translate("uFwUpRun", "请耐心等待..."), false);
    GrantAccess = true;
}

void TFwUpRun::HandleTftpTransferComplete(bool Success, const TPeerInfo &PeerInfo)
{
    std::lock_guard<std::recursive_mutex> g(FMx);
    if (!FbEnable || PeerInfo.PeerIP != FsDevIp)
        return;
    SetbEnable(false);
    if (Success) {
        ShowStepInfo(2, QCoreApplication::translate("uFwUpRun", "成功"), false);
        const QString caption = FCaptions[2];
        Post([this, caption] {
            Q_EMIT runEnded(true, 2, caption);
            if (OnRunEnded)
                OnRunEnded(true, 2, caption);
        });
    } else {
        ShowStepInfo(2, QCoreApplication::translate("uFwUpRun", "失败"), true);
    }
}

void TFwUpRun::CheckWait(TStopwatch &ASw, int AiIndex)
{
    if (!ASw.IsRunning())
        return;
    const qint64 r = FiLimitSec - ASw.ElapsedSeconds();
    if (r < 0) {
        ASw.Stop();
        ShowStepInfo(AiIndex, QCoreApplication::translate("uFwUpRun", "超过%1s,失败").arg(FiLimitSec), true);
    } else {
        ShowStepInfo(AiIndex, QCoreApplication::translate("uFwUpRun", "%1s,请稍等").arg(r), false);
    }
}

void TFwUpRun::Tick()
{
    std::lock_guard<std::recursive_mutex> g(FMx);
    CheckWait(SwWaitBootp, 0);
    CheckWait(SwWaitTftp, 1);
}
