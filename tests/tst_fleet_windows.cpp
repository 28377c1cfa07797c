// The fleet windows offscreen: the backup window against modules played by a transceiver of the
// test's own (answers, silence), its refusal of a folder that cannot be written, its cancel; the
// compare window's table, its switch and the confirmed copy; keyboard reach and accessible names.
#include "Screenshot.h"
#include "TestCatalogue.h"

#include "catalogue/uDmSql.h"
#include "ui/fleet/uBackupDialog.h"
#include "ui/fleet/uCompareDialog.h"
#include "ui/fleet/uRestoreDialog.h"
#include "session/uBackupName.h"
#include "session/uParamFile.h"
#include "model/uDevice.h"
#include "session/uBackupIndex.h"
#include "trx/uTRX.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Modules without a network: every line sent is answered a moment later with its echo and the
// value the module holds (or an error for a command it does not know); a silent module answers
// nothing.
class TFakeTrx : public TTrx
{
public:
    QHash<QString, QString> Values{{"UART", "115200,8N1"}, {"NAME", "VIREO"}, {"MODE", "TCPS"},
                                   {"PORT", "8899"}, {"SOCK", "TCP,10.0.0.9,8899"}};
    QSet<const TDevice *> Silent;
    int iSends = 0;

    TDevice *GetCurrentDev() override { return nullptr; }
    void SetCurrentDev(TDevice *) override {}
    TDevices *GetDevices() override { return &FDevices; }
    QString GetDevsRowCaption() override { return QString(); }
    void SetTrxParam(const std::any &) override {}
    bool GetIsActive() override { return true; }
    bool SetIsActive(bool) override { return true; }
    bool Search() override
    {
        ClearDevices();
        return true;
    }
    TRichEditCtrl *CreatLogCtrl(TLogPane *) override { return nullptr; }
    void RegisterOnCanStatus(TRcvCanStatusEvent) override {}

    TDevice *AddModule(int AiHost)
    {
        TrSocketBinding b;
        return Devices()->AddEx(QStringLiteral("198.18.1.%1").arg(AiHost), QStringLiteral("M%1").arg(AiHost),
                                QStringLiteral("0256C61201%1").arg(AiHost, 2, 16, QLatin1Char('0')).toUpper(),
                                "V1", b);
    }

protected:
    bool DoSendStrToDev(TDevice *ADev, const QString &AsStr) override
    {
        ++iSends;
        if (Silent.contains(ADev))
            return true;
        QString reply;
        for (const QString &line : AsStr.split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts)) {
            reply += line + "\r\n";
            const QString word = line.mid(3);
            const int eq = word.indexOf(u'=');
            if (line == "AT+E=ON")
                reply += "+OK\r\n";
            else if (eq > 0 && Values.contains(word.left(eq)) && word.mid(eq + 1) != "BOGUS") {
                Values.insert(word.left(eq), word.mid(eq + 1));
                reply += "+OK\r\n";
            } else if (eq > 0)
                reply += "ERR=-2\r\n";
            else if (Values.contains(word))
                reply += "+OK=" + Values.value(word) + "\r\n";
            else
                reply += "ERR=-1\r\n";
        }
        QTimer::singleShot(1, this, [this, ADev, reply] { RaiseRcvText(ADev, reply); });
        return true;
    }
};

// Every control a person uses can be reached by keyboard and has a name for assistive technology.
void CheckReachable(QWidget *ADialog)
{
    for (QWidget *w : ADialog->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractItemView *>(w)
                             || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QProgressBar *>(w);
        if (!control || w->parentWidget() != ADialog)
            continue;
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->metaObject()->className()));
        if (!qobject_cast<QProgressBar *>(w))
            QVERIFY2(w->focusPolicy() & Qt::TabFocus, qPrintable(w->accessibleName()));
    }
}

} // namespace

class TestFleetWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void backupWritesEveryModule();
    void backupRefusesFolderBeforeAnyRead();
    void backupCancelKeepsFinished();
    void compareTableAndCopy();
    void restoreShowsThenWrites();

private:
    QTemporaryDir FDir;
    TDataModuleSql FDm;
    TrModuleJobOptions FOpt;
};

void TestFleetWindows::initTestCase()
{
    QString error;
    const QString db = FDir.filePath("Cmdbase.db");
    QVERIFY2(WriteTestCatalogue(db, &error), qPrintable(error));
    QVERIFY2(FDm.SetDatabase(db, &error), qPrintable(error));
    FOpt.iDelayMs = 5;
    FOpt.iWaitMs = 300;
}

