#include "uProgressReader.h"
#include "support/uCoreText.h"

TProgressReader::TProgressReader(std::unique_ptr<QIODevice> AInner, std::shared_ptr<TrFwUpProgress> AProgress)
    : FInner(std::move(AInner)), FProgress(std::move(AProgress))
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 TProgressReader::readData(char *APData, qint64 AiMax)
{
    if (FProgress->bCancel) {
        setErrorString(CoreTr("uProgressReader", "the upgrade was cancelled"));
        return -1;
    }
    const qint64 n = FInner->read(APData, AiMax);
    if (n < 0) {
        setErrorString(FInner->errorString());
        return -1;
    }
    FProgress->uiBytes += quint64(n);
    return n;
}
