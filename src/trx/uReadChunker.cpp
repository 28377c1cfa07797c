#include "uReadChunker.h"

#include <QPointer>

TReadChunker::TReadChunker(QObject *AOwner, int AiMaxChunk)
    : QObject(AOwner), FiMaxChunk(AiMaxChunk > 0 ? AiMaxChunk : DefMaxChunk)
{
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTimer, &QTimer::timeout, this, [this] { IntervalElapsed(); });
}

void TReadChunker::SetInterval(int AiMs)
{
    FiInterval = AiMs < 0 ? 0 : AiMs;
    if (FTimer.isActive())
        FTimer.start(FiInterval);
}

void TReadChunker::Feed(const QByteArray &ABytes)
{
    if (ABytes.isEmpty())
        return;
    FPending.append(ABytes);
    QPointer<TReadChunker> alive(this);
    // A handler may pump events and so feed or flush again; every chunk is taken out of
    // FPending before it is handed on, so nested calls never see it twice.
    while (alive && FPending.size() >= FiMaxChunk) {
        QByteArray chunk = FPending.left(FiMaxChunk);
        FPending.remove(0, FiMaxChunk);
        Deliver(chunk);
    }
    if (!alive)
        return;
    if (FPending.isEmpty())
        FTimer.stop();
    else
        FTimer.start(FiInterval);
}

void TReadChunker::Flush()
{
    FTimer.stop();
    if (FPending.isEmpty())
        return;
    QByteArray chunk;
    chunk.swap(FPending);
    Deliver(chunk);
}

void TReadChunker::Clear()
{
    FTimer.stop();
    FPending.clear();
}

void TReadChunker::IntervalElapsed()
{
    // Bytes may already wait unread when the event loop comes late to this timer; they are
    // part of the current read, so fetch them first. Feeding restarts the timer.
    if (FOnPoll) {
        QPointer<TReadChunker> alive(this);
        FOnPoll();
        if (!alive || FTimer.isActive())
            return;
    }
    Flush();
}

void TReadChunker::Deliver(const QByteArray &AChunk)
{
    if (FOnChunk)
        FOnChunk(AChunk);
}