void TestFleetWindows::backupWritesEveryModule()
{
    TFakeTrx trx;
    QList<TDevice *> devs;
    for (int i = 0; i < 5; ++i)
        devs << trx.AddModule(10 + i);
    devs << devs.first(); // listed twice: backed up once
    // One module refuses a command: listed in the index, the module is still done.
    trx.Values.remove("PORT");
    TBackupDialog dlg(&trx, &FDm, FOpt, 2);
    QSignalSpy lines(&dlg, &TBackupDialog::logLine);
    dlg.show();
    const QString dir = FDir.filePath("backup");
    QVERIFY(dlg.Start(dir, devs));
    QCOMPARE(dlg.Progress()->maximum(), 5);
    QVERIFY(QTest::qWaitFor([&] { return dlg.Run()->IsFinished(); }, 10000));
    QCOMPARE(dlg.Progress()->value(), 5);
    QCOMPARE(dlg.Run()->DoneCount(), 5);
    QCOMPARE(dlg.Results()->toPlainText().split('\n').size(), 5);
    QVERIFY(dlg.Status()->text().contains(dir));
    QCOMPARE(dlg.CancelButton()->text(), QStringLiteral("关闭"));
    QCOMPARE(lines.size(), 6); // one per module and the end
    TBackupIndex index;
    QString error;
    QVERIFY2(index.Load(dir, &error), qPrintable(error));
    QCOMPARE(index.Entries().size(), 5);
    QCOMPARE(index.Entries().first().Failed.size(), 1);
    QCOMPARE(index.Entries().first().Failed.first().sWhy, QStringLiteral("ERR=-1"));
    QCOMPARE(QDir(dir).entryList({"*.txt"}).size(), 5);
    CheckReachable(&dlg);
    SaveShot(&dlg, "fleet-backup");
}

void TestFleetWindows::backupRefusesFolderBeforeAnyRead()
{
    TFakeTrx trx;
    QFile plain(FDir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    TBackupDialog dlg(&trx, &FDm, FOpt, 8);
    QString error;
    QVERIFY(!dlg.Start(plain.fileName(), {trx.AddModule(10)}, &error));
    QVERIFY2(error.contains("不是文件夹"), qPrintable(error));
    QCOMPARE(dlg.Status()->text(), error);
    QCOMPARE(trx.iSends, 0);
}

void TestFleetWindows::backupCancelKeepsFinished()
{
    TFakeTrx trx;
    TDevice *quick = trx.AddModule(10);
    TDevice *silent = trx.AddModule(11);
    TDevice *waiting = trx.AddModule(12);
    trx.Silent.insert(silent);
    TrModuleJobOptions slow = FOpt;
    slow.iWaitMs = 60000;
    TBackupDialog dlg(&trx, &FDm, slow, 2);
    const QString dir = FDir.filePath("cancelled");
    QVERIFY(dlg.Start(dir, {quick, silent, waiting}));
    // The quick module finishes, the third one starts after it and answers as well; the silent
    // one holds its place until the cancel.
    QVERIFY(QTest::qWaitFor([&] { return dlg.Run()->DoneCount() == 2; }, 10000));
    QVERIFY(!dlg.Run()->IsFinished());
    dlg.CancelButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return dlg.Run()->IsFinished(); }, 5000));
    QVERIFY(dlg.Run()->IsCancelled());
    QCOMPARE(dlg.Run()->FailedCount(), 1);
    QVERIFY2(dlg.Status()->text().contains("已取消"), qPrintable(dlg.Status()->text()));
    QCOMPARE(QDir(dir).entryList({"*.txt"}).size(), 2);
    TBackupIndex index;
    QString error;
    QVERIFY(index.Load(dir, &error));
    QVERIFY(!index.Find(silent->DsMac())->bOk);
    QVERIFY(index.Find(silent->DsMac())->sFile.isEmpty());
}

