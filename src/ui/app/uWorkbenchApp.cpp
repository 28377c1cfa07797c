#include "app/uWorkbenchApp.h"

#include <QCoreApplication>

#include "app/uAppInfo.h"
#include "app/uSoftCfg.h"
#include "app/uUiColours.h"
#include "app/uUiLanguage.h"
#include "catalogue/uDmSql.h"
#include "frame/uLogView.h"
#include "frame/uMain.h"
#include "support/uAppFiles.h"
#include "support/uIniFile.h"
#include "support/uIniSettings.h"
#include "support/uPublic.h"
#include "support/uRichEditCtrl.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <memory>

bool ParseWorkbenchArgs(const QStringList &AArgs, TrWorkbenchOptions &AOptions, QString *AsError, bool *AbExitOk)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("uWorkbenchApp", "Vireo 配置工作台"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption config(QStringList{QStringLiteral("config")},
                                    QStringLiteral("Settings file to use instead of Cfg.ini beside the program."),
                                    QStringLiteral("FILE"));
    parser.addOption(config);
    const QCommandLineOption palette(QStringList{QStringLiteral("palette")},
                                     QStringLiteral("Colours: dark, light or desktop (default: [Soft] Palette of the "
                                                    "settings file, else the desktop's)."),
                                     QStringLiteral("NAME"));
    parser.addOption(palette);
    const QCommandLineOption lang(QStringList{QStringLiteral("lang")},
                                  QStringLiteral("Interface language: zh (default) or en (default: [Soft] Lang of the "
                                                 "settings file)."),
                                  QStringLiteral("LANG"));
    parser.addOption(lang);
    if (AbExitOk)
        *AbExitOk = false;
    if (!parser.parse(AArgs)) {
        if (AsError)
            *AsError = parser.errorText();
        return false;
    }
    if (parser.isSet(help) || parser.isSet(version)) {
        if (AsError)
            *AsError = parser.isSet(help) ? parser.helpText() : AppCaption();
        if (AbExitOk)
            *AbExitOk = true;
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        if (AsError)
            *AsError = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
        return false;
    }
    if (parser.isSet(config)) {
        AOptions.sCfgFile = parser.value(config);
        if (AOptions.sCfgFile.isEmpty()) {
            if (AsError)
                *AsError = QStringLiteral("--config needs a file name");
            return false;
        }
    }
    if (parser.isSet(palette)) {
        TePaletteChoice choice;
        AOptions.sPalette = parser.value(palette);
        if (AOptions.sPalette.isEmpty() || !ParsePaletteChoice(AOptions.sPalette, choice)) {
            if (AsError)
                *AsError = QStringLiteral("--palette needs dark, light or desktop, not \"%1\"").arg(AOptions.sPalette);
            return false;
        }
    }
    if (parser.isSet(lang)) {
        AOptions.sLang = parser.value(lang);
        QString code;
        if (AOptions.sLang.isEmpty() || !ParseLanguage(AOptions.sLang, code)) {
            if (AsError)
                *AsError = QStringLiteral("--lang needs en or zh, not \"%1\"").arg(AOptions.sLang);
            return false;
        }
    }
    return true;
}

void ReportHandlerError(const QString &AsWhat)
{
    std::fprintf(stderr, "vireo-workbench: %s\n", AsWhat.toLocal8Bit().constData());
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    const QString line = QCoreApplication::translate("uWorkbenchApp", "未处理的错误: %1").arg(AsWhat);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *main = qobject_cast<TfrmMain *>(w); main && main->MainLog())
            main->MainLog()->AddWarn(line);
    // One box at a time: a handler that fails on every event must not bury the desktop in
    // boxes (the log has every one).
    static QPointer<QMessageBox> shown;
    if (shown)
        return;
    auto *box = new QMessageBox(QMessageBox::Critical, AppCaption(), AsWhat);
    box->setTextFormat(Qt::PlainText); // the text may come from the network or a file
    box->setAttribute(Qt::WA_DeleteOnClose);
    shown = box;
    box->show(); // not exec(): a nested loop would block whoever waits for the window
}

bool TWorkbenchApp::notify(QObject *AReceiver, QEvent *AEvent)
{
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (const std::exception &e) {
        const QString what = QString::fromLocal8Bit(e.what());
        ReportHandlerError(what.isEmpty() ? QCoreApplication::translate("uWorkbenchApp", "未知错误") : what);
    } catch (...) {
        ReportHandlerError(QCoreApplication::translate("uWorkbenchApp", "未知错误"));
    }
    return false;
}

