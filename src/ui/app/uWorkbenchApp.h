// The workbench program's run: settings loaded before the main window, the window, the catalogue,
// the message loop, and the shutdown in the reverse order (window, stored control texts,
// catalogue, settings file).
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>

#include <functional>

class TfrmMain;

struct TrWorkbenchOptions
{
    QString sCfgFile;     // Cfg.ini; empty: beside the program
    QString sSoftCfgFile; // SoftCfg.ini; empty: in the working folder
    bool bShow = true;    // false: the window is built but the loop is not run (tests)
    // "--palette": "dark", "light" or "desktop"; empty: [Soft] Palette of Cfg.ini, else the desktop's.
    QString sPalette;
    // "--lang": "en" or "zh"; empty: [Soft] Lang of Cfg.ini, else Chinese.
    QString sLang;
};

// Reads the command line ("--config FILE", "--palette dark|light|desktop",
// "--lang en|zh"). False with the message in AsError (also for
// --help and --version, whose text is the message; AbExitOk then tells that this is no error).
bool ParseWorkbenchArgs(const QStringList &AArgs, TrWorkbenchOptions &AOptions, QString *AsError, bool *AbExitOk);

// Runs the workbench in the QApplication that exists. AOnShown runs once the window is up (tests
// drive and close it from there). Returns the loop's exit code.
int RunWorkbench(const TrWorkbenchOptions &AOptions, const std::function<void(TfrmMain *)> &AOnShown = {});

// The general error report: an error that escapes an event handler is written to standard
// error and as a warning line to the main window's log, both with its text, and shown in a
// message box (one at a time, as plain text); the program goes on.
void ReportHandlerError(const QString &AsWhat);

// The workbench's application object: an error that escapes an event handler is reported
// (ReportHandlerError) and the event counts as not handled.
class TWorkbenchApp : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *AReceiver, QEvent *AEvent) override;
};
