// One import: the lines of a parameter file sent to a set of devices in packets (whole lines,
// each with CR LF, as many as fit into MaxSendBufLen characters), with the pause between
// packets in which events are handled. Followed, echo is switched on first and every line of
// the form AT+WORD=VALUES becomes a save order of each device, so that each line gets its own
// result; otherwise every line is only sent.
#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>

class TDevice;
class TSaveOrder;
class TTrx;

enum TeImportLine {
    ilEmpty,   // an empty line: nothing to judge
    ilSent,    // sent, not followed
    ilWaiting, // followed, no answer yet
    ilOk,      // answered "+OK"
    ilFailed,  // answered with an error
    ilNoReply, // no answer within the wait, or the device's orders went
};

struct TrImportLine
{
    int iLine = 0; // from 1
    QString sText;
    TSaveOrder *Order = nullptr; // the followed save order; null when not followed
    TeImportLine Status = ilSent;
    QString sReply; // the module's answer to a failed line
};

struct TrImportOptions
{
    // Echo on first and a result for each AT+WORD=VALUES line.
    bool bFollow = false;
    // How long followed lines wait for their answers after the last packet.
    int iWaitMs = 3000;
    // The pause after each packet but the last, with its length; empty: DelayPumping (or one
    // turn of the event loop when the pause is 0).
    std::function<void(int)> Delay;
};

class TImportJob : public QObject
{
    Q_OBJECT
public:
    TImportJob(const QStringList &ALines, const TrImportOptions &AOptions, QObject *AParent = nullptr);

    // "AT+WORD=VALUES" split into word and values; false for any other line.
    static bool SplitSaveLine(const QString &AsLine, QString *AsWord, QString *AsValues);

    // Sends the packets to every device (in list order, packet by packet) through ATrx, which
    // counts as busy until the last packet is out. AiMaxSendBufLen and AiDelayMs: the packing
    // limit and the pause.
    void Run(TTrx *ATrx, const QList<TDevice *> &ADevs, int AiMaxSendBufLen, int AiDelayMs);

    int PacketsSent() const { return FiPackets; }
    // The transport took every packet (and every echo switch).
    bool AllSent() const { return FbAllSent; }
    bool IsFinished() const { return FbFinished; }
    // The devices in the order given, and the lines' results of each.
    const QList<TDevice *> &Devices() const { return FDevs; }
    QList<TrImportLine> Lines(const TDevice *ADev) const;

    // A save order was judged; true when it was one of this job's lines.
    bool Judged(TDevice *ADev, TSaveOrder *AOrder);
    // The lines still waiting (of ADev only, when given) get no answer any more.
    void Abort(const TDevice *ADev = nullptr);

Q_SIGNALS:
    void lineJudged(TDevice *ADev, const TrImportLine &ALine);
    void finished();

private:
    void FinishIfDone();

    QStringList FLines;
    TrImportOptions FOptions;
    QList<TDevice *> FDevs;
    std::map<const TDevice *, QList<TrImportLine>> FResults;
    int FiWaiting = 0;
    int FiPackets = 0;
    bool FbAllSent = true;
    bool FbRunning = false;
    bool FbFinished = false;
    QTimer FWait;
};
