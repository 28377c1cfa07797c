#pragma once
// TComm: the serial port component. It opens one port by name with line settings and flow
// switches, writes asynchronously, and hands received bytes to OnReceiveData on the event loop
// in read chunks (at most 1,024 bytes; a chunk also ends after a pause longer than
// ReadIntervalTimeout). A port that fails while open (hang-up, device gone) is closed and
// reported through OnPortLost.
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <functional>

class TReadChunker;

// Line setting choices; the texts are in uCommChoices.h.
enum class TParity : int { None, Odd, Even, Mark, Space };
enum class TByteSize : int { _5, _6, _7, _8 };
enum class TStopBits : int { _1, _1_5, _2 };
enum class TDtrControl : int { DtrEnable, DtrDisable, DtrHandshake };
enum class TRtsControl : int { RtsEnable, RtsDisable, RtsHandshake, RtsTransmissionAvailable };

// Sender: the object that received; Buffer is valid only during the call.
using TReceiveDataEvent = std::function<void(QObject *Sender, const char *Buffer, quint16 BufferLength)>;
using TPortLostEvent = std::function<void(const QString &AsReason)>;

class TComm : public QObject
{
public:
    static constexpr int ReadChunkSize = 1024;

    explicit TComm(QObject *AOwner = nullptr);
    ~TComm() override;

    // Port and line. CommName and Parity take effect at the next open; the others apply to an
    // open port at once. A value that names no choice counts as None, _8 or _1.
    QString CommName() const { return FsCommName; }
    void SetCommName(const QString &AsName) { FsCommName = AsName; }
    quint32 BaudRate() const { return FBaudRate; }
    void SetBaudRate(quint32 AValue);
    TParity Parity() const { return FParity; }
    void SetParity(TParity AValue);
    TByteSize ByteSize() const { return FByteSize; }
    void SetByteSize(TByteSize AValue);
    TStopBits StopBits() const { return FStopBits; }
    void SetStopBits(TStopBits AValue);

    // Flow switches.
    bool Outx_CtsFlow() const { return FbOutxCtsFlow; }
    void SetOutx_CtsFlow(bool AValue);
    bool Outx_XonXoffFlow() const { return FbOutxXonXoffFlow; }
    void SetOutx_XonXoffFlow(bool AValue);
    bool Inx_XonXoffFlow() const { return FbInxXonXoffFlow; }
    void SetInx_XonXoffFlow(bool AValue);
    TDtrControl DtrControl() const { return FDtrControl; }
    void SetDtrControl(TDtrControl AValue);
    TRtsControl RtsControl() const { return FRtsControl; }
    void SetRtsControl(TRtsControl AValue);

    // Longest pause between two bytes of one read chunk, in milliseconds.
    int ReadIntervalTimeout() const;
    void SetReadIntervalTimeout(int AiMs);

    void SetOnReceiveData(TReceiveDataEvent AEvent) { FOnReceiveData = std::move(AEvent); }
    void SetOnPortLost(TPortLostEvent AEvent) { FOnPortLost = std::move(AEvent); }

    bool IsOpen() const;
    // Opens the port for exclusive use, discards whatever is pending and applies the settings.
    // False (with LastError) when it is already open or cannot be opened with these settings.
    bool StartComm();
    // Discards unread input and unsent output and closes the port; nothing when it is closed.
    void StopComm();
    // Queues the bytes for writing. False when the port is closed, the count is 0 or the bytes
    // cannot be queued; true means queued, not yet written.
    bool WriteCommData(const char *pDataToWrite, quint16 dwSizeofDataToWrite);
    QString LastError() const { return FsLastError; }

    // The underlying port, for tests that look at what was applied.
    const QSerialPort &Port() const { return *FPort; }

private:
    void ApplyLine();
    void ApplyFlow();
    void ApplyModemLines();
    void ReadAvailable();
    void PortLost(const QString &AsReason, quint64 AiGeneration);
    void DeliverChunk(const QByteArray &AChunk);

    QSerialPort *FPort;
    TReadChunker *FChunker;
    QString FsCommName = QStringLiteral("COM1");
    quint32 FBaudRate = 9600;
    TParity FParity = TParity::None;
    TByteSize FByteSize = TByteSize::_8;
    TStopBits FStopBits = TStopBits::_1;
    bool FbOutxCtsFlow = false;
    bool FbOutxXonXoffFlow = false;
    bool FbInxXonXoffFlow = false;
    TDtrControl FDtrControl = TDtrControl::DtrDisable;
    TRtsControl FRtsControl = TRtsControl::RtsDisable;
    TReceiveDataEvent FOnReceiveData;
    TPortLostEvent FOnPortLost;
    QString FsLastError;
    quint64 FiGeneration = 0; // counts opens, so a late error of an earlier open is ignored
};
