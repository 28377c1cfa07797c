// The session: what the window and the companion both do with modules, without any widget.
// It owns the transport in use (the network's UDP transceiver or the serial one) and switches
// it, keeps the settings the operations run with (catalogue, batching, search and serial
// settings), and runs the operations: search, read a device (echo first, the commands asked for
// in batches, more of them later), save a command's values to a set of devices, send free
// text, import a parameter file, export read values, and hand a device to an upgrade.
//
// Results and progress are told through signals, to any number of listeners; each long
// operation is a job object of its own (TReadJob, TSaveJob, TImportJob), owned by whoever asked
// for it, with its own end, so that several may run at once. Texts the operator should see come
// as logLine (the window writes them to its log; the companion prints its own lines).
//
// The busy rule: while the transceiver is busy (a batch, the wait after a serial send, an
// import, the handlers of a reply), nothing may empty its registry, rebuild the orders in use or
// replace the transceiver: such requests are refused with a warning in the traffic log.
#pragma once

#include "session/uImportJob.h"
#include "session/uJobList.h"
#include "session/uReadJob.h"
#include "session/uSaveJob.h"
#include "trx/uCommChoices.h"
#include "trx/uTRX.h"
#include "trx/uUdpTrx.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TDataModuleSql;
class TIniOpt;
class TLogPane;
class TRichEditCtrl;

enum TeTransport { tpNone, tpNetwork, tpSerial };
// The kinds of the session's log lines (as the log writers' AddHint, AddOk, AddWarn).
enum TeSessionLog { slHint, slOk, slWarn };

// What an upgrade of a found module starts from: its MAC, the address and local address it
// answered on, and the binding (-1: any).
struct TrUpgradeTarget
{
    QString sMac;
    QString sDevIp;
    QString sLocalIp;
    int iBindingIndex = -1;
};

class TSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int ciDefSaveReplyWaitMs = 3000;
    static constexpr int ciEnterConfigPauseMs = 300;

    explicit TSession(QObject *AParent = nullptr);
    ~TSession() override;

    // --- Settings
    // The catalogue the reads build a device's orders from (none: a read is refused).
    void SetCatalogue(TDataModuleSql *ADm);
    TDataModuleSql *Catalogue() const { return FDm; }
    // Batching settings (null: the application's IniOpt, else the defaults).
    void SetIniOpt(const TIniOpt *AOpt) { FOpt = AOpt; }
    int MaxSendOrdersCount() const;
    int SendOrdersDelayMs() const;
    int MaxSendBufLen() const;
    // The pane of the transceivers' traffic log (each transport switch makes its writer there).
    void SetTrafficPane(TLogPane *APane) { FTrafficPane = APane; }
    // Search settings of the network transport, applied now and to every later one.
    void SetUdpParams(const TrUdpTrxParam &AParam);
    // Line settings of the serial transport, applied now and to every later one.
    void SetSerialParams(const TrOpenCom &AParam);
    std::optional<TrOpenCom> SerialParams() const { return FSerialParams; }
    // How long a save waits for its answer before it counts as failed.
    void SetSaveReplyWaitMs(int AiMs) { FiSaveReplyWaitMs = AiMs; }
    int SaveReplyWaitMs() const { return FiSaveReplyWaitMs; }

    // --- Transport
    // Replaces the transceiver by a new one of ATransport (tpNone: none). Refused, with the
    // warning logged, while the transceiver is busy; false then.
    bool SwitchTransport(TeTransport ATransport);
    // Works through a transceiver made elsewhere (tests, other transports); not owned. Null
    // detaches.
    void UseTrx(TTrx *ATrx);
    TTrx *Trx() const { return FTrx.data(); }
    TeTransport Transport() const { return FTransport; }
    TUdpTrx *UdpTrx() const;
    bool IsBusy() const;
    // The busy rule: true, with a warning naming AsWhat logged, when AsWhat must wait.
    bool RefusedWhileBusy(const QString &AsWhat);
    // Opens or closes the transport (the serial port; the network's sockets open on a search).
    bool SetOpen(bool AbOpen);
    bool IsOpen() const;
    // Why the transport could not send or open, as the transport says it.
    QString LastError() const;
    // The writer of the current transceiver's traffic log (null without a pane).
    TRichEditCtrl *TrafficLog() const { return FTrafficLog.data(); }

    // --- Registry
    TDevices *Devices() const;
    TDevice *CurrentDev() const;
    // The ticked devices, in registry order.
    QList<TDevice *> SelectedDevices() const;
    // The device with that MAC (any case) or IP address; null when none answered.
    TDevice *FindDevice(const QString &AsMacOrIp) const;
    // True while ADev is in the registry and AOrder (when given) among its orders.
    bool IsAlive(const TDevice *ADev, const TOrder *AOrder = nullptr) const;

    // --- Operations
    // Empties the registry and searches; then handles events for AiWaitMs. False when refused
    // or the search could not be sent.
    bool Search(int AiWaitMs = 0);
    // Reads a device: its orders rebuilt from the catalogue (ordersRebuilding first), APlan
    // (when given) marks the query orders to read now (SetExpand) and may stop the read with a
    // reason; then the device becomes the current one, echo is switched on and the marked
    // orders go in batches; their answers are awaited for AiWaitMs (0: until they come). Null,
    // with the reason logged (and in AsError), when refused or failed.
    using TReadPlan = std::function<bool(TDevice *ADev, QString *AsError)>;
    std::unique_ptr<TReadJob> ReadDevice(TDevice *ADev, const TReadPlan &APlan = {}, int AiWaitMs = 0,
                                         QString *AsError = nullptr);
    // More commands of the device being read (a category opened): each alone, in order.
    // Returns how many went.
    int ReadCommands(TDevice *ADev, const QStringList &AWords);
    // "AT+E=ON" to a device.
    bool SendEchoOn(TDevice *ADev);
    // One save order of the values to each device; null when there is no transceiver.
    std::unique_ptr<TSaveJob> Save(const QString &AsCmd, const QString &AsValues, const QList<TDevice *> &ADevs);
    // Saves awaiting their answers.
    int PendingSaveCount() const;
    // A text to each device as it is (every one tried); false when any send failed.
    bool SendText(const QList<TDevice *> &ADevs, const QString &AsText);
    bool SendTextToSelected(const QString &AsText) { return SendText(SelectedDevices(), AsText); }
    // Serial transport: "+++", a pause with events handled, "a" (the module's configuration
    // state); "AT+ENTM" (back to transparent mode).
    bool EnterConfig();
    bool LeaveConfig();
    // The lines to each device in packets; null when there is no transceiver.
    std::unique_ptr<TImportJob> Import(const QStringList &ALines, const QList<TDevice *> &ADevs,
                                       const TrImportOptions &AOptions = {});
    // The export text of (command word, values) pairs: one save command each, ended by CR.
    static QString ExportText(const QList<QPair<QString, QString>> &ACmds);
    // Where an upgrade of ADev starts from.
    static TrUpgradeTarget UpgradeTarget(const TDevice *ADev);
    // Asks for an upgrade of ADev (upgradeRequested); false for no device.
    bool RequestUpgrade(const TDevice *ADev);

