// Parameter files: the export format on disk, reading files from other editors, and the
// packets an import is sent in.
#include "session/uParamFile.h"

#include <QTemporaryDir>
#include <QtTest>

class TestParamFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportBytes_data();
    void exportBytes();
    void writeThenRead();
    void writeFailures();
    void decode_data();
    void decode();
    void readFailures();
    void splitLines_data();
    void splitLines();
    void packets_data();
    void packets();
    void pauseBetweenPackets();
};

// What the system says when AsPath cannot be opened so: the same kind of failure must be
// reported in the same words, whatever the platform's words are.
static QString SystemReason(const QString &AsPath, QIODevice::OpenMode AMode)
{
    QFile probe(AsPath);
    return probe.open(AMode) ? QStringLiteral("(opened)") : probe.errorString();
}

static QByteArray Utf16Le(const QString &AText)
{
    QByteArray b;
    for (const QChar c : AText) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

static const QByteArray cBom("\xFF\xFE", 2);

void TestParamFile::exportBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("nothing: the mark alone") << QString() << cBom;
    const QByteArray two = cBom + Utf16Le(QStringLiteral("AT+UART=9600,8\r\nAT+WANN=STATIC\r\n"));
    QTest::newRow("generated text, CR ends") << TParamFile::ExportLine("UART", "9600,8") + TParamFile::ExportLine("WANN", "STATIC")
                                             << two;
    QTest::newRow("pane text, LF ends") << QStringLiteral("AT+UART=9600,8\nAT+WANN=STATIC\n") << two;
    QTest::newRow("CR LF kept as one break") << QStringLiteral("AT+UART=9600,8\r\nAT+WANN=STATIC\r\n") << two;
    QTest::newRow("Chinese value, no end") << QStringLiteral("AT+NAME=模块") << cBom + Utf16Le(QStringLiteral("AT+NAME=模块"));
}

void TestParamFile::exportBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(TParamFile::EncodeExport(text), bytes);
}

void TestParamFile::writeThenRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("20260101_120000.txt");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older and longer file that must be replaced entirely");
    old.close();

    const QString text = TParamFile::ExportLine("UART", "115200,8,1,NONE,NFC") + TParamFile::ExportLine("NAME", "模块 A");
    QString error;
    QVERIFY2(TParamFile::WriteExportFile(path, text, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), TParamFile::EncodeExport(text));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"20260101_120000.txt"}); // no temporary left

    QString read;
    TeParamFileEncoding enc = peUtf8;
    QVERIFY2(TParamFile::ReadImportFile(path, &read, &error, &enc), qPrintable(error));
    QCOMPARE(enc, peUtf16Le);
    QCOMPARE(TParamFile::SplitLines(read), (QStringList{"AT+UART=115200,8,1,NONE,NFC", "AT+NAME=模块 A"}));
}

void TestParamFile::writeFailures()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!TParamFile::WriteExportFile(dir.filePath("missing/x.txt"), "AT+A=1\r", &error));
    QVERIFY2(error.contains("missing/x.txt") && error.contains(SystemReason(dir.filePath("missing/x.txt"), QIODevice::WriteOnly)),
             qPrintable(error));
    error.clear();
    QVERIFY(!TParamFile::WriteExportFile(dir.path(), "AT+A=1\r", &error));
    QVERIFY2(error.contains("folder"), qPrintable(error));
    error.clear();
    QVERIFY(!TParamFile::WriteExportFile("  ", "AT+A=1\r", &error));
    QVERIFY(!error.isEmpty());
    // A path through a file is refused by the system; the file in the way is untouched.
    const QString blocker = dir.filePath("blocker");
    QFile b(blocker);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write("keep");
    b.close();
    error.clear();
    QVERIFY(!TParamFile::WriteExportFile(blocker + "/x.txt", "AT+A=1\r", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), QByteArray("keep"));
}

void TestParamFile::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    const QString t = QStringLiteral("AT+UART=9600\r\nAT+NAME=模块\r\n");
    QTest::newRow("UTF-16 LE, mark skipped") << cBom + Utf16Le(t) << true << t << int(peUtf16Le);
    QTest::newRow("UTF-16 LE without mark") << Utf16Le(t) << true << t << int(peUtf16Le);
    QByteArray be("\xFE\xFF", 2);
    for (const QChar c : t) {
        be.append(char(c.unicode() >> 8));
        be.append(char(c.unicode() & 0xFF));
    }
    QTest::newRow("UTF-16 BE with its mark") << be << true << t << int(peUtf16Be);
    QTest::newRow("UTF-8 without mark") << t.toUtf8() << true << t << int(peUtf8);
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + t.toUtf8() << true << t << int(peUtf8);
    QTest::newRow("plain ASCII") << QByteArray("AT+A=1\nAT+B=2") << true << QStringLiteral("AT+A=1\nAT+B=2") << int(peUtf8);
    QTest::newRow("empty file") << QByteArray() << true << QString() << int(peUtf8);
    QTest::newRow("mark alone") << cBom << true << QString() << int(peUtf16Le);
    // A GBK-encoded Chinese value: not UTF-8, no NUL byte, so refused instead of sent as "?".
    QTest::newRow("GBK text refused") << QByteArray("AT+NAME=\xC4\xA3\xBF\xE9\r\n") << false << QString() << 0;
    QTest::newRow("UTF-16 cut in a character") << cBom + Utf16Le("AT+A=1").left(11) << false << QString() << 0;
}

