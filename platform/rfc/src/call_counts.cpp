/*
 * Holds the shared call counters and answers rfc32CallCount by comparing the asked name with the
 * spelling of each counted function in turn; NULL and any name outside the list give 0.
 */
#include "call_counts.h"

#include <cstring>

#include "rfc32_tables.h"

namespace rfc32 {

std::atomic<unsigned long> callCounts[static_cast<int>(Counted::Count)];

}  // namespace rfc32

extern "C" unsigned long rfc32CallCount(const char *function) {
    if (function == nullptr) return 0;
// Expands to one strcmp per listed function, so a lookup tries the names in list order and returns
// at the first match.
#define RFC32_COUNT_LOOKUP(name)                                                 \
    if (std::strcmp(function, #name) == 0) {                                     \
        return rfc32::callCounts[static_cast<int>(rfc32::Counted::name)].load(); \
    }
    RFC32_COUNTED_FUNCTIONS(RFC32_COUNT_LOOKUP)
#undef RFC32_COUNT_LOOKUP
    return 0;
}
