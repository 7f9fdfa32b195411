// BRXbase1: runtime handles and heap copies of texts.
#include "runtime_handle.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Counts the handles made and not yet deleted, for BRXRT_liveCount.
std::atomic<int> liveRuntimes{0};
}

extern "C" {

BRXRT BRXRT_create(void) {
    BRXRT rt = new (std::nothrow) BRXRuntime;
    // nothrow new gives null on failure, so the count only rises for a handle that was actually
    // made.
    if (rt) ++liveRuntimes;
    return rt;
}

void BRXRT_delete(BRXRT rt) {
    if (!rt) return;
    --liveRuntimes;
    delete rt;
}

int BRXRT_liveCount(void) { return liveRuntimes.load(); }

char *fmstrdup(const char *text) { return text ? strdup(text) : nullptr; }

}  // extern "C"
