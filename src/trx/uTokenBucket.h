#pragma once
// Pacing of a sender: tokens flow in at a fixed rate and each datagram takes one. The bucket
// holds at most a burst's worth, so a sender that was held up (a busy event loop) catches up
// by at most that much at once instead of flooding. The clock can be replaced (tests).

#include <QtGlobal>

#include <functional>

class TTokenBucket
{
public:
    // Microseconds since any fixed point; never goes back.
    using TClock = std::function<qint64()>;
    static qint64 SteadyUs();

    // AdRate tokens a second (above 0); AdBurst the most held (at least 1). A null clock is
    // SteadyUs. The bucket starts with one token.
    TTokenBucket(double AdRate, double AdBurst, TClock AClock = nullptr);

    // Refills from the clock, then takes up to AiMax whole tokens; returns how many it took.
    int Take(int AiMax);
    // Microseconds until the next whole token is there (0 when one is there now).
    qint64 UsUntilNext();
    double Rate() const { return FdRate; }
    double Burst() const { return FdBurst; }

private:
    void Refill();
    qint64 Now() const;

    double FdRate;
    double FdBurst;
    TClock FClock;
    double FdTokens = 1;
    qint64 FiLastUs;
};
