#pragma once
// Cuts a stream of received bytes into read chunks on the event loop: a chunk ends when it
// holds AiMaxChunk bytes, or when no further byte arrives within the read interval.
#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <functional>

class TReadChunker : public QObject
{
public:
    using TChunkEvent = std::function<void(const QByteArray &AChunk)>;
    // Called when the interval ran out; it may feed bytes that are already waiting.
    using TPollEvent = std::function<void()>;

    static constexpr int DefMaxChunk = 1024;

    explicit TReadChunker(QObject *AOwner = nullptr, int AiMaxChunk = DefMaxChunk);

    int iInterval() const { return FiInterval; }
    void SetInterval(int AiMs);
    int iMaxChunk() const { return FiMaxChunk; }
    int iPending() const { return int(FPending.size()); }

    void SetOnChunk(TChunkEvent AEvent) { FOnChunk = std::move(AEvent); }
    void SetOnPoll(TPollEvent AEvent) { FOnPoll = std::move(AEvent); }

    // Bytes that arrived just now: full chunks go out at once, the rest waits for the interval.
    void Feed(const QByteArray &ABytes);
    // Hands out whatever is pending now (the port closes or is lost).
    void Flush();
    // Drops whatever is pending.
    void Clear();

private:
    void IntervalElapsed();
    void Deliver(const QByteArray &AChunk);

    QTimer FTimer;
    QByteArray FPending;
    int FiInterval = 20;
    int FiMaxChunk;
    TChunkEvent FOnChunk;
    TPollEvent FOnPoll;
};
