// vireo-workbench: the configuration workbench's window.
#include "uAppInfo.h"
#include "uWorkbenchApp.h"

#include <QApplication>

#include <cstdio>
#include <exception>

namespace {

// Errors that escape an event handler are reported and the program goes on.
class TWorkbenchApp : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *AReceiver, QEvent *AEvent) override
    {
        try {
            return QApplication::notify(AReceiver, AEvent);
        } catch (const std::exception &e) {
            ReportHandlerError(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            ReportHandlerError(QStringLiteral("Unknown error"));
        }
        return false;
    }
};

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
        std::fprintf(exitOk ? stdout : stderr, "%s\n", message.toLocal8Bit().constData());
        return exitOk ? 0 : 2;
    }
    return RunWorkbench(options);
}
