#include "cli_fleet.h"
#include "cli_session.h"

#include "catalogue/uDmSql.h"
#include "model/uDevice.h"
#include "session/uBackupName.h"
#include "support/uAppFiles.h"
#include "support/uIniOpt.h"
#include "support/uPublic.h"
#include "trx/uUdpTrx.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#define VIREO_ISATTY(f) _isatty(_fileno(f))
#else
#include <unistd.h>
#define VIREO_ISATTY(f) isatty(fileno(f))
#endif

namespace {
bool gbProgressShown = false;
}

void AddFleetCatalogueOption(QCommandLineParser &AParser)
{
    AParser.addOption({"catalogue", "Parameter catalogue (default Cmdbase.db in the working folder, "
                                    "else beside the program, else in the shared data folder).", "FILE"});
}

bool OpenFleetCatalogue(const QCommandLineParser &AParser, TDataModuleSql *ADm, QString *AsError)
{
    const QString path = AParser.isSet("catalogue") ? AParser.value("catalogue")
                                                    : FindCatalogueFile(TDataModuleSql::csDefDbFile);
    QString why;
    if (!ADm->SetDatabase(path, &why)) {
        *AsError = QStringLiteral("catalogue: %1").arg(why);
        return false;
    }
    return true;
}

TrModuleJobOptions FleetJobOptions(const CliContext &ACtx)
{
    if (!IniOpt) {
        IniOpt = std::make_unique<TIniOpt>();
        IniOpt->LoadFromFile(GetCfgFileName());
    }
    TrModuleJobOptions o;
    o.iMaxSendCount = qBound(0, IniOpt->ATMaxSendOrdersCount(), 65535);
    o.iMaxSendBufLen = IniOpt->ATMaxSendBufLen();
    o.iDelayMs = qMax(0, IniOpt->ATSendOrdersDelayMs());
    o.iWaitMs = ACtx.timeoutMs;
    return o;
}

bool FleetParallel(const QCommandLineParser &AParser, int *AiParallel, QString *AsError)
{
    bool ok = false;
    const int n = AParser.value("parallel").toInt(&ok);
    if (!ok || n < 1 || n > 256) {
        *AsError = QStringLiteral("--parallel needs a number of modules from 1 to 256");
        return false;
    }
    *AiParallel = n;
    return true;
}

void FleetProgress(const QString &AsText)
{
    if (!VIREO_ISATTY(stderr))
        return;
    std::fprintf(stderr, "\r\033[K%s", AsText.toUtf8().constData());
    std::fflush(stderr);
    gbProgressShown = true;
}

void FleetProgressEnd()
{
    if (!gbProgressShown)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    gbProgressShown = false;
}

bool LooksLikeTarget(const QString &AsText)
{
    if (!TBackupName::NormalMac(AsText).isEmpty())
        return true;
    QHostAddress a;
    return a.setAddress(AsText) && a.protocol() == QAbstractSocket::IPv4Protocol;
}

QList<TDevice *> FleetFindTargets(TCliSession &ASession, const QStringList &ATargets, bool AbAll,
                                  QStringList *ANotFound)
{
    QList<TDevice *> devs;
    TDevices *all = ASession.Trx().GetDevices();
    if (AbAll) {
        for (int i = 0; i < all->Count(); ++i)
            devs << all->GetItem(i);
        return devs;
    }
    for (const QString &t : ATargets) {
        const QString mac = TBackupName::NormalMac(t);
        TDevice *found = nullptr;
        for (int i = 0; i < all->Count() && !found; ++i) {
            TDevice *d = all->GetItem(i);
            if (d->DsIp() == t || (!mac.isEmpty() && TBackupName::NormalMac(d->DsMac()) == mac))
                found = d;
        }
        if (found)
            devs << found;
        else
            *ANotFound << t;
    }
    return devs;
}

void FleetWait(const std::function<bool()> &ADone)
{
    while (!ADone())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}
