#include "ui/app/uUserSettings.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QTimer>

namespace TUserSettings {

QSettings &Store()
{
    static QSettings *store = new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("Vireo"), QStringLiteral("vireo-workbench"));
    return *store;
}

QVariant Value(const QString &AsKey, const QVariant &ADefault)
{
    return Store().value(AsKey, ADefault);
}

void SetValue(const QString &AsKey, const QVariant &AValue)
{
    if (Store().value(AsKey) != AValue)
        Store().setValue(AsKey, AValue);
}

void Debounced(QObject *AOwner, const QString &AsKey, std::function<void()> AFunc, int AiMs)
{
    const QString name = QStringLiteral("vireo-debounce:") + AsKey;
    auto *timer = AOwner->findChild<QTimer *>(name, Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(AOwner);
        timer->setObjectName(name);
        timer->setSingleShot(true);
    }
    timer->disconnect();
    QObject::connect(timer, &QTimer::timeout, AOwner, [AFunc = std::move(AFunc)] { AFunc(); });
    timer->start(AiMs);
}

void Sync()
{
    Store().sync();
}

} // namespace TUserSettings