Q_SIGNALS:
    // Before the transceiver in use is let go (and freed, when the session made it): whoever
    // holds it or its devices lets go now.
    void transceiverAboutToChange(TTrx *AOld);
    // After every change of the transceiver (null: none).
    void transceiverChanged(TTrx *ATrx);
    // The transceiver's events, passed on (see TTrx).
    void newDevice(TDevice *ADev);
    void deviceUpdated(TDevice *ADev);
    void devicesAboutToReset();
    void devicesReset();
    void queryJudged(TDevice *ADev, TQueryOrder *AOrder);
    void saveJudged(TDevice *ADev, TSaveOrder *AOrder);
    void canStatus(TDevice *ADev, quint8 ACanCmd, quint32 ACanValue);
    void textReceived(TDevice *ADev, const QString &AsText);
    // A read is about to rebuild ADev's orders: whatever refers to them lets go.
    void ordersRebuilding(TDevice *ADev);
    // A save ended without a good answer (no answer, not sent, lost); the device may be gone.
    void saveFailed(const QString &AsMac, const QString &AsCmd, const QString &AsWhy);
    void logLine(int AKind, const QString &AsText);
    void upgradeRequested(const TrUpgradeTarget &ATarget);

private:
    void Log(TeSessionLog AKind, const QString &AsText);
    void Attach(TTrx *ATrx, bool AbOwned);
    void Detach();
    // Every job that follows orders ends what it awaits (of ADev only, when given).
    void EndWaits(const QString &AsWhy, const TDevice *ADev = nullptr);
    void OnQueryJudged(TDevice *ADev, TQueryOrder *AOrder);
    void OnSaveJudged(TDevice *ADev, TSaveOrder *AOrder);
    void OnDevicesAboutToReset();

    QPointer<TTrx> FTrx;
    bool FbOwned = false;
    TeTransport FTransport = tpNone;
    QPointer<TRichEditCtrl> FTrafficLog;
    TLogPane *FTrafficPane = nullptr;
    TDataModuleSql *FDm = nullptr;
    const TIniOpt *FOpt = nullptr;
    std::optional<TrUdpTrxParam> FUdpParams;
    std::optional<TrOpenCom> FSerialParams;
    int FiSaveReplyWaitMs = ciDefSaveReplyWaitMs;
    bool FbInEnterConfig = false;
    QList<QMetaObject::Connection> FTrxConns;
    TJobList FJobs;
};
