#include "uComm.h"
#include "support/uCoreText.h"

#include "uReadChunker.h"

#include <QPointer>

namespace {

QSerialPort::Parity ToQtParity(TParity AValue)
{
    switch (AValue) {
    case TParity::Odd: return QSerialPort::OddParity;
    case TParity::Even: return QSerialPort::EvenParity;
    case TParity::Mark: return QSerialPort::MarkParity;
    case TParity::Space: return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

QSerialPort::DataBits ToQtDataBits(TByteSize AValue)
{
    switch (AValue) {
    case TByteSize::_5: return QSerialPort::Data5;
    case TByteSize::_6: return QSerialPort::Data6;
    case TByteSize::_7: return QSerialPort::Data7;
    default: return QSerialPort::Data8;
    }
}

QSerialPort::StopBits ToQtStopBits(TStopBits AValue)
{
    switch (AValue) {
    case TStopBits::_1_5: return QSerialPort::OneAndHalfStop;
    case TStopBits::_2: return QSerialPort::TwoStop;
    default: return QSerialPort::OneStop;
    }
}

bool IsPortLost(QSerialPort::SerialPortError AError)
{
    return AError == QSerialPort::ReadError || AError == QSerialPort::ResourceError;
}

} // namespace

TComm::TComm(QObject *AOwner)
    : QObject(AOwner), FPort(new QSerialPort(this)), FChunker(new TReadChunker(this, ReadChunkSize))
{
    FChunker->SetInterval(20);
    FChunker->SetOnChunk([this](const QByteArray &AChunk) { DeliverChunk(AChunk); });
    FChunker->SetOnPoll([this] {
        // Fetch bytes the event loop has not read yet; they belong to the current chunk.
        if (FPort->isOpen() && !FPort->waitForReadyRead(0) && FPort->error() == QSerialPort::TimeoutError)
            FPort->clearError(); // nothing waiting is no error
    });
    QObject::connect(FPort, &QSerialPort::readyRead, this, [this] { ReadAvailable(); });
    // Errors are handled from the event loop, never inside the port's own read handler, so
    // that closing the port there is safe.
    QObject::connect(FPort, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError AError) {
        if (!IsPortLost(AError))
            return;
        const quint64 generation = FiGeneration;
        const QString reason = FPort->errorString();
        QMetaObject::invokeMethod(
            this, [this, reason, generation] { PortLost(reason, generation); }, Qt::QueuedConnection);
    });
}

TComm::~TComm()
{
    FOnReceiveData = nullptr;
    FOnPortLost = nullptr;
    FChunker->Clear();
    if (FPort->isOpen())
        FPort->close();
}

void TComm::SetParity(TParity AValue)
{
    // Stored only: parity takes effect at the next open.
    FParity = (int(AValue) >= int(TParity::None) && int(AValue) <= int(TParity::Space)) ? AValue : TParity::None;
}

void TComm::SetBaudRate(quint32 AValue)
{
    FBaudRate = AValue;
    if (IsOpen())
        FPort->setBaudRate(qint32(FBaudRate));
    FPort->clearError();
}

void TComm::SetByteSize(TByteSize AValue)
{
    FByteSize = (int(AValue) >= int(TByteSize::_5) && int(AValue) <= int(TByteSize::_8)) ? AValue : TByteSize::_8;
    if (IsOpen())
        FPort->setDataBits(ToQtDataBits(FByteSize)); // pseudo-terminals refuse all but 8
    FPort->clearError();
}

void TComm::SetStopBits(TStopBits AValue)
{
    FStopBits = (int(AValue) >= int(TStopBits::_1) && int(AValue) <= int(TStopBits::_2)) ? AValue : TStopBits::_1;
    if (IsOpen())
        FPort->setStopBits(ToQtStopBits(FStopBits));
    FPort->clearError();
}

void TComm::SetOutx_CtsFlow(bool AValue)
{
    FbOutxCtsFlow = AValue;
    ApplyFlow();
}

void TComm::SetOutx_XonXoffFlow(bool AValue)
{
    FbOutxXonXoffFlow = AValue;
    ApplyFlow();
}

void TComm::SetInx_XonXoffFlow(bool AValue)
{
    FbInxXonXoffFlow = AValue;
    ApplyFlow();
}

void TComm::SetDtrControl(TDtrControl AValue)
{
    FDtrControl = AValue;
    ApplyModemLines();
}

void TComm::SetRtsControl(TRtsControl AValue)
{
    FRtsControl = AValue;
    ApplyFlow();
}

int TComm::ReadIntervalTimeout() const
{
    return FChunker->iInterval();
}

void TComm::SetReadIntervalTimeout(int AiMs)
{
    FChunker->SetInterval(AiMs);
}

bool TComm::IsOpen() const
{
    return FPort->isOpen();
}

void TComm::ApplyLine()
{
    FPort->setBaudRate(qint32(FBaudRate));
    FPort->setParity(ToQtParity(FParity));
    FPort->setDataBits(ToQtDataBits(FByteSize));
    FPort->setStopBits(ToQtStopBits(FStopBits));
}

void TComm::ApplyFlow()
{
    // Hardware handshake covers both CTS and RTS (termios CRTSCTS); software flow is XON/XOFF.
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (FbOutxCtsFlow || FRtsControl == TRtsControl::RtsHandshake)
        flow = QSerialPort::HardwareControl;
    else if (FbOutxXonXoffFlow || FbInxXonXoffFlow)
        flow = QSerialPort::SoftwareControl;
    FPort->setFlowControl(flow);
    ApplyModemLines();
}

void TComm::ApplyModemLines()
{
    if (!IsOpen())
        return;
    // Pseudo-terminals and some adapters have no modem lines: such a refusal is harmless.
    FPort->setDataTerminalReady(FDtrControl == TDtrControl::DtrEnable);
    if (FPort->flowControl() != QSerialPort::HardwareControl)
        FPort->setRequestToSend(FRtsControl == TRtsControl::RtsEnable
                                || FRtsControl == TRtsControl::RtsTransmissionAvailable);
    FPort->clearError();
}

bool TComm::StartComm()
{
    FsLastError.clear();
    if (IsOpen()) {
        FsLastError = CoreTr("uComm", "port already open");
        return false;
    }
#if !defined(Q_OS_WIN)
    // termios has no 1.5 stop bits: opening anyway would run the line with other settings.
    if (FStopBits == TStopBits::_1_5) {
        FsLastError = QStringLiteral("1.5 stop bits are not supported on this system");
        return false;
    }
#endif
    FPort->setPortName(FsCommName);
    ApplyLine();
    ApplyFlow();
    ++FiGeneration;
    if (!FPort->open(QIODevice::ReadWrite)) {
        FsLastError = FPort->errorString();
        FPort->clearError();
        return false;
    }
    FPort->clear(QSerialPort::AllDirections);
    FChunker->Clear();
    ApplyModemLines();
    return true;
}

void TComm::StopComm()
{
    if (!IsOpen())
        return;
    ++FiGeneration;
    FChunker->Clear();
    FPort->clear(QSerialPort::AllDirections);
    FPort->close();
    FPort->clearError();
}

bool TComm::WriteCommData(const char *pDataToWrite, quint16 dwSizeofDataToWrite)
{
    if (!IsOpen() || dwSizeofDataToWrite == 0 || pDataToWrite == nullptr)
        return false;
    return FPort->write(pDataToWrite, dwSizeofDataToWrite) == qint64(dwSizeofDataToWrite);
}

void TComm::ReadAvailable()
{
    const QByteArray bytes = FPort->readAll();
    FChunker->Feed(bytes);
}

void TComm::PortLost(const QString &AsReason, quint64 AiGeneration)
{
    if (AiGeneration != FiGeneration || !IsOpen())
        return;
    // What arrived before the failure still goes out.
    QPointer<TComm> alive(this);
    FChunker->Flush();
    if (!alive || AiGeneration != FiGeneration || !IsOpen())
        return;
    ++FiGeneration;
    FChunker->Clear();
    FPort->close();
    FPort->clearError();
    if (FOnPortLost)
        FOnPortLost(AsReason);
}

void TComm::DeliverChunk(const QByteArray &AChunk)
{
    if (AChunk.isEmpty() || !FOnReceiveData)
        return;
    FOnReceiveData(this, AChunk.constData(), quint16(AChunk.size()));
}