int RunWorkbench(const TrWorkbenchOptions &AOptions, const std::function<void(TfrmMain *)> &AOnShown)
{
    // Everything that asks for the settings file (the upgrade window's settings too) gets this one.
    SetCfgFileName(AOptions.sCfgFile);
    const QString cfgFile = GetCfgFileName();
    // The stored control texts sit beside the settings file in use (in portable use beside
    // the program, else in the user's configuration folder, or beside a --config file).
    const QString softFile = AOptions.sSoftCfgFile.isEmpty()
                                     ? QFileInfo(cfgFile).absoluteDir().filePath(TSoftCfg::csDefFileName)
                                     : AOptions.sSoftCfgFile;

    // 1. The settings objects exist before the window.
    IniCreateAndLoad(cfgFile);
    // 3.1 The stored control texts are read before the window is built.
    TSoftCfg softCfg(softFile);
    softCfg.Load();

    QString error;
    // The colours, before any window exists.
    const TIniFile cfg(cfgFile);
    const QString paletteName = !AOptions.sPalette.isEmpty()
                                        ? AOptions.sPalette
                                        : cfg.ReadString(QStringLiteral("Soft"), QStringLiteral("Palette"), QString());
    TePaletteChoice palette = pcDesktop;
    if (!ParsePaletteChoice(paletteName, palette))
        std::fprintf(stderr, "vireo-workbench: unknown palette \"%s\" in [Soft] Palette, the desktop's is used\n",
                     paletteName.toLocal8Bit().constData());
    ApplyPaletteChoice(palette);
    // The language, before any text is made.
    const QString langName = !AOptions.sLang.isEmpty()
                                     ? AOptions.sLang
                                     : cfg.ReadString(QStringLiteral("Soft"), QStringLiteral("Lang"), QString());
    QString lang;
    if (!ParseLanguage(langName, lang)) {
        std::fprintf(stderr, "vireo-workbench: unknown language \"%s\" in [Soft] Lang, Chinese is used\n",
                     langName.toLocal8Bit().constData());
        lang = QStringLiteral("zh");
    }
    if (!InstallLanguage(lang, &error))
        std::fprintf(stderr, "vireo-workbench: %s\n", error.toLocal8Bit().constData());

    auto window = std::make_unique<TfrmMain>(&softCfg);
    // The log's bounds: see TLogView::ciDefMaxLines and ciDefMaxBytes.
    window->SetLogBounds(
            cfg.ReadInteger(QStringLiteral("Log"), QStringLiteral("MaxLines"), int(TLogView::ciDefMaxLines)),
            qint64(cfg.ReadInteger(QStringLiteral("Log"), QStringLiteral("MaxMiB"),
                                   int(TLogView::ciDefMaxBytes / (1024 * 1024)))) *
                    1024 * 1024);
    // 4. The catalogue, after the window.
    auto catalogue = std::make_unique<TDataModuleSql>();
    if (!catalogue->DataModuleCreate(&error)) {
        window->MainLog()->AddWarn(error);
    } else {
        // Which catalogue the grid is built from: an operator who keeps a private one in the
        // working folder sees that it is the one in use, and which one it hides.
        const QString path = QDir::toNativeSeparators(catalogue->DbFile());
        const int count = catalogue->CommandCount();
        window->MainLog()->AddHint(
                count >= 0 ? QCoreApplication::translate("uWorkbenchApp", "命令库：%1（%2 条命令）").arg(path).arg(count)
                           : QCoreApplication::translate("uWorkbenchApp", "命令库：%1").arg(path));
        const QString hidden = HiddenCatalogueFile();
        if (!hidden.isEmpty())
            window->MainLog()->AddHint(
                    QCoreApplication::translate("uWorkbenchApp", "工作目录中的命令库优先，未使用：%1")
                            .arg(QDir::toNativeSeparators(hidden)));
    }
    window->SetCatalogue(catalogue.get());

    int rc = 0;
    if (AOptions.bShow) {
        window->showMaximized();
        if (AOnShown) {
            QPointer<TfrmMain> w(window.get());
            QTimer::singleShot(0, window.get(), [w, AOnShown] {
                if (w)
                    AOnShown(w.data());
            });
        }
        rc = QApplication::exec();
    } else if (AOnShown) {
        AOnShown(window.get());
    }

    // Shutdown: the window, then its stored texts, the catalogue, and the settings file.
    window.reset();
    if (!softCfg.Save(&error))
        std::fprintf(stderr, "vireo-workbench: %s\n", error.toLocal8Bit().constData());
    catalogue.reset();
    for (const QString &e : IniSaveAndFree(cfgFile))
        std::fprintf(stderr, "vireo-workbench: %s\n", e.toLocal8Bit().constData());
    InstallLanguage(QStringLiteral("zh"));
    return rc;
}
