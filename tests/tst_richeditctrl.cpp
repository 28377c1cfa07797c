// Log pane writer: entry formatting, line looks, the line limit, and entries from several
// writers and threads on one pane.

#include "RecordingLogPane.h"
#include "support/uConsoleLogPane.h"
#include "support/uRichEditCtrl.h"

#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtTest>

#include <ctime>
#include <thread>

#include <unistd.h>
#include <vector>

Q_DECLARE_METATYPE(TsetHeadType)
Q_DECLARE_METATYPE(TeLineType)
Q_DECLARE_METATYPE(THexAscType)

namespace {
const TrLogStamp cAt{QDate(2026, 12, 13), QTime(14, 2, 7, 125)};
const TsetHeadType cSerialFilter{htLineType, htWhois, htTime};
}  // namespace

class TstRichEditCtrl : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { QLocale::setDefault(QLocale::c()); }

  void headText_data() {
    QTest::addColumn<TsetHeadType>("filter");
    QTest::addColumn<TeLineType>("kind");
    QTest::addColumn<QString>("whois");
    QTest::addColumn<THexAscType>("hat");
    QTest::addColumn<QString>("head");  // empty: no head line

    QTest::newRow("serial tx") << cSerialFilter << ltTx << "COM3" << haAsc << ">[Tx ->][COM3][14:02:07:125]";
    QTest::newRow("default filter warn, nobody") << DefHeadFilter << ltWarn << "" << haUnknow << ">[Warn][14:02:07:125]";
    QTest::newRow("default filter hex tag last") << DefHeadFilter << ltRxOk << "192.168.0.7" << haHex
                                                 << ">[Rx <-][192.168.0.7][14:02:07:125][Hex]";
    QTest::newRow("asc tag") << TsetHeadType{htHexAscType} << ltTx << "" << haAsc << ">[Asc]";
    QTest::newRow("unknow adds no tag") << TsetHeadType{htHexAscType} << ltTx << "" << haUnknow << "";
    QTest::newRow("rx err shares head name") << TsetHeadType{htLineType} << ltRxErr << "" << haHex << ">[Rx <-]";
    QTest::newRow("rx other shares head name") << TsetHeadType{htLineType} << ltRxOther << "" << haHex << ">[Rx <-]";
    QTest::newRow("hint") << TsetHeadType{htLineType} << ltHint << "" << haHex << ">[Hint]";
    QTest::newRow("ok") << TsetHeadType{htLineType} << ltOk << "" << haHex << ">[Success]";
    QTest::newRow("custom") << TsetHeadType{htLineType} << ltCustom << "" << haHex << ">[Custom]";
    QTest::newRow("date before time") << TsetHeadType{htDate, htTime, htWhois} << ltOk << "W" << haHex
                                      << ">[W][2026-12-13][14:02:07:125]";
    QTest::newRow("empty filter") << TsetHeadType{} << ltWarn << "X" << haHex << "";
    QTest::newRow("only null") << TsetHeadType{htNull} << ltWarn << "X" << haHex << "";
    QTest::newRow("null silences all") << TsetHeadType{htNull, htLineType, htTime} << ltWarn << "X" << haHex << "";
    QTest::newRow("only whois, nobody") << TsetHeadType{htWhois} << ltWarn << "" << haHex << "";
    QTest::newRow("whois outside filter") << TsetHeadType{htLineType} << ltTx << "COM3" << haHex << ">[Tx ->]";
  }

  void headText() {
    QFETCH(TsetHeadType, filter);
    QFETCH(TeLineType, kind);
    QFETCH(QString, whois);
    QFETCH(THexAscType, hat);
    QFETCH(QString, head);
    const TrLogEntry entry = TRichEditCtrl::BuildEntry(filter, 8, 12, QStringLiteral("msg"), kind, whois, hat,
                                                       QString(), cAt);
    if (head.isEmpty()) {
      QCOMPARE(entry.lines.size(), size_t(1));
    } else {
      QCOMPARE(entry.lines.size(), size_t(2));
      QCOMPARE(entry.lines[0].sText, head);
    }
    QCOMPARE(entry.lines.back().sText, QStringLiteral("msg"));
  }

  void timeUsesLocaleSeparator() {
    QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));  // "H.mm"
    const QString head = TRichEditCtrl::BuildHead(TsetHeadType{htTime}, ltTx, QString(), haHex, cAt);
    QLocale::setDefault(QLocale::c());
    QCOMPARE(head, QStringLiteral(">[14.02.07.125]"));
  }

  // Entries carry the local wall-clock time, not UTC.
  void stampIsLocalTime() {
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    const TrLogStamp stamp = TrLogStamp::Now();
    const QDateTime reference = QDateTime::currentDateTime();
    if (oldTz.isNull())
      qunsetenv("TZ");
    else
      qputenv("TZ", oldTz);
    tzset();
    const qint64 apart = QDateTime(stamp.date, stamp.time).msecsTo(reference);
    QVERIFY2(apart >= 0 && apart < 2000, qPrintable(QString::number(apart)));
  }

  void lineLooks_data() {
    QTest::addColumn<TeLineType>("kind");
    QTest::addColumn<bool>("windowText");
    QTest::addColumn<int>("rgb");
    QTest::addColumn<bool>("bold");
    QTest::newRow("tx") << ltTx << false << 0x0000FF << false;
    QTest::newRow("rx ok") << ltRxOk << false << 0x008000 << false;
    QTest::newRow("rx err") << ltRxErr << false << 0xFF0000 << true;
    QTest::newRow("rx other") << ltRxOther << true << 0 << true;
    QTest::newRow("hint") << ltHint << true << 0 << true;
    QTest::newRow("warn") << ltWarn << false << 0xFF0000 << true;
    QTest::newRow("ok") << ltOk << false << 0x008000 << true;
    QTest::newRow("custom") << ltCustom << true << 0 << true;
  }

  // Message line in the kind's look and the writer's sizes; head line plain window text.
  void lineLooks() {
    QFETCH(TeLineType, kind);
    QFETCH(bool, windowText);
    QFETCH(int, rgb);
    QFETCH(bool, bold);
    TRecordingLogPane pane;
    auto* log = new TRichEditCtrl(&pane, QString());
    QCOMPARE(log->HeadFontSize(), 8);
    QCOMPARE(log->MsgFontSize(), 24);
    log->SetMsgFontSize(12);
    log->AddLine(QStringLiteral("m"), kind, QString(), haHex);
    const auto& lines = pane.View().lines;
    QCOMPARE(lines.size(), size_t(2));
    QVERIFY(lines[0].colour.bWindowText);
    QVERIFY(!lines[0].bBold);
    QCOMPARE(lines[0].iPointSize, 8);
    const TrLogColour expected =
        windowText ? TrLogColour::WindowText()
                   : TrLogColour::Rgb(quint8(rgb >> 16), quint8((rgb >> 8) & 0xFF), quint8(rgb & 0xFF));
    QVERIFY(lines[1].colour == expected);
    QCOMPARE(lines[1].bBold, bold);
    QCOMPARE(lines[1].iPointSize, 12);
  }

  // Who part and prefix of the shorthand calls; the live clock in the documented form.
  void shorthands() {
    TRecordingLogPane pane;
    auto* log = new TRichEditCtrl(&pane, QString());
    QCOMPARE(log->HeadFilter(), cSerialFilter);
    QCOMPARE(log->DataHexAscType(), haHex);
    log->SetHeadFilter(TsetHeadType{htLineType, htWhois, htHexAscType});
    log->AddWarn(QStringLiteral("a"));                                        // nobody at all
    log->SetWhois(QStringLiteral("COM3"));
    log->AddWarn(QStringLiteral("b"), QString(), QStringLiteral("pre:"));    // default who
    log->AddHint(QStringLiteral("c"), QStringLiteral("tmp"));                 // temporary who wins
    log->AddOk(QStringLiteral("d"));
    log->AddTx(QStringLiteral("e"), haAsc, QStringLiteral("md "));
    log->AddRxOk(QStringLiteral("f"), haHex);
    log->AddLine(QStringLiteral("g"), ltCustom, QString(), haAsc, QStringLiteral("md "));
    QCOMPARE(pane.View().Texts(),
             QStringList({">[Warn]", "a", ">[Warn][COM3]", "pre:b", ">[Hint][tmp]", "c", ">[Success][COM3]", "d",
                          ">[Tx ->][COM3][Asc]", "md e", ">[Rx <-][COM3][Hex]", "f", ">[Custom][Asc]", "md g"}));

    log->SetHeadFilter(DefHeadFilter);
    log->AddTx(QStringLiteral("x"), haHex);
    const QRegularExpression form(QStringLiteral(R"(^>\[Tx ->\]\[COM3\]\[\d\d:\d\d:\d\d:\d\d\d\]\[Hex\]$)"));
    QVERIFY2(form.match(pane.View().lines[pane.View().lines.size() - 2].sText).hasMatch(),
             qPrintable(pane.View().lines[pane.View().lines.size() - 2].sText));
  }

  void lineBreaksBecomeNewlines() {
    TRecordingLogPane pane;
    auto* log = new TRichEditCtrl(&pane, QString());
    log->SetHeadFilter(TsetHeadType{});
    log->AddWarn(QStringLiteral("UDP端口被占用\r\n端口号: 48899\r进程ID: 7\n"));
    QCOMPARE(pane.View().Texts(), QStringList{QStringLiteral("UDP端口被占用\n端口号: 48899\n进程ID: 7\n")});
  }

  // The pane keeps what its view holds within its byte and line bounds: beyond either, the oldest
  // entries go, a chunk at a time, and one note line says how many; the newest are always there
  // and the pane is never emptied.
  void trimsOldestWithinBounds_data() {
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<qint64>("maxLines");
    QTest::addColumn<QString>("message");
    QTest::newRow("byte bound") << qint64(40 * 1024) << qint64(0) << QString(200, u'x');
    QTest::newRow("line bound") << qint64(0) << qint64(300) << QStringLiteral("x");
    QTest::newRow("line feeds are lines") << qint64(1024 * 1024) << qint64(0) << QString(99, u'\n');
  }

  void trimsOldestWithinBounds() {
    QFETCH(qint64, maxBytes);
    QFETCH(qint64, maxLines);
    QFETCH(QString, message);
    TRecordingLogPane pane;
    pane.SetMaxBytes(maxBytes);
    pane.SetMaxLines(maxLines);
    auto* log = new TRichEditCtrl(&pane, QString());
    log->SetHeadFilter(TsetHeadType{htNull});
    const int n = 1000;
    for (int i = 0; i < n; ++i)
      log->AddOk(message + QString::number(i));

    QCOMPARE(pane.View().iClears, 0);
    QVERIFY(pane.HeldBytes() <= pane.MaxBytes());
    QVERIFY(pane.HeldLines() <= pane.MaxLines());
    QVERIFY2(pane.HeldBytes() >= pane.MaxBytes() / 2 || pane.HeldLines() >= pane.MaxLines() / 2,
             qPrintable(QString::number(pane.HeldBytes())));
    // An unbroken run of the newest entries, as many lines as the pane counts.
    const QStringList texts = pane.View().Texts();
    const int kept = int(texts.size());
    qint64 lines = 0;
    for (int k = 0; k < kept; ++k) {
      QCOMPARE(texts[k], message + QString::number(n - kept + k));
      lines += 1 + texts[k].count(QLatin1Char('\n'));
    }
    QCOMPARE(lines, pane.HeldLines());
    QCOMPARE(pane.TrimmedEntries(), qint64(n - kept));
    QVERIFY2(pane.View().sNote.contains(QStringLiteral(" %1 ").arg(n - kept)), qPrintable(pane.View().sNote));
    QVERIFY2(pane.View().iTrims < n / 2, qPrintable(QString::number(pane.View().iTrims)));  // in chunks
    QCOMPARE(pane.View().iMisplacedAppends, 0);

    // The clear key empties the view and the counts; entries simply continue.
    pane.Clear();
    QCOMPARE(pane.HeldBytes(), qint64(0));
    QVERIFY(pane.View().sNote.isEmpty() && pane.View().lines.empty());
    log->AddOk(QStringLiteral("next"));
    QCOMPARE(pane.View().Texts(), QStringList{QStringLiteral("next")});
  }

  // A writer that outpaces the view never grows the queue beyond the byte bound: the oldest
  // queued entries are dropped, and what the view held before them goes too, so that it shows an
  // unbroken run of the newest entries under the note.
  void queueDropsOldestWhenViewLags() {
    TRecordingLogPane pane;
    pane.SetMaxBytes(40 * 1024);
    auto* log = new TRichEditCtrl(&pane, QString());
    log->SetHeadFilter(TsetHeadType{htNull});
    log->AddOk(QStringLiteral("held"));
    pane.SetBatchIntervalMs(60000);  // from now on entries wait in the queue
    const int n = 500;
    for (int i = 0; i < n; ++i)
      log->AddOk(QString(200, u'x') + QString::number(i));
    QCOMPARE(pane.View().Texts(), QStringList{QStringLiteral("held")});
    pane.Flush();
    const QStringList texts = pane.View().Texts();
    const int kept = int(texts.size());
    QVERIFY(kept > 0 && kept < n);
    for (int k = 0; k < kept; ++k)
      QCOMPARE(texts[k], QString(200, u'x') + QString::number(n - kept + k));
    QCOMPARE(pane.TrimmedEntries(), qint64(n + 1 - kept));
    QVERIFY(pane.HeldBytes() <= pane.MaxBytes());
    QVERIFY(!pane.View().sNote.isEmpty());
  }

  // A view that throws loses that entry's remainder only; the writer stays usable.
  void failingViewLosesOnlyItsEntry() {
    TRecordingLogPane pane;
    pane.View().iThrowEvery = 2;  // every message line fails
    auto* log = new TRichEditCtrl(&pane, QString());
    log->SetHeadFilter(TsetHeadType{htLineType});
    log->AddOk(QStringLiteral("a"));
    log->AddOk(QStringLiteral("b"));
    QCOMPARE(pane.View().Texts(), QStringList({">[Success]", ">[Success]"}));
    QCOMPARE(pane.View().bInUpdate, false);
    pane.View().iThrowEvery = 0;
    log->AddOk(QStringLiteral("c"));
    QCOMPARE(pane.View().Texts().last(), QStringLiteral("c"));
  }

  // Entries of writers on worker threads and on the pane's thread reach the pane on its thread,
  // whole, and each writer's entries in their order.
  void severalWritersAndThreads() {
    TRecordingLogPane pane;
    constexpr int cThreads = 4;
    constexpr int cPerThread = 300;
    std::vector<TRichEditCtrl*> writers;
    for (int t = 0; t <= cThreads; ++t) {
      writers.push_back(new TRichEditCtrl(&pane, QStringLiteral("w%1").arg(t)));
      writers.back()->SetHeadFilter(TsetHeadType{htWhois});
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < cThreads; ++t) {
      threads.emplace_back([w = writers[t], t] {
        for (int i = 0; i < cPerThread; ++i)
          w->AddTx(QStringLiteral("w%1 %2").arg(t).arg(i));
      });
    }
    for (int i = 0; i < cPerThread; ++i)
      writers[cThreads]->AddTx(QStringLiteral("w%1 %2").arg(cThreads).arg(i));
    for (auto& th : threads)
      th.join();
    const size_t expected = size_t(2) * (cThreads + 1) * cPerThread;
    QTRY_COMPARE_WITH_TIMEOUT(pane.View().lines.size(), expected, 20000);

    QCOMPARE(pane.View().iMisplacedAppends, 0);
    std::vector<int> next(cThreads + 1, 0);
    const QStringList texts = pane.View().Texts();
    for (int i = 0; i < texts.size(); i += 2) {
      const QString head = texts.at(i);
      const QStringList msg = texts.at(i + 1).split(QLatin1Char(' '));
      QCOMPARE(msg.size(), 2);
      QCOMPARE(head, QStringLiteral(">[%1]").arg(msg.at(0)));  // head and message stay together
      const int w = msg.at(0).mid(1).toInt();
      QCOMPARE(msg.at(1).toInt(), next[w]++);                  // one writer's order is kept
    }
  }

  void paneOwnsItsWriters() {
    auto* pane = new TRecordingLogPane;
    QPointer<TRichEditCtrl> kept = new TRichEditCtrl(pane, QString());
    QPointer<TRichEditCtrl> early = new TRichEditCtrl(pane, QString());
    delete early.data();  // a user may free its writer first
    kept->AddOk(QStringLiteral("x"));
    QCOMPARE(pane->View().lines.size(), size_t(2));
    delete pane;
    QVERIFY(kept.isNull());
  }

  // Entries posted from another thread after the pane has gone are dropped, not delivered to a
  // freed pane.
  void entriesAfterPaneGoneAreDropped() {
    auto* pane = new TRecordingLogPane;
    std::shared_ptr<TLogQueue> queue = pane->Queue();
    delete pane;
    const TrLogLine late{QStringLiteral("late"), TrLogColour::WindowText(), false, 8};
    std::thread([queue, late] { queue->Post(TrLogEntry{{late}}); }).join();
    QCoreApplication::processEvents();
    QVERIFY(queue.use_count() == 1);
  }

  void batchedPaneAppliesInOneBlock() {
    TRecordingLogPane pane;
    pane.SetBatchIntervalMs(20);
    auto* log = new TRichEditCtrl(&pane, QString());
    log->SetHeadFilter(TsetHeadType{});
    for (int i = 0; i < 50; ++i)
      log->AddOk(QString::number(i));
    QCOMPARE(pane.View().lines.size(), size_t(0));
    QTRY_COMPARE(pane.View().lines.size(), size_t(50));
    QCOMPARE(pane.View().iUpdateBlocks, 1);
    QCOMPARE(pane.View().Texts().last(), QStringLiteral("49"));
  }

  // A flood of entries is applied a share per turn of the event loop: timers and painting go on
  // while the pane catches up, order is kept, and Flush() still applies everything at once.
  void floodLeavesTheLoopRunning() {
    struct TSlowView : TRecordingLogView {
      void AppendLine(const TrLogLine& ALine) override {
        QElapsedTimer t;
        t.start();
        while (t.nsecsElapsed() < 50000) {
        }
        TRecordingLogView::AppendLine(ALine);
      }
    } view;
    TLogPane pane(&view);
    auto* log = new TRichEditCtrl(&pane, QString());
    log->SetHeadFilter(TsetHeadType{});
    constexpr int cEntries = 2000;  // about 100 ms of appending
    std::thread([log] {
      for (int i = 0; i < cEntries; ++i)
        log->AddOk(QString::number(i));
    }).join();
    int ticksWhileBehind = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      if (view.lines.size() > 0 && view.lines.size() < size_t(cEntries))
        ++ticksWhileBehind;
    });
    tick.start(1);
    QTRY_COMPARE_WITH_TIMEOUT(view.lines.size(), size_t(cEntries), 20000);
    QVERIFY2(ticksWhileBehind >= 2, qPrintable(QString::number(ticksWhileBehind)));
    for (int i = 0; i < cEntries; ++i)
      QCOMPARE(view.lines[size_t(i)].sText, QString::number(i));

    std::thread([log] {
      for (int i = 0; i < cEntries; ++i)
        log->AddOk(QStringLiteral("b"));
    }).join();
    pane.Flush();
    QCOMPARE(view.lines.size(), size_t(2 * cEntries));
    QCOMPARE(view.iMisplacedAppends, 0);
  }

  void consoleRendering_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");  // -1: head line
    QTest::addColumn<bool>("coloured");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain warn") << "w" << int(ltWarn) << false << QByteArray("w");
    QTest::newRow("red bold warn") << "w" << int(ltWarn) << true << QByteArray("\x1b[1;31mw\x1b[0m");
    QTest::newRow("blue tx") << "t" << int(ltTx) << true << QByteArray("\x1b[34mt\x1b[0m");
    QTest::newRow("green ok") << "o" << int(ltOk) << true << QByteArray("\x1b[1;32mo\x1b[0m");
    QTest::newRow("bold window text") << "h" << int(ltHint) << true << QByteArray("\x1b[1mh\x1b[0m");
    QTest::newRow("head plain") << ">[Tx ->]" << -1 << true << QByteArray(">[Tx ->]");
    QTest::newRow("each line coloured") << "a\nb" << int(ltRxErr) << true
                                        << QByteArray("\x1b[1;31ma\x1b[0m\n\x1b[1;31mb\x1b[0m");
    QTest::newRow("controls escaped") << QString::fromLatin1("\x1b[2J\x07ok\t\x7f") << int(ltRxOk) << false
                                      << QByteArray("\\x1B[2J\\x07ok\t\\x7F");
    QTest::newRow("utf-8") << QStringLiteral("端口") << int(ltHint) << false << QStringLiteral("端口").toUtf8();
  }

  void consoleRendering() {
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(bool, coloured);
    QFETCH(QByteArray, bytes);
    TrLogLine line{text, TrLogColour::WindowText(), false, 8};
    if (kind >= 0) {
      const TrLineLook& look = TRichEditCtrl::LineLook(TeLineType(kind));
      line.colour = look.colour;
      line.bBold = look.bBold;
    }
    QCOMPARE(TConsoleLogView::Render(line, coloured), bytes);
  }

  // The console pane writes plain text to a file (not a terminal) and flushes what is queued
  // when it goes.
  void consolePaneToFile() {
    QTemporaryFile file;
    QVERIFY(file.open());
    FILE* stream = fdopen(dup(file.handle()), "w");
    QVERIFY(stream);
    {
      TConsoleLogPane pane(stream);
      QVERIFY(!pane.View().Coloured());
      auto* log = new TRichEditCtrl(&pane, QString());
      log->SetHeadFilter(TsetHeadType{htLineType});
      log->AddWarn(QStringLiteral("first"));
      std::thread([log] { log->AddOk(QStringLiteral("from a thread")); }).join();
    }
    fclose(stream);
    file.seek(0);
    QCOMPARE(file.readAll(), QByteArray(">[Warn]\nfirst\n>[Success]\nfrom a thread\n"));
  }
};

QTEST_GUILESS_MAIN(TstRichEditCtrl)
#include "tst_richeditctrl.moc"
