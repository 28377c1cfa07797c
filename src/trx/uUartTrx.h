#pragma once
// TUartTrx: the transceiver for one module wired to a serial port. Every text of the send
// operations goes out through the port, each followed by a 200 ms wait in which replies are
// handled; every received chunk goes to the reply matching of the single device. There is no
// search: the registry holds exactly one device, which stands for whatever module is on the port.
#include "trx/uCommCtrl.h"
#include "trx/uTRX.h"

#include <QPointer>
#include <QTimer>

class TUartTrx : public TTrx
{
public:
    // The wait after each serial send, in milliseconds.
    static constexpr int SendWaitMs = 200;
    // A received line that stops without CR or LF waits this long for its rest before it is
    // handed to the reply matching as it is.
    static constexpr int LineRestWaitMs = 500;
    // Most of an unfinished line kept while its end is awaited; a device that sends no line end
    // has the bytes beyond dropped, with one warning per line.
    static constexpr int MaxLineRest = 64 * 1024;

    explicit TUartTrx(QObject *AOwner = nullptr);
    ~TUartTrx() override;

    TCommCtrl *Comm() const { return FComm.data(); }
    // The unfinished line waiting for its end (tests).
    qsizetype LineRestSize() const { return FsLineRest.size(); }

    TDevice *GetCurrentDev() override;
    void SetCurrentDev(TDevice *ADev) override;
    TDevices *GetDevices() override;
    QString GetDevsRowCaption() override;
    // ApParam: a TrOpenCom; anything else (or an empty value) changes nothing.
    void SetTrxParam(const std::any &ApParam) override;
    bool GetIsActive() override;
    bool SetIsActive(bool AbActive) override;
    bool Search() override;
    TRichEditCtrl *CreatLogCtrl(TLogPane *ARichEdit) override;
    // ADev is not looked at: every text goes to the port (the window sends "+++" with none).
    bool SendStrToDev(TDevice *ADev, const QString &AsStr) override;
    void RegisterOnNewDev(TNewDevEvent ANewDev) override;
    void RegisterOnCanStatus(TRcvCanStatusEvent ARcvCanStatus) override;

protected:
    bool DoSendStrToDev(TDevice *ADev, const QString &AsStr) override;
    void DoLogWarn(const QString &AsMsg) override;

private:
    void DoMyRcvData(QObject *Sender, const char *Buffer, quint16 BufferLength);
    void ParseText(const QString &AsText);
    void FlushLineRest();
    void KeepLineRest(const QString &AsPart);

    QPointer<TCommCtrl> FComm;
    QString FsLineRest; // received text after the last line end, at most MaxLineRest
    bool FbRestCut = false; // bytes of the unfinished line were dropped (and the warning logged)
    QTimer FLineRestTimer;
};
