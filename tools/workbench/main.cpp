// vireo-workbench: the configuration workbench's window.
#include "uAppInfo.h"

#include <QApplication>

#include <cstdio>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vireo-workbench"));
    QApplication::setApplicationVersion(AppVersion());
    if (app.arguments().contains(QStringLiteral("--version"))) {
        std::printf("vireo-workbench %s\n", qPrintable(AppVersion()));
        return 0;
    }
    // Stands in until the main window lands.
    QLabel label(AppCaption());
    label.setWindowTitle(AppCaption());
    label.show();
    return app.exec();
}
