// vireo-cli upgrade: firmware upgrade of one module, as the upgrade window does it:
// upgrade-mode packet, BOOTP answer, TFTP transfer of the file from byte 4 on.
// The three steps and their countdowns are printed as they change.
#include "cli_command.h"
#include "cli_session.h"

#include "fwup/uFwUpRun.h"
#include "fwup/uFwUpSvr.h"
#include "model/uDevice.h"
#include "support/uIniFwUp.h"
#include "support/uLogPane.h"
#include "support/uPublic.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QFileInfo>
#include <QHostAddress>
#include <QUdpSocket>

namespace {

void AddOptions(QCommandLineParser &AParser)
{
    AddSearchOptions(AParser);
    AParser.addOptions({
        {"file", "Firmware file; its first 4 bytes are the identifier the module must report.", "FILE"},
        {"local-ip", "Local address the module fetches the firmware from "
                     "(default: the one the module was found on, or the route's source).", "IP"},
        {"no-check-mac", "Do not compare the MAC of the module's boot request."},
        {"mac", "Module MAC, 12 hex digits, when no search is wanted (with --ip).", "MAC"},
        {"ip", "Module IP address, when no search is wanted (with --mac).", "IP"},
        {"limit", "Seconds to wait for each of the module's requests (default 30).", "S", "30"},
    });
}

// The local address the system would send to AsIp from (no datagram is sent).
QString SourceAddressFor(const QString &AsIp)
{
    QUdpSocket s;
    s.connectToHost(QHostAddress(AsIp), 9);
    if (!s.waitForConnected(1000))
        return QString();
    return s.localAddress().toString();
}

int Run(CliContext &ACtx)
{
    QCommandLineParser &p = ACtx.parser;
    const QString file = p.value("file");
    if (file.isEmpty())
        return cliFail(ceUsage, QStringLiteral("upgrade needs --file"));
    const QFileInfo fi(file);
    if (!fi.isFile())
        return cliFail(ceUsage, QStringLiteral("%1 is no file").arg(file));
    if (fi.size() < 4)
        return cliFail(ceUsage, QStringLiteral("%1 holds less than the 4-byte identifier").arg(file));
    bool ok = false;
    const int limit = p.value("limit").toInt(&ok);
    if (!ok || limit < 1)
        return cliFail(ceUsage, QStringLiteral("--limit needs a number of seconds"));

    QString mac, devIp, localIp = p.value("local-ip");
    int bindingIndex = -1;
    std::unique_ptr<TCliSession> session;
    if (p.isSet("mac") || p.isSet("ip")) {
        if (!ACtx.args.isEmpty() || !p.isSet("mac") || !p.isSet("ip"))
            return cliFail(ceUsage, QStringLiteral("give either TARGET or both --mac and --ip"));
        mac = StrRemove(p.value("mac"), QStringLiteral(" ")).toUpper();
        devIp = p.value("ip");
    } else {
        if (ACtx.args.size() != 1)
            return cliFail(ceUsage, QStringLiteral("upgrade needs one TARGET (MAC or IP) or --mac and --ip"));
        session = std::make_unique<TCliSession>(ACtx);
        QString error;
        if (!session->Prepare(&error))
            return cliFail(ceUsage, error);
        if (!session->SearchAndWait(&error))
            return cliFail(ceFailed, error);
        const TDevice *d = session->FindTarget(ACtx.args.first());
        if (!d)
            return cliFail(ceFailed, QStringLiteral("no module %1 answered the search").arg(ACtx.args.first()));
        const TrUpgradeTarget target = TSession::UpgradeTarget(d);
        mac = target.sMac;
        devIp = target.sDevIp;
        if (localIp.isEmpty()) {
            localIp = target.sLocalIp;
            bindingIndex = target.iBindingIndex;
        }
    }
    if (!IsMac(mac, QString()))
        return cliFail(ceUsage, QStringLiteral("%1 is no MAC of 12 hexadecimal digits").arg(mac));
    if (!IsIp(devIp))
        return cliFail(ceUsage, QStringLiteral("%1 is no IPv4 address").arg(devIp));
    if (localIp.isEmpty())
        localIp = SourceAddressFor(devIp);
    if (!IsIp(localIp))
        return cliFail(ceUsage, QStringLiteral("no local address for %1; give --local-ip").arg(devIp));

    std::unique_ptr<TLogPane> pane = MakeCliLogPane(ACtx.log);
    if (!IniFwUp) {
        // FwUp/TftpTimeoutMs: the operator's fixed TFTP timer, taken by the server.
        IniFwUp = std::make_unique<TIniFwUp>();
        IniFwUp->LoadFromFile(GetCfgFileName());
    }
    auto svr = std::make_shared<TFwUpSvr>();
    svr->CreatLogCtrl(pane.get());
    auto run = TFwUpRun::Make(svr, limit);
    QEventLoop loop;
    bool success = false;
    QString failure;
    run->OnStepInfo = [](int, const QString &AsCaption, bool) { cliOut(AsCaption); };
    run->OnRunEnded = [&](bool AbSuccess, int, const QString &AsCaption) {
        success = AbSuccess;
        failure = AsCaption;
        loop.quit();
    };
    run->ParamInit(fi.absoluteFilePath(), mac, devIp, localIp, bindingIndex);
    run->SetNoChkMac(p.isSet("no-check-mac"));
    cliOut(QStringLiteral("upgrading %1 (%2) from %3 with %4").arg(mac, devIp, localIp, fi.fileName()));
    if (!run->Start()) {
        const TeFwUpStartFail why = run->StartFail();
        run->Close();
        QString text = QStringLiteral("the upgrade could not start: %1").arg(TFwUpRun::StartFailText(why));
        if (why == sfServerNotStarted)
            text += QStringLiteral(" (ports 9, 67 and 69 on every local address need root or "
                                   "CAP_NET_BIND_SERVICE and must be free)");
        return cliFail(ceFailed, text);
    }
    loop.exec();
    run->Close();
    pane->Flush();
    return success ? int(ceOk) : cliFail(ceFailed, failure);
}

const CliCommandRegistrar reg({QStringLiteral("upgrade"),
                               QStringLiteral("upgrade TARGET|--mac M --ip IP --file F [--local-ip IP] "
                                              "[--no-check-mac] [--limit S]"),
                               QStringLiteral("Firmware upgrade of one module (upgrade mode, BOOTP, TFTP)."),
                               AddOptions, Run});

} // namespace
