// Invariant check for fuzz targets: a failed check aborts, which libFuzzer reports as a
// crash (and ctest then fails).
#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                                     \
    do {                                                                                     \
        if (!(cond)) {                                                                       \
            std::fprintf(stderr, "invariant failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)

// Input bytes as text, one character per byte.
inline QString FuzzText(const uint8_t *AData, size_t ASize)
{
    return QString::fromLatin1(reinterpret_cast<const char *>(AData), qsizetype(ASize));
}

// Input bytes as UTF-16 text (pairs of bytes), to reach characters above U+00FF.
inline QString FuzzWideText(const uint8_t *AData, size_t ASize)
{
    return QString(reinterpret_cast<const QChar *>(AData), qsizetype(ASize / 2));
}
