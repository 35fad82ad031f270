#pragma once

#include <cstdio>
#include <cstdlib>

// An invariant of the code under test: broken, it aborts, and libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// The fuzzer's bytes as Qt bytes.
#define FUZZ_BYTES(data, size) QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))
