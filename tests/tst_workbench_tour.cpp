// The try-out script's headless path: scripts/run.sh without a display builds its private test
// network, and the workbench's window, offscreen, is driven through a search, a read, an edit,
// an export and a serial read, leaving a picture of each step. And the tour's own failure: a
// step that does not happen ends it with its reason and a non-zero status.
#include "TestNet.h"

#include "session/uParamFile.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TestWorkbenchTour : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runScriptWithoutDisplay();
    void stepThatDoesNotHappenFails();
};

void TestWorkbenchTour::runScriptWithoutDisplay()
{
    if (geteuid() != 0)
        VIREO_NO_TESTNET(QStringLiteral("cannot create network namespaces: not running as root"));
    QTemporaryDir shots;
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("VIREO_BUILD_DIR"), QStringLiteral(VIREO_BIN_DIR "/.."));
    env.insert(QStringLiteral("VIREO_SCREENSHOTS_DIR"), shots.path());
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(VIREO_SOURCE_DIR "/scripts/run.sh"), {QStringLiteral("--no-build")});
    QVERIFY(run.waitForFinished(240000));
    const QByteArray out = run.readAll();
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, out.constData());

    // Three modules over two interfaces: six rows, all reachable.
    QCOMPARE(out.count("(reachable)"), 6);
    QVERIFY2(out.contains("tour done: every step happened"), out.constData());
    QVERIFY2(out.contains("Removing the test network."), out.constData());

    for (const char *name : {"01-search", "02-read", "03-edit", "04-export", "05-serial"}) {
        const QImage shot(QDir(shots.path()).filePath(QLatin1String(name) + QStringLiteral(".png")));
        QVERIFY2(!shot.isNull(), name);
        QCOMPARE(shot.size(), QSize(1400, 900));
    }
    QString text, error;
    QVERIFY2(TParamFile::ReadImportFile(QDir(shots.path()).filePath("tour-export.txt"), &text, &error),
             qPrintable(error));
    QVERIFY2(QRegularExpression(QStringLiteral("^AT\\+MID=tour-\\d{6}\r\n")).match(text).hasMatch(), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("AT+HEART=")) && text.contains(QStringLiteral("AT+CAN1BR=")), qPrintable(text));

    // The network and its simulators are gone.
    QProcess list;
    list.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("list")});
    QVERIFY(list.waitForFinished());
    const QByteArray left = list.readAll();
    const QByteArray ours = "vireo-" + QByteArray::number(run.processId()) + "-";
    for (const QByteArray &ns : left.split('\n'))
        QVERIFY2(!ns.startsWith(ours), left.constData());
}

void TestWorkbenchTour::stepThatDoesNotHappenFails()
{
    // A network without modules: the search lists nothing.
    TTestNet net;
    net.BuildStandard(1);
    VIREO_REQUIRE_TESTNET(net);
    QTemporaryDir dir;
    QByteArray out;
    const int rc = net.Run(net.Ns("wb"), QStringLiteral(VIREO_BIN_DIR "/vireo-workbench-tour"),
                           {"--config", dir.filePath("Cfg.ini"), "--out", dir.filePath("shots"), "--timeout", "1500"},
                           &out, 60000);
    QVERIFY2(rc == 1, out.constData());
    QVERIFY2(out.contains("FAILED: the search listed 0 rows, 1 expected"), out.constData());
    QVERIFY(!QFile::exists(dir.filePath("shots/01-search.png")));
}

QTEST_MAIN(TestWorkbenchTour)
#include "tst_workbench_tour.moc"
