// The English interface: with the translation installed the windows' captions and the core's log
// texts come out in English, without it they are the Chinese originals; texts used on the wire
// never change; and the translation file covers every text of the code.
#include "MainParts.h"
#include "parse/uCanStatusText.h"
#include "session/uParamFile.h"
#include "support/uIniSettings.h"
#include "ui/app/uUiLanguage.h"
#include "ui/devices/uDevListPanel.h"
#include "ui/frame/uMain.h"
#include "ui/frame/uSendBox.h"
#include "ui/params/uMgrToolBar.h"

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include "session/uParamFile.h"

#include <QtTest>

class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void languageNames_data();
    void languageNames();
    void englishAndBack();
    void translationFileComplete_data();
    void translationFileComplete();

private:
    QTemporaryDir FDir;
};

namespace {

struct TrTexts
{
    QString sSearch, sDevList, sSendButton, sRestart, sCanWarning, sBuffer;
};

TrTexts TextsOfNewWindow()
{
    TfrmMain win;
    TrTexts t;
    t.sSearch = win.findChild<QAction *>(QStringLiteral("ActionSearch"))->text();
    t.sDevList = Parts(win).DevList()->title();
    t.sSendButton = Parts(win).SendBox()->SendButton()->text();
    t.sRestart = Parts(win).MgrToolBar()->findChildren<QPushButton *>().value(0)->text();
    t.sCanWarning = TCanStatusText::UnknownWarning(0x7F, 5);
    t.sBuffer = TCanStatusText::BufText(false);
    return t;
}

} // namespace

void TestTranslations::initTestCase()
{
    QVERIFY(FDir.isValid());
    IniCreateAndLoad(FDir.filePath(QStringLiteral("Cfg.ini")));
}

void TestTranslations::cleanupTestCase()
{
    InstallLanguage(QStringLiteral("zh"));
    IniSaveAndFree(FDir.filePath(QStringLiteral("Cfg.ini")));
}

void TestTranslations::languageNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lang"); // empty: refused
    QTest::newRow("none") << ""
                          << "zh";
    QTest::newRow("zh") << "zh"
                        << "zh";
    QTest::newRow("EN") << " EN "
                        << "en";
    QTest::newRow("fr") << "fr"
                        << "";
}

void TestTranslations::languageNames()
{
    QFETCH(QString, text);
    QFETCH(QString, lang);
    QString got;
    QCOMPARE(ParseLanguage(text, got), !lang.isEmpty());
    if (!lang.isEmpty())
        QCOMPARE(got, lang);
    // A language without a translation is refused and leaves Chinese.
    QString error;
    QVERIFY(!InstallLanguage(QStringLiteral("fr"), &error));
    QVERIFY(error.contains(QStringLiteral("fr")));
}

void TestTranslations::englishAndBack()
{
    const TrTexts zh = TextsOfNewWindow();
    QCOMPARE(zh.sSearch, QStringLiteral("刷新设备列表"));
    QCOMPARE(zh.sDevList, QStringLiteral("设备列表"));
    QCOMPARE(zh.sSendButton, QStringLiteral("发送(Ctrl+Enter)"));
    QCOMPARE(zh.sRestart, QStringLiteral("重启"));
    QCOMPARE(zh.sCanWarning, QStringLiteral("收到未知CAN状态上报, CMD:7F, Value:5"));
    QCOMPARE(zh.sBuffer, QStringLiteral("溢出"));

    QString error;
    QVERIFY2(InstallLanguage(QStringLiteral("en"), &error), qPrintable(error));
    const TrTexts en = TextsOfNewWindow();
    QCOMPARE(en.sSearch, QStringLiteral("Refresh devices"));
    QCOMPARE(en.sDevList, QStringLiteral("Devices"));
    QCOMPARE(en.sSendButton, QStringLiteral("Send (Ctrl+Enter)"));
    QCOMPARE(en.sRestart, QStringLiteral("Restart"));
    QCOMPARE(en.sCanWarning, QStringLiteral("Unknown CAN status report received, CMD:7F, Value:5"));
    QCOMPARE(en.sBuffer, QStringLiteral("Overflow"));
    // What goes on the wire stays: the restart button still sends AT+Z.
    QCOMPARE(TMgrToolBar::CommandOfCaption(en.sRestart), QStringLiteral("AT+Z\r"));
    QCOMPARE(TMgrToolBar::CommandOfCaption(QStringLiteral("重启")), QStringLiteral("AT+Z\r"));

    // The core's texts (English in the code, for the companion) stay English here...
    QString why;
    QVERIFY(!TParamFile::WriteExportFile(QString(), QStringLiteral("AT+A=1\r"), &why));
    QCOMPARE(why, QStringLiteral("no file name given"));

    QVERIFY(InstallLanguage(QStringLiteral("zh")));
    // ... and are Chinese in the Chinese window.
    QVERIFY(!TParamFile::WriteExportFile(QString(), QStringLiteral("AT+A=1\r"), &why));
    QCOMPARE(why, QStringLiteral("未指定文件名"));
    const TrTexts back = TextsOfNewWindow();
    QCOMPARE(back.sSearch, zh.sSearch);
    QCOMPARE(back.sCanWarning, zh.sCanWarning);
}

void TestTranslations::translationFileComplete_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    // The windows' texts (Chinese in the code) in English; the core's texts (CoreTr, English in
    // the code for the companion) in Chinese for the window.
    QTest::newRow("English") << "vireo_en.ts"
                             << QStringList{"-source-language", "zh_CN", "-target-language", "en"};
    QTest::newRow("core in Chinese")
        << "vireo_core_zh.ts"
        << QStringList{"-tr-function-alias", "translate=CoreTr,tr=CoreTrNone,QT_TRANSLATE_NOOP=CoreTrNone",
                       "-source-language", "en", "-target-language", "zh_CN"};
}

void TestTranslations::translationFileComplete()
{
    // lupdate over the code into a copy of the translation file: nothing may be new or unfinished.
#ifdef Q_OS_WIN
    QSKIP("lupdate is the build host's (Linux) program; the Linux build runs this check");
#endif
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    const QString src = QStringLiteral(VIREO_SOURCE_DIR);
    const QString ts = FDir.filePath(file);
    QFile::remove(ts);
    QVERIFY(QFile::copy(src + QStringLiteral("/translations/") + file, ts));
    QFile::setPermissions(ts, QFile::ReadOwner | QFile::WriteOwner);
    QProcess lupdate;
    lupdate.start(QStringLiteral(VIREO_LUPDATE),
                  QStringList{src + QStringLiteral("/src"), QStringLiteral("-ts"), ts, QStringLiteral("-no-obsolete"),
                              QStringLiteral("-locations"), QStringLiteral("none")}
                      + options);
    QVERIFY(lupdate.waitForFinished(120000));
    const QString out = QString::fromUtf8(lupdate.readAllStandardOutput() + lupdate.readAllStandardError());
    QVERIFY2(lupdate.exitCode() == 0, qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("0 new")), qPrintable(out));
    QFile f(ts);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.contains("<message>"));
    QCOMPARE(text.count("type=\"unfinished\""), 0);
    QCOMPARE(text.count("type=\"vanished\"") + text.count("type=\"obsolete\""), 0);
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
