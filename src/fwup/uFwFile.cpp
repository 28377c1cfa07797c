#include "uFwFile.h"
#include "support/uCoreText.h"

#include <QFile>
#include <QMutex>

#include <algorithm>

// The open file, shared by the readers: one position, so each read seeks first, under a lock.
struct TFwFile::TShared {
    QMutex Mx;
    QFile File;
};

namespace {

class TFwReader : public QIODevice {
public:
    TFwReader(std::shared_ptr<TFwFile::TShared> AShared, qint64 AiFrom, qint64 AiEnd);
    bool isSequential() const override { return false; }
    qint64 size() const override { return FiEnd - FiFrom; }

protected:
    qint64 readData(char *APData, qint64 AiMax) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<TFwFile::TShared> FShared;
    qint64 FiFrom;
    qint64 FiEnd;
};

} // namespace

TFwReader::TFwReader(std::shared_ptr<TFwFile::TShared> AShared, qint64 AiFrom, qint64 AiEnd)
    : FShared(std::move(AShared)), FiFrom(AiFrom), FiEnd(std::max(AiFrom, AiEnd))
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 TFwReader::readData(char *APData, qint64 AiMax)
{
    const qint64 at = FiFrom + pos();
    const qint64 want = std::min(AiMax, FiEnd - at);
    if (want <= 0)
        return 0;
    QMutexLocker lock(&FShared->Mx);
    QFile &f = FShared->File;
    if (!f.seek(at)) {
        setErrorString(f.errorString());
        return -1;
    }
    const qint64 n = f.read(APData, want);
    if (n < 0) {
        setErrorString(f.errorString());
        return -1;
    }
    if (n == 0) {
        setErrorString(CoreTr("uFwFile", "the file became shorter than %1 bytes while it was served").arg(FiEnd));
        return -1;
    }
    return n;
}

std::shared_ptr<TFwFile> TFwFile::Open(const QString &AsFileName, QString *AsError)
{
    auto shared = std::make_shared<TShared>();
    shared->File.setFileName(AsFileName);
    if (!shared->File.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (AsError)
            *AsError = shared->File.errorString();
        return nullptr;
    }
    std::shared_ptr<TFwFile> fw(new TFwFile);
    fw->FsFileName = AsFileName;
    fw->FiSize = shared->File.size();
    fw->FShared = std::move(shared);
    return fw;
}

TFwFile::~TFwFile() = default;

QByteArray TFwFile::Head(int AiCount) const
{
    QByteArray out(std::max(0, AiCount), Qt::Uninitialized);
    auto reader = Reader(0);
    const qint64 n = reader->read(out.data(), out.size());
    out.resize(n > 0 ? int(n) : 0);
    return out;
}

std::unique_ptr<QIODevice> TFwFile::Reader(qint64 AiFrom) const
{
    return std::make_unique<TFwReader>(FShared, std::clamp<qint64>(AiFrom, 0, FiSize), FiSize);
}
