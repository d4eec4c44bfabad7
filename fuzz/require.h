#pragma once

#include <cstdio>
#include <cstdlib>

// A claim about the helper under test. When it fails the target aborts, and libFuzzer keeps the
// input that made it fail.
inline void require(bool holds, const char *claim)
{
    if (holds)
        return;
    std::fprintf(stderr, "claim failed: %s\n", claim);
    std::abort();
}
