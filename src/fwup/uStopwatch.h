#pragma once
// A stopwatch: runs between Start and Stop; Reset zeroes it.

#include <QElapsedTimer>

class TStopwatch {
public:
    void Reset() { FiAccumMs = 0; if (FbRunning) FTimer.restart(); }
    void Start() { if (!FbRunning) { FTimer.start(); FbRunning = true; } }
    void Stop() { if (FbRunning) { FiAccumMs += FTimer.elapsed(); FbRunning = false; } }
    bool IsRunning() const { return FbRunning; }
    qint64 ElapsedMs() const { return FiAccumMs + (FbRunning ? FTimer.elapsed() : 0); }
    qint64 ElapsedSeconds() const { return ElapsedMs() / 1000; }

private:
    QElapsedTimer FTimer;
    qint64 FiAccumMs = 0;
    bool FbRunning = false;
};
