#include "app/uUiLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

#include <memory>

namespace {

std::unique_ptr<QTranslator> gTranslator;
std::unique_ptr<QTranslator> gQtTranslator;

// Qt's own texts (standard buttons, the context menus of edits) in the interface's language,
// from the "translations" folder beside the program, where the Windows release keeps Qt's
// translation files. Without the file they stay English.
void InstallQtTexts(const QString &AsLang)
{
    if (gQtTranslator) {
        QCoreApplication::removeTranslator(gQtTranslator.get());
        gQtTranslator.reset();
    }
    if (AsLang != QLatin1String("zh"))
        return;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
    if (!QDir(folder).exists() || !translator->load(QStringLiteral("qtbase_zh_CN"), folder))
        return;
    QCoreApplication::installTranslator(translator.get());
    gQtTranslator = std::move(translator);
}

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
    InstallQtTexts(AsLang);
    // Chinese is the windows' own language; the core's texts (socket, file and transfer errors,
    // written in English for the companion) come from their Chinese translation.
    auto translator = std::make_unique<QTranslator>();
    const QString file = AsLang == QLatin1String("zh") ? QStringLiteral(":/i18n/vireo_core_zh.qm")
                                                       : QStringLiteral(":/i18n/vireo_%1.qm").arg(AsLang);
    if (!translator->load(file)) {
        if (AsError)
            *AsError = QStringLiteral("No translation for language \"%1\" (%2)").arg(AsLang, file);
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    gTranslator = std::move(translator);
    return true;
}
