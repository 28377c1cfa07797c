// vireo-workbench: the configuration workbench's window.
#include "ui/app/uAppInfo.h"
#include "ui/app/uWorkbenchApp.h"

#include <QApplication>

#include <cstdio>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

#ifdef Q_OS_WIN
// The workbench is a window program: Windows gives it no console. The answer to --help or to a
// wrong argument goes to the console of the command prompt that started it, where there is one
// and the output was not redirected (a redirected stream is used as it is).
void UseParentConsole()
{
    const bool outOpen = GetStdHandle(STD_OUTPUT_HANDLE) != nullptr;
    const bool errOpen = GetStdHandle(STD_ERROR_HANDLE) != nullptr;
    if ((outOpen && errOpen) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    FILE *stream = nullptr;
    if (!outOpen)
        freopen_s(&stream, "CONOUT$", "w", stdout);
    if (!errOpen)
        freopen_s(&stream, "CONOUT$", "w", stderr);
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    TWorkbenchApp app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vireo-workbench"));
    QApplication::setApplicationVersion(AppVersion());

    TrWorkbenchOptions options;
    QString message;
    bool exitOk = false;
    if (!ParseWorkbenchArgs(QApplication::arguments(), options, &message, &exitOk)) {
#ifdef Q_OS_WIN
        UseParentConsole();
#endif
        std::fprintf(exitOk ? stdout : stderr, "%s\n", message.toLocal8Bit().constData());
        return exitOk ? 0 : 2;
    }
    return RunWorkbench(options);
}
