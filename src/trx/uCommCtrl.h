#pragma once
// TCommCtrl: the program's serial port. Opens and closes one port with the given line
// settings, sends byte buffers, passes every received chunk on to its owner, and logs all of
// it to a log writer. The choice lists and the settings record are in uCommChoices.h.
// Everything runs on the thread the controller lives on (the window's), OnMyRcvData included.
#include "uComm.h"
#include "uCommChoices.h"

#include "support/uRichEditCtrl.h"

#include <QByteArray>
#include <QPointer>

class TCommCtrl : public TComm
{
public:
    explicit TCommCtrl(QObject *AOwner = nullptr);
    // The log writer belongs to its pane and is left to it.
    ~TCommCtrl() override;

    // The last Open succeeded and neither Close nor a failure of the port followed.
    bool OpenStatus() const { return FOpenStatus; }
    TRichEditCtrl *LogCtrl() const { return FLogCtrl.data(); }
    TReceiveDataEvent OnMyRcvData() const { return FOnMyRcvData; }
    void SetOnMyRcvData(TReceiveDataEvent AEvent) { FOnMyRcvData = std::move(AEvent); }

    // Replaces the log writer by a new one on ARichEdit (owned by the pane) and returns it.
    TRichEditCtrl *CreatLogCtrl(TLogPane *ARichEdit);

    // (Re)opens the port with the read interval of the current baud rate.
    bool Open();
    // Closes the port; always true.
    bool Close();
    // Queues the bytes for sending and logs them; false (with a warning) when they cannot
    // be queued, the count is 0 or the port is closed.
    bool SendPbuf(const char *pDataToWrite, quint16 dwSizeofDataToWrite);
    // The same for a whole byte string; one longer than 65535 bytes goes in several parts.
    bool SendStr(const QByteArray &psSendStr);

    // Handler of the port's received chunks: logs the chunk and passes it on.
    virtual void DoRcvData(QObject *Sender, const char *Buffer, quint16 BufferLength);

private:
    void LogData(TeLineType ALineType, const char *ABuffer, quint16 ALength);
    void PortLost(const QString &AsReason);

    bool FOpenStatus = false;
    QPointer<TRichEditCtrl> FLogCtrl;
    TReceiveDataEvent FOnMyRcvData;
};
