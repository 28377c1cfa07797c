#include "trx/uTokenBucket.h"

#include <algorithm>
#include <chrono>
#include <cmath>

qint64 TTokenBucket::SteadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TTokenBucket::TTokenBucket(double AdRate, double AdBurst, TClock AClock)
    : FdRate(AdRate > 0 ? AdRate : 1), FdBurst(std::max(1.0, AdBurst)), FClock(std::move(AClock)), FiLastUs(Now())
{
}

qint64 TTokenBucket::Now() const
{
    return FClock ? FClock() : SteadyUs();
}

void TTokenBucket::Refill()
{
    const qint64 now = Now();
    if (now > FiLastUs) {
        FdTokens = std::min(FdBurst, FdTokens + double(now - FiLastUs) * FdRate / 1e6);
        FiLastUs = now;
    }
}

int TTokenBucket::Take(int AiMax)
{
    Refill();
    // A hair of tolerance: 2,000 a second over 1 ms must give 2, not 1.999999.
    const int n = std::min(AiMax, int(std::floor(FdTokens + 1e-9)));
    if (n <= 0)
        return 0;
    FdTokens = std::max(0.0, FdTokens - n);
    return n;
}

qint64 TTokenBucket::UsUntilNext()
{
    Refill();
    if (FdTokens + 1e-9 >= 1)
        return 0;
    return qint64(std::ceil((1 - FdTokens) * 1e6 / FdRate));
}
