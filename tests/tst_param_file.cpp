// Parameter files and import packets: the file format both ways, files of other editors, files
// that cannot be read or written, and how lines are packed into packets.
#include "support/uParamFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TstParamFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void written_data();
    void written();
    void read_data();
    void read();
    void failuresKeepWhatWasThere();
    void lines_data();
    void lines();
    void packets_data();
    void packets();
};

void TstParamFile::written_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("nothing: BOM only") << QString() << QByteArray("\xFF\xFE", 2);
    QTest::newRow("two commands") << QStringLiteral("AT+A=1\rAT+B=x y\r")
                                  << QByteArray("\xFF\xFE" "A\0T\0+\0A\0=\0" "1\0\r\0\n\0"
                                                "A\0T\0+\0B\0=\0x\0 \0y\0\r\0\n\0", 2 + 36);
    QTest::newRow("LF and no break at the end") << QStringLiteral("a\nb") << QByteArray("\xFF\xFE" "a\0\r\0\n\0b\0", 10);
    QTest::newRow("Chinese") << QStringLiteral("名\r\n") << QByteArray("\xFF\xFE" "\x0D\x54\r\0\n\0", 8);
}

void TstParamFile::written()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString name = dir.filePath("out.txt");
    QVERIFY(WriteParamFile(name, text));
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
    // And back: the text with CR LF line ends.
    QString back;
    QVERIFY(ReadParamFile(name, back));
    QString crlf = text;
    crlf.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
    QCOMPARE(back, crlf);
}

void TstParamFile::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("UTF-16 LE with BOM") << QByteArray("\xFF\xFE" "A\0=\0" "1\0\r\0\n\0", 12) << "A=1\r\n";
    QTest::newRow("UTF-16 LE without BOM") << QByteArray("A\0=\0" "1\0", 6) << "A=1";
    QTest::newRow("UTF-8 of another editor") << QByteArray("AT+NAME=模块\r\nAT+B=2\r\n") << "AT+NAME=模块\r\nAT+B=2\r\n";
    QTest::newRow("UTF-8 with its BOM") << QByteArray("\xEF\xBB\xBF" "AT+B=2\n") << "AT+B=2\n";
    QTest::newRow("odd last byte dropped") << QByteArray("\xFF\xFE" "A\0B", 5) << "A";
    QTest::newRow("empty file") << QByteArray() << QString();
}

void TstParamFile::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QFile f(dir.filePath("in.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QString got = "old";
    QString error;
    QVERIFY2(ReadParamFile(f.fileName(), got, &error), qPrintable(error));
    QCOMPARE(got, text);
}

void TstParamFile::failuresKeepWhatWasThere()
{
    QTemporaryDir dir;
    QString error;
    QString text = "kept";
    QVERIFY(!ReadParamFile(dir.filePath("missing.txt"), text, &error));
    QCOMPARE(text, QStringLiteral("kept"));
    QVERIFY2(error.contains("missing.txt") && error.contains("No such file"), qPrintable(error));

    // A file that exists but cannot be written over: the old content stays whole.
    const QString name = dir.filePath("locked.txt");
    QVERIFY(WriteParamFile(name, "AT+A=1\r"));
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool root = ::geteuid() == 0;
    error.clear();
    const bool written = WriteParamFile(name, "AT+B=2\r", &error);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!root) {
        QVERIFY(!written);
        QVERIFY2(!error.isEmpty(), "no reason given");
        QVERIFY(ReadParamFile(name, text));
        QCOMPARE(text, QStringLiteral("AT+A=1\r\n"));
    }
    // A folder that does not exist, or a name that is a folder: refused with the reason.
    error.clear();
    QVERIFY(!WriteParamFile(dir.filePath("no/such/dir/x.txt"), "a", &error));
    QVERIFY(!error.isEmpty());
    error.clear();
    QVERIFY(!WriteParamFile(dir.path(), "a", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!ReadParamFile(dir.path(), text, &error));
}

void TstParamFile::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one line, no break") << "a" << QStringList{"a"};
    QTest::newRow("break at the end") << "a\r\n" << QStringList{"a"};
    QTest::newRow("empty line inside") << "a\n\nb" << QStringList{"a", "", "b"};
    QTest::newRow("CR, LF, CR LF") << "a\rb\nc\r\nd" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("only a break") << "\n" << QStringList{""};
}

void TstParamFile::lines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(ParamTextLines(text), lines);
}

void TstParamFile::packets_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("max");
    QTest::addColumn<QStringList>("packets");

    const QString l40a(40, 'a'), l40b(40, 'b'), l40c(40, 'c');
    QTest::newRow("100 with three 40-character lines")
        << QStringList{l40a, l40b, l40c} << 100 << QStringList{l40a + "\r\n" + l40b + "\r\n", l40c + "\r\n"};
    QTest::newRow("limit 2: one line each") << QStringList{"A", "B", "C"} << 2
                                            << QStringList{"A\r\n", "B\r\n", "C\r\n"};
    QTest::newRow("a long line alone and whole")
        << QStringList{"x", QString(150, 'L'), "y"} << 100 << QStringList{"x\r\n", QString(150, 'L') + "\r\n", "y\r\n"};
    QTest::newRow("empty line as CR LF") << QStringList{"a", "", "b"} << 100 << QStringList{"a\r\n\r\nb\r\n"};
    QTest::newRow("exactly full") << QStringList{"abc", "de"} << 9 << QStringList{"abc\r\nde\r\n"};
    QTest::newRow("no lines") << QStringList() << 100 << QStringList();
}

void TstParamFile::packets()
{
    QFETCH(QStringList, lines);
    QFETCH(int, max);
    QFETCH(QStringList, packets);
    QCOMPARE(ParamPackets(lines, max), packets);
}

QTEST_MAIN(TstParamFile)
#include "tst_param_file.moc"
