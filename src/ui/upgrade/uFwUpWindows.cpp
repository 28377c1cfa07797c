#include "upgrade/uFwUpWindows.h"

#include "upgrade/uDevFwUp.h"

#include "fwup/uFwUpSvr.h"
#include "model/uDevice.h"
#include "session/uSession.h"
#include "support/uIniFwUp.h"

TFwUpWindows::TFwUpWindows(QWidget *AMainWindow, TLogPane *AMainLogPane, QObject *AParent)
    : QObject(AParent), FMainWindow(AMainWindow), FMainLogPane(AMainLogPane), FiLimitSec(TFwUpRun::cDefLimitSec)
{}

TFwUpWindows::~TFwUpWindows()
{
    // Windows still open stop observing before the server reference goes.
    for (const QPointer<TFrmDevFwUp> &w : FWindows)
        delete w.data();
    FWindows.clear();
    FISubject_FwUp.reset();
}

std::shared_ptr<ISubject_FwUp> TFwUpWindows::GetFwUpSvr()
{
    if (!FISubject_FwUp) {
        FISubject_FwUp = FFactory ? FFactory() : std::make_shared<TFwUpSvr>();
        if (FMainLogPane)
            FISubject_FwUp->CreatLogCtrl(FMainLogPane);
    }
    return FISubject_FwUp;
}

TFrmDevFwUp *TFwUpWindows::ActionFwUpExecute()
{
    if (!IniFwUp)
        return Open(QString(), QString(), QString(), QString(), -1);
    return Open(IniFwUp->FwUpPath(), IniFwUp->FwUpDevMac(), IniFwUp->FwUpDevIp(), IniFwUp->FwUpLoIp(), -1);
}

TFrmDevFwUp *TFwUpWindows::OpenForDevice(const TDevice *ADev)
{
    if (!ADev)
        return nullptr;
    return OpenForTarget(TSession::UpgradeTarget(ADev));
}

TFrmDevFwUp *TFwUpWindows::OpenForTarget(const TrUpgradeTarget &ATarget)
{
    return Open(IniFwUp ? IniFwUp->FwUpPath() : QString(), ATarget.sMac, ATarget.sDevIp, ATarget.sLocalIp,
                ATarget.iBindingIndex);
}

TFrmDevFwUp *TFwUpWindows::Open(const QString &AsFile, const QString &AsMac, const QString &AsDevIp,
                                const QString &AsLoIp, int AiBindingIndex)
{
    auto *w = new TFrmDevFwUp(FMainWindow, GetFwUpSvr(), FiLimitSec, FiTickMs);
    w->ParamInit(AsFile, AsMac, AsDevIp, AsLoIp, AiBindingIndex);
    FWindows.removeAll(nullptr);
    FWindows.append(w);
    return w;
}

QList<TFrmDevFwUp *> TFwUpWindows::Windows() const
{
    QList<TFrmDevFwUp *> list;
    for (const QPointer<TFrmDevFwUp> &w : FWindows)
        if (w && w->isVisible())
            list.append(w.data());
    return list;
}