void TestParamFile::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QString out = QStringLiteral("unchanged");
    QString error;
    TeParamFileEncoding enc = TeParamFileEncoding(-1);
    QCOMPARE(TParamFile::DecodeImport(bytes, &out, &error, &enc), ok);
    if (ok) {
        QCOMPARE(out, text);
        QCOMPARE(int(enc), encoding);
    } else {
        QCOMPARE(out, QStringLiteral("unchanged"));
        QVERIFY(error.contains("UTF"));
    }
}

void TestParamFile::readFailures()
{
    QTemporaryDir dir;
    QString text, error;
    QVERIFY(!TParamFile::ReadImportFile(dir.filePath("absent.txt"), &text, &error));
    QVERIFY2(error.contains("absent.txt") && error.contains(SystemReason(dir.filePath("absent.txt"), QIODevice::ReadOnly)),
             qPrintable(error));
    QVERIFY(!TParamFile::ReadImportFile(dir.path(), &text, &error));
    QVERIFY2(error.contains("folder"), qPrintable(error));
    QFile gbk(dir.filePath("gbk.txt"));
    QVERIFY(gbk.open(QIODevice::WriteOnly));
    gbk.write("AT+NAME=\xC4\xA3\xBF\xE9\r\n");
    gbk.close();
    QVERIFY(!TParamFile::ReadImportFile(gbk.fileName(), &text, &error));
    QVERIFY2(error.contains("gbk.txt") && error.contains("neither UTF-16 nor UTF-8"), qPrintable(error));
}

void TestParamFile::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF ends") << "AT+A=1\r\nAT+B=2\r\n" << QStringList{"AT+A=1", "AT+B=2"};
    QTest::newRow("mixed ends, none last") << "a\rb\nc\r\nd" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("empty line inside") << "a\r\n\r\nb\r\n" << QStringList{"a", "", "b"};
    QTest::newRow("a single break") << "\r\n" << QStringList{""};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestParamFile::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(TParamFile::SplitLines(text), lines);
}

void TestParamFile::packets_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("packets");
    const QString l40a = "AT+A=" + QString(35, u'1'), l40b = "AT+B=" + QString(35, u'2'), l40c = "AT+C=" + QString(35, u'3');
    QTest::newRow("three 40-character lines in 100") << QStringList{l40a, l40b, l40c} << 100
                                                     << QStringList{l40a + "\r\n" + l40b + "\r\n", l40c + "\r\n"};
    QTest::newRow("exactly full packet") << QStringList{l40a, l40b} << 84 << QStringList{l40a + "\r\n" + l40b + "\r\n"};
    QTest::newRow("default limit 2: one line each") << QStringList{"AT+A=1", "AT+B=2", "AT+C=3"} << 2
                                                    << QStringList{"AT+A=1\r\n", "AT+B=2\r\n", "AT+C=3\r\n"};
    QTest::newRow("limit 0") << QStringList{"AT+A=1", "AT+B=2"} << 0 << QStringList{"AT+A=1\r\n", "AT+B=2\r\n"};
    const QString longLine = "AT+NOTE=" + QString(60, u'x');
    QTest::newRow("a long line alone, whole, in its place") << QStringList{"AT+A=1", "AT+B=2", longLine, "AT+C=3"} << 20
                                                             << QStringList{"AT+A=1\r\nAT+B=2\r\n", longLine + "\r\n", "AT+C=3\r\n"};
    QTest::newRow("a long first line") << QStringList{longLine, "AT+C=3"} << 20 << QStringList{longLine + "\r\n", "AT+C=3\r\n"};
    QTest::newRow("empty line inside a packet") << QStringList{"AT+A=1", "", "AT+B=2"} << 100
                                                << QStringList{"AT+A=1\r\n\r\nAT+B=2\r\n"};
    QTest::newRow("empty line alone") << QStringList{""} << 2 << QStringList{"\r\n"};
    QTest::newRow("no lines") << QStringList{} << 100 << QStringList{};
}

void TestParamFile::packets()
{
    QFETCH(QStringList, lines);
    QFETCH(int, limit);
    QFETCH(QStringList, packets);
    QCOMPARE(TParamFile::PackLines(lines, limit), packets);
}

void TestParamFile::pauseBetweenPackets()
{
    QStringList events;
    auto send = [&](const QString &APacket) { events << "send " + APacket.trimmed(); };
    auto pause = [&] { events << "pause"; };
    TParamFile::SendPackets({"a\r\n", "b\r\n", "c\r\n"}, send, pause);
    QCOMPARE(events, (QStringList{"send a", "pause", "send b", "pause", "send c"}));
    events.clear();
    TParamFile::SendPackets({"a\r\n"}, send, pause);
    QCOMPARE(events, QStringList{"send a"});
    events.clear();
    TParamFile::SendPackets({}, send, pause);
    QVERIFY(events.isEmpty());
}

QTEST_GUILESS_MAIN(TestParamFile)
#include "tst_paramfile.moc"
