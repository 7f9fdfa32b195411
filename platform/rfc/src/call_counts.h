// Per-function call counters of the table and structure functions, read by tests through
// rfc32CallCount.
#pragma once

#include <atomic>

namespace rfc32 {

#define RFC32_COUNTED_FUNCTIONS(X) \
    X(ItCreate)                    \
    X(ItDelete)                    \
    X(ItFree)                      \
    X(ItFill)                      \
    X(ItAppLine)                   \
    X(ItInsLine)                   \
    X(ItDelLine)                   \
    X(ItGetLine)                   \
    X(ItCpyLine)                   \
    X(ItPutLine)                   \
    X(RfcInstallStructure)

enum class Counted {
#define RFC32_COUNTED_ENUM(name) name,
    RFC32_COUNTED_FUNCTIONS(RFC32_COUNTED_ENUM)
#undef RFC32_COUNTED_ENUM
    Count
};

extern std::atomic<unsigned long> callCounts[static_cast<int>(Counted::Count)];

inline void countCall(Counted function) {
    callCounts[static_cast<int>(function)].fetch_add(1, std::memory_order_relaxed);
}

}  // namespace rfc32