void TestFleetWindows::compareTableAndCopy()
{
    TDataModuleSql &dm = FDm;
    TOrders catalogue;
    QVERIFY(dm.DefQueryOrders(&catalogue));
    TParamSet left, right;
    for (const auto &[cmd, l, r] : std::initializer_list<std::tuple<QString, QString, QString>>{
             {"UART", "115200,8N1", "9600,8N1"}, {"NAME", "VIREO", "VIREO"}, {"PORT", "8899", "8899"},
             {"SOCK", "TCP,10.0.0.9,8899", "UDP,10.0.0.9,8899"}}) {
        left.Set(cmd, l);
        right.Set(cmd, r);
    }
    left.Set("MODE", "TCPS");
    TCompareDialog dlg;
    QSignalSpy copies(&dlg, &TCompareDialog::copyRequested);
    dlg.SetSides("198.18.1.10", left, true, "backup.txt", right, false, &catalogue);
    dlg.show();
    QTableWidget *t = dlg.Table();
    // Differing rows only, in the catalogue's order, with its captions.
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(t->item(0, 0)->text(), QStringLiteral("UART"));
    QVERIFY(!t->item(0, 1)->text().isEmpty());
    QCOMPARE(t->item(0, 3)->text(), QStringLiteral("9600,8N1"));
    QCOMPARE(t->horizontalHeaderItem(2)->text(), QStringLiteral("198.18.1.10"));
    QVERIFY(dlg.Summary()->text().contains("3"));
    const QStringList order{t->item(0, 0)->text(), t->item(1, 0)->text(), t->item(2, 0)->text()};
    QCOMPARE(order, QStringList({"UART", "MODE", "SOCK"}));
    QCOMPARE(t->item(1, 3)->text(), QStringLiteral("(无)"));
    dlg.ShowAll()->setChecked(true);
    QCOMPARE(t->rowCount(), 5);
    QVERIFY(dlg.Summary()->text().contains("3"));
    dlg.ShowAll()->setChecked(false);

    // Nothing to copy without a differing row chosen; the file side is never written.
    QVERIFY(!dlg.CopyToLeft()->isEnabled() && !dlg.CopyToRight()->isEnabled());
    t->selectRow(2);
    QVERIFY(dlg.CopyToLeft()->isEnabled());
    QVERIFY(!dlg.CopyToRight()->isEnabled());
    QVERIFY(!dlg.Confirm()->isEnabled());
    dlg.CopyToLeft()->click();
    QCOMPARE(copies.size(), 0); // asked first
    QVERIFY(dlg.Confirm()->isEnabled());
    dlg.Confirm()->click();
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies.first().at(0).toString(), QStringLiteral("SOCK"));
    QCOMPARE(copies.first().at(1).toString(), QStringLiteral("UDP,10.0.0.9,8899"));
    QCOMPARE(copies.first().at(2).toBool(), false);
    QVERIFY(!dlg.Confirm()->isEnabled());
    CheckReachable(&dlg);
    SaveShot(&dlg, "fleet-compare");
}

void TestFleetWindows::restoreShowsThenWrites()
{
    TFakeTrx trx;
    TDevice *a = trx.AddModule(10);
    TDevice *b = trx.AddModule(11);
    const QString dir = FDir.filePath("restore");
    QVERIFY(QDir().mkpath(dir));
    auto write = [&](const TDevice *ADev, const QString &AsText) {
        QString error;
        QVERIFY(TParamFile::WriteExportFile(
            QDir(dir).filePath(TBackupName::Make(ADev->DsMac(), ADev->DsName(), QDateTime::currentDateTime())), AsText,
            &error));
    };
    // Module a: two values differ, one of them refused; module b: equal; a file of no listed module.
    write(a, "AT+NAME=OTHER\r\nAT+MODE=BOGUS\r\nAT+PORT=8899\r\n");
    write(b, "AT+NAME=VIREO\r\n");
    write(trx.AddModule(12), "AT+NAME=X\r\n");
    trx.Devices()->DropLast();
    TRestoreDialog dlg(&trx, &FDm, FOpt, 8);
    dlg.show();
    QVERIFY(dlg.Start(dir, {a, b}, {}));
    QVERIFY(dlg.Results()->toPlainText().contains(QStringLiteral("0256C612010C")));
    QVERIFY(QTest::qWaitFor([&] { return dlg.IsChecked(); }, 10000));
    QCOMPARE(dlg.Table()->rowCount(), 2);
    QCOMPARE(dlg.Table()->item(0, 3)->text(), QStringLiteral("2"));
    QCOMPARE(dlg.Table()->item(1, 3)->text(), QStringLiteral("0"));
    QCOMPARE(trx.Values.value("NAME"), QStringLiteral("VIREO")); // nothing written yet
    QVERIFY(dlg.WriteButton()->isEnabled());
    SaveShot(&dlg, "fleet-restore");
    dlg.WriteButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return dlg.IsWritten(); }, 10000));
    QCOMPARE(trx.Values.value("NAME"), QStringLiteral("OTHER"));
    const QString results = dlg.Results()->toPlainText();
    QVERIFY2(results.contains("AT+NAME=OTHER") && results.contains("AT+MODE=BOGUS: ERR=-2"), qPrintable(results));
    QVERIFY(dlg.Status()->text().contains("1"));
    CheckReachable(&dlg);
}

QTEST_MAIN(TestFleetWindows)
#include "tst_fleet_windows.moc"
