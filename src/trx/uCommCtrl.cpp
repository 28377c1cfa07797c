#include "uCommCtrl.h"

#include "support/uPublic.h"

TCommCtrl::TCommCtrl(QObject *AOwner) : TComm(AOwner)
{
    SetOutx_CtsFlow(false);
    SetOutx_XonXoffFlow(false);
    SetInx_XonXoffFlow(false);
    SetDtrControl(TDtrControl::DtrDisable);
    SetRtsControl(TRtsControl::RtsDisable);
    SetReadIntervalTimeout(20);
    SetOnReceiveData([this](QObject *Sender, const char *Buffer, quint16 BufferLength) {
        DoRcvData(Sender, Buffer, BufferLength);
    });
    SetOnPortLost([this](const QString &AsReason) { PortLost(AsReason); });
}

TCommCtrl::~TCommCtrl()
{
    // The writer's owner is its pane; the component closes the port.
    SetOnReceiveData(nullptr);
    SetOnPortLost(nullptr);
}

TRichEditCtrl *TCommCtrl::CreatLogCtrl(TLogPane *ARichEdit)
{
    delete FLogCtrl.data();
    FLogCtrl = nullptr;
    if (!ARichEdit)
        return nullptr;
    auto *log = new TRichEditCtrl(ARichEdit, QString());
    log->SetHeadFilter(TsetHeadType {htLineType, htWhois, htTime});
    log->SetMsgFontSize(12);
    log->SetDataHexAscType(haAsc);
    FLogCtrl = log;
    return log;
}

bool TCommCtrl::Open()
{
    StopComm();
    SetReadIntervalTimeout(CalcReadIntervalTimeout(BaudRate()));
    FOpenStatus = StartComm();
    if (FLogCtrl) {
        if (FOpenStatus) {
            FLogCtrl->SetWhois(CommName());
            FLogCtrl->AddOk(QStringLiteral("%1 (%2,%3,%4,%5,%6) Opend ")
                                .arg(CommName())
                                .arg(BaudRate())
                                .arg(ParityToStr(Parity()), ByteSizeToStr(ByteSize()), StopBitsToStr(StopBits()))
                                .arg(ReadIntervalTimeout()));
        } else {
            FLogCtrl->SetWhois(QString());
            FLogCtrl->AddWarn(CommName() + QStringLiteral(" Open Failure "));
            // The system's reason helps the operator (permissions, a port in use, a bad setting).
            if (!LastError().isEmpty())
                FLogCtrl->AddHint(LastError());
        }
    }
    return FOpenStatus;
}

bool TCommCtrl::Close()
{
    StopComm();
    FOpenStatus = false;
    if (FLogCtrl) {
        FLogCtrl->AddOk(QStringLiteral("Serial port ") + CommName() + QStringLiteral(" closed"));
        FLogCtrl->SetWhois(QString());
    }
    return true;
}

bool TCommCtrl::SendPbuf(const char *pDataToWrite, quint16 dwSizeofDataToWrite)
{
    const bool sent = WriteCommData(pDataToWrite, dwSizeofDataToWrite);
    if (!FLogCtrl)
        return sent;
    if (!sent) {
        FLogCtrl->AddWarn(QStringLiteral("Send failure !"));
        return false;
    }
    LogData(ltTx, pDataToWrite, dwSizeofDataToWrite);
    return true;
}

bool TCommCtrl::SendStr(const QByteArray &psSendStr)
{
    if (psSendStr.size() <= 0xFFFF)
        return SendPbuf(psSendStr.constData(), quint16(psSendStr.size()));
    for (qsizetype done = 0; done < psSendStr.size(); done += 0xFFFF) {
        const qsizetype part = qMin<qsizetype>(0xFFFF, psSendStr.size() - done);
        if (!SendPbuf(psSendStr.constData() + done, quint16(part)))
            return false;
    }
    return true;
}

void TCommCtrl::DoRcvData(QObject *Sender, const char *Buffer, quint16 BufferLength)
{
    if (BufferLength == 0)
        return;
    if (FLogCtrl)
        LogData(ltRxOk, Buffer, BufferLength);
    if (FOnMyRcvData)
        FOnMyRcvData(Sender, Buffer, BufferLength);
}

void TCommCtrl::LogData(TeLineType ALineType, const char *ABuffer, quint16 ALength)
{
    const THexAscType form = FLogCtrl->DataHexAscType();
    auto add = [&](const QString &AsText, THexAscType AHat) {
        if (ALineType == ltTx)
            FLogCtrl->AddTx(AsText, AHat);
        else
            FLogCtrl->AddRxOk(AsText, AHat);
    };
    if (form == haHex || form == haUnknow)
        add(BufToHexStr(ABuffer, ALength, QStringLiteral(" ")), haHex);
    if (form == haAsc || form == haUnknow)
        add(BufToStr(ABuffer, ALength), haAsc);
}

void TCommCtrl::PortLost(const QString &AsReason)
{
    FOpenStatus = false;
    if (FLogCtrl) {
        FLogCtrl->AddWarn(QStringLiteral("Serial port %1 lost (%2), closed").arg(CommName(), AsReason));
        FLogCtrl->SetWhois(QString());
    }
}
