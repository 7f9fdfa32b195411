// Per-function call counters of the table, structure and client functions, read by tests
// through rfc32CallCount.
#pragma once

#include <atomic>

namespace rfc32 {

// The one list of counted functions: the enum below and the name lookup in call_counts.cpp are
// both generated from it, so adding a function here gives it both a counter and a name that tests
// can ask for.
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
    X(RfcInstallStructure)         \
    X(RfcOpenEx)                   \
    X(RfcClose)                    \
    X(RfcAbort)                    \
    X(RfcCall)                     \
    X(RfcCallReceive)              \
    X(RfcReceive)                  \
    X(RfcIndirectCallEx)           \
    X(RfcIndirectCalls)            \
    X(RfcCreateTransID)            \
    X(RfcConfirmTransID)           \
    X(RfcConfirmTransIDs)          \
    X(RfcListen)                   \
    X(RfcSetCodePage)              \
    X(RfcSetTrace)                 \
    X(RfcGetInterface)             \
    X(RfcSendUnit)                 \
    X(RfcTxStart)                  \
    X(RfcTxCommit)                 \
    X(RfcTxPrepareToCommit)        \
    X(RfcTxAbort)

// Count comes after the last listed name, so its value is the number of listed functions (31) and
// sizes the counter array.
enum class Counted {
#define RFC32_COUNTED_ENUM(name) name,
    RFC32_COUNTED_FUNCTIONS(RFC32_COUNTED_ENUM)
#undef RFC32_COUNTED_ENUM
        Count
};

// The counters have static storage, so each one starts at zero.
extern std::atomic<unsigned long> callCounts[static_cast<int>(Counted::Count)];

inline void countCall(Counted function) {
    // Relaxed order is enough because the counters are only totals read by tests; the atomic add
    // still keeps concurrent calls from losing counts.
    callCounts[static_cast<int>(function)].fetch_add(1, std::memory_order_relaxed);
}

}  // namespace rfc32
