#include "uUartTrx.h"

#include <QCoreApplication>

#include "support/uHostUtils.h"
#include "support/uPublic.h"

TUartTrx::TUartTrx(QObject *AOwner) : TTrx(AOwner)
{
    // The controller lives and dies with its transceiver, so the port is closed and the
    // receive handler gone when the transceiver is freed.
    FComm = new TCommCtrl(this);
    FComm->SetOnMyRcvData([this](QObject *Sender, const char *Buffer, quint16 BufferLength) {
        DoMyRcvData(Sender, Buffer, BufferLength);
    });
    GetCurrentDev();
    FLineRestTimer.setSingleShot(true);
    QObject::connect(&FLineRestTimer, &QTimer::timeout, this, [this] { FlushLineRest(); });
}

TUartTrx::~TUartTrx()
{
    if (FComm) {
        FComm->SetOnMyRcvData(nullptr);
        FComm->StopComm();
    }
}

TDevice *TUartTrx::GetCurrentDev()
{
    if (FDevices.Count() == 0)
        FDevices.Add()->SetDbChecked(true);
    return FDevices.GetItem(0);
}

void TUartTrx::SetCurrentDev(TDevice *) {}

TDevices *TUartTrx::GetDevices()
{
    return &FDevices;
}

QString TUartTrx::GetDevsRowCaption()
{
    return QCoreApplication::translate("uUartTrx", "下列参数修改后,需重启才能生效。");
}

void TUartTrx::SetTrxParam(const std::any &ApParam)
{
    const TrOpenCom *param = std::any_cast<TrOpenCom>(&ApParam);
    if (!param || !FComm)
        return;
    FComm->SetCommName(QString::fromLocal8Bit(param->sComName));
    FComm->SetBaudRate(param->BaudRate);
    FComm->SetParity(param->Parity);
    FComm->SetByteSize(param->ByteSize);
    FComm->SetStopBits(param->StopBits);
    switch (param->FcType) {
    case ftRtcCts:
        FComm->SetOutx_CtsFlow(true);
        FComm->SetRtsControl(TRtsControl::RtsEnable);
        break;
    case ftNone:
    case ftXonXoff: // no software flow control is switched on for XON/XOFF either
        FComm->SetOutx_CtsFlow(false);
        FComm->SetRtsControl(TRtsControl::RtsDisable);
        break;
    default:
        break;
    }
    FComm->SetReadIntervalTimeout(param->iReadIntervalTimeout);
}

bool TUartTrx::GetIsActive()
{
    return FComm && FComm->OpenStatus();
}

bool TUartTrx::SetIsActive(bool AbActive)
{
    if (!FComm)
        return !AbActive;
    if (AbActive)
        FComm->Open();
    else
        FComm->Close();
    return FComm->OpenStatus() == AbActive;
}

bool TUartTrx::Search()
{
    return true; // nothing to look for: the module on the port is the device
}

TRichEditCtrl *TUartTrx::CreatLogCtrl(TLogPane *ARichEdit)
{
    if (!FComm)
        return nullptr;
    TRichEditCtrl *log = FComm->CreatLogCtrl(ARichEdit);
    if (log && gbDebug)
        log->SetDataHexAscType(haUnknow);
    return log;
}

bool TUartTrx::SendStrToDev(TDevice *ADev, const QString &AsStr)
{
    return TTrx::SendStrToDev(ADev ? ADev : GetCurrentDev(), AsStr);
}

void TUartTrx::RegisterOnNewDev(TNewDevEvent) {}

void TUartTrx::RegisterOnCanStatus(TRcvCanStatusEvent) {}

bool TUartTrx::DoSendStrToDev(TDevice *, const QString &AsStr)
{
    if (!FComm || !FComm->SendStr(StrToBytes(AsStr)))
        return false;
    // Replies are handled while we wait; the owner may even free us meanwhile.
    TBusyGuard busy(this);
    DelayPumping(SendWaitMs);
    return true;
}

void TUartTrx::DoLogWarn(const QString &AsMsg)
{
    if (FComm && FComm->LogCtrl())
        FComm->LogCtrl()->AddWarn(AsMsg);
}

void TUartTrx::DoMyRcvData(QObject *, const char *Buffer, quint16 BufferLength)
{
    // A module that pauses in the middle of a line (longer than the read interval) would
    // otherwise have the first part of the line judged as the whole reply ("+OK=96" for
    // "+OK=9600"): the unfinished last line waits for its rest.
    const QString chunk = BufToStr(Buffer, BufferLength);
    FLineRestTimer.stop();
    const qsizetype lastEnd = qMax(chunk.lastIndexOf(QLatin1Char('\r')), chunk.lastIndexOf(QLatin1Char('\n')));
    QString text;
    if (lastEnd >= 0) {
        text.swap(FsLineRest);
        text += QStringView(chunk).left(lastEnd + 1);
        FbRestCut = false;
    }
    if (lastEnd + 1 < chunk.size()) {
        KeepLineRest(chunk.mid(lastEnd + 1));
        FLineRestTimer.start(LineRestWaitMs);
    }
    if (!text.isEmpty())
        ParseText(text);
}

void TUartTrx::KeepLineRest(const QString &AsPart)
{
    const qsizetype room = MaxLineRest - FsLineRest.size();
    if (AsPart.size() <= room) {
        FsLineRest += AsPart;
        return;
    }
    FsLineRest += QStringView(AsPart).left(room);
    if (FbRestCut)
        return;
    FbRestCut = true;
    DoLogWarn(QCoreApplication::translate("uUartTrx", "串口收到的一行超过 %1 字节仍没有行尾, 多出的部分已丢弃")
                      .arg(MaxLineRest));
}

void TUartTrx::FlushLineRest()
{
    QString rest;
    rest.swap(FsLineRest);
    FbRestCut = false;
    if (!rest.isEmpty())
        ParseText(rest);
}

void TUartTrx::ParseText(const QString &AsText)
{
    TDevice *dev = GetCurrentDev();
    QPointer<TTrx> self(this);
    RaiseRcvText(dev, AsText);
    if (self)
        PerformParseOrder(dev, AsText);
}
