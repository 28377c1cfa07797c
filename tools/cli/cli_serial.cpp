#include "cli_serial.h"

#include "cli_command.h"
#include "cli_session.h"
#include "support/uPublic.h"
#include "trx/uUartTrx.h"

#include <QCommandLineParser>

void cliAddSerialOptions(QCommandLineParser &p)
{
    p.addOptions({
        {"serial", "Talk to the one module on serial port PORT (a name such as ttyUSB0, or a path) "
                   "instead of a TARGET address.", "PORT"},
        {"baud", "Baud rate (default 115200).", "N", "115200"},
        {"parity", "Parity: None, Odd, Even, Mark or Space (default None).", "P", "None"},
        {"data-bits", "Data bits: 5, 6, 7 or 8 (default 8).", "D", "8"},
        {"stop-bits", "Stop bits: 1, 1.5 or 2 (default 1).", "S", "1"},
        {"flow", "Flow control: NFC (none) or FC (RTS/CTS) (default NFC).", "NFC|FC", "NFC"},
    });
}

bool cliSerialRequested(const QCommandLineParser &p)
{
    return p.isSet("serial");
}

namespace {

// Accepts the window's choice texts ("_8", "_1_5") and the plain numbers ("8", "1.5").
int choiceOf(const QString &text, int (*strTo)(const QString &))
{
    const int direct = strTo(text);
    if (direct >= 0)
        return direct;
    QString name = text;
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    return strTo(QLatin1Char('_') + name);
}

} // namespace

bool cliSerialParam(const QCommandLineParser &p, TrOpenCom *out, QString *error)
{
    const QString port = p.value("serial");
    if (port.isEmpty()) {
        *error = QStringLiteral("--serial needs a port name or path");
        return false;
    }
    out->sComName = port.toLocal8Bit();
    bool ok = false;
    out->BaudRate = p.value("baud").toUInt(&ok);
    if (!ok || out->BaudRate == 0) {
        *error = QStringLiteral("--baud needs a positive number");
        return false;
    }
    QString parity = p.value("parity").toLower();
    if (!parity.isEmpty())
        parity[0] = parity[0].toUpper();
    const int par = StrToParity(parity);
    const int bits = choiceOf(p.value("data-bits"), StrToByteSize);
    const int stop = choiceOf(p.value("stop-bits"), StrToStopBits);
    if (par < 0) {
        *error = QStringLiteral("--parity needs None, Odd, Even, Mark or Space");
        return false;
    }
    if (bits < 0) {
        *error = QStringLiteral("--data-bits needs 5, 6, 7 or 8");
        return false;
    }
    if (stop < 0) {
        *error = QStringLiteral("--stop-bits needs 1, 1.5 or 2");
        return false;
    }
    const QString flow = p.value("flow").toUpper();
    if (flow != QLatin1String("NFC") && flow != QLatin1String("FC")) {
        *error = QStringLiteral("--flow needs NFC or FC");
        return false;
    }
    out->Parity = TParity(par);
    out->ByteSize = TByteSize(bits);
    out->StopBits = TStopBits(stop);
    out->FcType = StrToFcType(flow);
    out->iReadIntervalTimeout = 20;
    return true;
}

CliSerialSession::CliSerialSession() = default;

CliSerialSession::~CliSerialSession()
{
    if (m_session)
        m_session->SetOpen(false);
    m_session.reset();
    if (m_pane)
        m_pane->Flush();
    m_pane.reset();
}

TUartTrx &CliSerialSession::trx()
{
    return *static_cast<TUartTrx *>(m_session->Trx());
}

bool CliSerialSession::open(CliContext &ctx, QString *error)
{
    TrOpenCom param;
    if (!cliSerialParam(ctx.parser, &param, error))
        return false;
    m_pane = MakeCliLogPane(ctx.log);
    m_session = std::make_unique<TSession>();
    m_session->SetTrafficPane(m_pane.get());
    m_session->SetSerialParams(param);
    m_session->SwitchTransport(tpSerial);
    // Keep the raw text too, for commands that show what the module answered.
    TCommCtrl *comm = trx().Comm();
    TReceiveDataEvent parse = comm->OnMyRcvData();
    comm->SetOnMyRcvData([this, parse](QObject *sender, const char *buf, quint16 len) {
        const QString text = BufToStr(buf, len);
        m_received += text;
        if (m_onText)
            m_onText(text);
        if (parse)
            parse(sender, buf, len);
    });
    if (!m_session->SetOpen(true)) {
        *error = QStringLiteral("cannot open serial port %1: %2")
                     .arg(QString::fromLocal8Bit(param.sComName), comm->LastError());
        return false;
    }
    return true;
}

QString CliSerialSession::lastError() const
{
    return m_session ? m_session->LastError() : QStringLiteral("no serial port");
}

QString CliSerialSession::takeReceived()
{
    QString out;
    out.swap(m_received);
    return out;
}
