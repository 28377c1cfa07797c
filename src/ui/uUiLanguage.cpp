#include "uUiLanguage.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>

namespace {

std::unique_ptr<QTranslator> gTranslator;

} // namespace

bool ParseLanguage(const QString &AsText, QString &AsLang)
{
    const QString t = AsText.trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("zh") || t == QLatin1String("zh_cn"))
        AsLang = QStringLiteral("zh");
    else if (t == QLatin1String("en"))
        AsLang = QStringLiteral("en");
    else
        return false;
    return true;
}

bool InstallLanguage(const QString &AsLang, QString *AsError)
{
    if (gTranslator) {
        QCoreApplication::removeTranslator(gTranslator.get());
        gTranslator.reset();
    }
    if (AsLang == QLatin1String("zh"))
        return true;
    auto translator = std::make_unique<QTranslator>();
    const QString file = QStringLiteral(":/i18n/vireo_%1.qm").arg(AsLang);
    if (!translator->load(file)) {
        if (AsError)
            *AsError = QStringLiteral("No translation for language \"%1\" (%2)").arg(AsLang, file);
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    gTranslator = std::move(translator);
    return true;
}
