// The serial transport of vireo-cli: options that name a serial port and its line settings in
// place of a TARGET address, and a session on the serial transport that opens the port exactly
// as the window does.
#pragma once

#include "session/uSession.h"
#include "trx/uCommChoices.h"

#include <QString>
#include <functional>
#include <memory>

class QCommandLineParser;
class TLogPane;
class TUartTrx;
struct CliContext;

// --serial PORT [--baud N] [--parity P] [--data-bits D] [--stop-bits S] [--flow NFC|FC]
void cliAddSerialOptions(QCommandLineParser &p);
bool cliSerialRequested(const QCommandLineParser &p);
// Reads the options into a settings record; false with a reason for a bad value.
bool cliSerialParam(const QCommandLineParser &p, TrOpenCom *out, QString *error);

// One open serial port: a session on the serial transport. The traffic log goes to standard
// error (only warnings without --log).
class CliSerialSession
{
public:
    CliSerialSession();
    ~CliSerialSession();
    CliSerialSession(const CliSerialSession &) = delete;
    CliSerialSession &operator=(const CliSerialSession &) = delete;

    // Applies the options and opens the port; false with a reason.
    bool open(CliContext &ctx, QString *error);
    TSession &session() { return *m_session; }
    TUartTrx &trx();
    // Everything received since the last call (raw bytes as text, one character per byte).
    QString takeReceived();
    // Called with every received chunk as text.
    void setOnText(std::function<void(const QString &)> onText) { m_onText = std::move(onText); }
    // Why the port could not be opened or written.
    QString lastError() const;

private:
    std::unique_ptr<TLogPane> m_pane;
    std::function<void(const QString &)> m_onText;
    std::unique_ptr<TSession> m_session;
    QString m_received;
};
