#pragma once
// The firmware file of one upgrade run, opened once when the run starts and kept open until
// it ends: what the run checked (its 4-byte identifier, its size) is what the module gets,
// whatever happens to the file's name meanwhile. Each read request gets a reader of its own
// over the same open file.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

class TFwFile {
public:
    // Opens AsFileName for reading; nullptr, with the system's reason in AsError, when it
    // cannot be opened.
    static std::shared_ptr<TFwFile> Open(const QString &AsFileName, QString *AsError = nullptr);
    ~TFwFile();

    QString sFileName() const { return FsFileName; }
    // The size when the file was opened; the file is served up to there.
    qint64 Size() const { return FiSize; }
    // The first AiCount bytes (fewer when the file is shorter or cannot be read).
    QByteArray Head(int AiCount) const;
    // A reader of the bytes from AiFrom up to Size(), with its own position, on any thread.
    // A read error of the file, or a file that has become shorter than Size(), is a read
    // error of the reader (read() gives -1 and errorString() says why), never an early end.
    std::unique_ptr<QIODevice> Reader(qint64 AiFrom) const;

    // The open file the readers share (inside uFwFile.cpp).
    struct TShared;

private:
    TFwFile() = default;
    QString FsFileName;
    qint64 FiSize = 0;
    std::shared_ptr<TShared> FShared;
};
