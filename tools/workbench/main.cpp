// vireo-workbench: the configuration workbench's window.
#include "uAppInfo.h"
#include "uWorkbenchApp.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    TWorkbenchApp app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vireo-workbench"));
    QApplication::setApplicationVersion(AppVersion());

    TrWorkbenchOptions options;
    QString message;
    bool exitOk = false;
    if (!ParseWorkbenchArgs(QApplication::arguments(), options, &message, &exitOk)) {
        std::fprintf(exitOk ? stdout : stderr, "%s\n", message.toLocal8Bit().constData());
        return exitOk ? 0 : 2;
    }
    return RunWorkbench(options);
}
