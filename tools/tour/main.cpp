// vireo-workbench-tour: the workbench's window without a display, driven through a search, a
// read, an edit, an export and (with --serial) a serial read, with a picture of each step.
// For the try-out script and its test; not installed.
#include "uWorkbenchTour.h"
#include "ui/app/uUiColours.h"
#include "ui/app/uWorkbenchApp.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vireo-workbench-tour"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The workbench's window driven through its main steps."));
    parser.addHelpOption();
    const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("Settings file (required)."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Folder for the pictures (required)."),
                                 QStringLiteral("DIR"));
    const QCommandLineOption serial(QStringLiteral("serial"), QStringLiteral("Also read the module on this port."),
                                    QStringLiteral("PORT"));
    const QCommandLineOption expect(QStringLiteral("expect"),
                                    QStringLiteral("Rows the search must list at least (default 1)."),
                                    QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("Time limit of each step in ms (default 20000)."),
                                     QStringLiteral("MS"), QStringLiteral("20000"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size (default 1400x900)."),
                                  QStringLiteral("WxH"), QStringLiteral("1400x900"));
    const QCommandLineOption palette(QStringLiteral("palette"),
                                     QStringLiteral("Colours: dark, light or desktop (as the workbench)."),
                                     QStringLiteral("NAME"));
    parser.addOptions({config, out, serial, expect, timeout, size, palette});
    parser.process(app);

    TrTourOptions tour;
    tour.sOutDir = parser.value(out);
    tour.sSerialPort = parser.value(serial);
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
    tour.iExpectRows = parser.value(expect).toInt(&ok1);
    tour.iStepTimeoutMs = parser.value(timeout).toInt(&ok2);
    const QStringList wh = parser.value(size).split(QLatin1Char('x'));
    if (wh.size() == 2) {
        tour.iWidth = wh[0].toInt(&ok3);
        tour.iHeight = wh[1].toInt(&ok4);
    }
    if (tour.sOutDir.isEmpty() || parser.value(config).isEmpty() || !ok1 || !ok2 || !ok3 || !ok4 ||
        tour.iExpectRows < 1 || tour.iStepTimeoutMs < 1 || tour.iWidth < 200 || tour.iHeight < 200) {
        std::fprintf(stderr, "vireo-workbench-tour: --config FILE and --out DIR are required; "
                             "--expect and --timeout take positive numbers, --size WxH at least 200x200\n");
        return 2;
    }

    TrWorkbenchOptions options;
    options.sCfgFile = parser.value(config);
    TePaletteChoice choice;
    if (parser.isSet(palette) && !ParsePaletteChoice(parser.value(palette), choice)) {
        std::fprintf(stderr, "vireo-workbench-tour: --palette needs dark, light or desktop\n");
        return 2;
    }
    options.sPalette = parser.value(palette);
    bool passed = false;
    QString error;
    RunWorkbench(options, [&](TfrmMain *AMain) {
        TWorkbenchTour t(AMain, tour);
        passed = t.Run();
        error = t.LastError();
        QApplication::exit(0);
    });
    if (!passed) {
        std::fprintf(stderr, "vireo-workbench-tour: FAILED: %s\n", error.toUtf8().constData());
        return 1;
    }
    std::printf("tour done: every step happened\n");
    return 0;
}
