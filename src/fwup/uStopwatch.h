#pragma once
// A stopwatch: runs between Start and Stop; Reset zeroes it. It reads a clock that tests may
// replace, so that a time limit can be passed without waiting for it.

#include <QtGlobal>

#include <chrono>
#include <functional>

class TStopwatch {
public:
    // Milliseconds since any fixed point; never goes back.
    using TClock = std::function<qint64()>;

    static qint64 SteadyMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // A null clock means SteadyMs. Change the clock only while the stopwatch is stopped.
    void SetClock(TClock AClock) { FClock = std::move(AClock); }

    void Reset() { FiAccumMs = 0; if (FbRunning) FiStartMs = Now(); }
    void Start() { if (!FbRunning) { FiStartMs = Now(); FbRunning = true; } }
    void Stop() { if (FbRunning) { FiAccumMs += Now() - FiStartMs; FbRunning = false; } }
    bool IsRunning() const { return FbRunning; }
    qint64 ElapsedMs() const { return FiAccumMs + (FbRunning ? Now() - FiStartMs : 0); }
    qint64 ElapsedSeconds() const { return ElapsedMs() / 1000; }

private:
    qint64 Now() const { return FClock ? FClock() : SteadyMs(); }

    TClock FClock;
    qint64 FiStartMs = 0;
    qint64 FiAccumMs = 0;
    bool FbRunning = false;
};
