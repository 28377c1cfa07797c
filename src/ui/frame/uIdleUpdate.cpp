#include "frame/uIdleUpdate.h"

#include <QCoreApplication>
#include <QPointer>

TIdleUpdate::TIdleUpdate(QObject *AParent) : QObject(AParent)
{
    FTimer.setInterval(ciIntervalMs);
}

TIdleUpdate *TIdleUpdate::Instance()
{
    // One for the application, going with it.
    static QPointer<TIdleUpdate> instance;
    if (!instance)
        instance = new TIdleUpdate(QCoreApplication::instance());
    return instance;
}

void TIdleUpdate::Follow(QObject *AFollower, std::function<void()> AFn)
{
    TIdleUpdate *idle = Instance();
    connect(&idle->FTimer, &QTimer::timeout, AFollower, std::move(AFn));
    if (!idle->FTimer.isActive())
        idle->FTimer.start();
}
