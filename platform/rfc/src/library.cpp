// Library set-up and the per-thread last error.
#include "rfc32_internal.h"

#include <cstdio>

namespace {

// Each thread sees the error of its own last failing call, so concurrent callers never read
// each other's texts.
thread_local RfcErrorInfo lastError{};

}  // namespace

extern "C" {

// Nothing to prepare: connections, tables and types are made when they are asked for.
void RfcInit(void) {}

// This layer never starts a program on a partner's request, whatever the list allows: there
// is nothing to record.
void RfcAllowStartProgram(const char *) {}

int RfcLastErrorEx(RfcErrorInfo *info) {
    if (info == nullptr) return 1;
    *info = lastError;
    return 0;
}

void rfc32SetLastError(int group, const char *key, const char *message) {
    lastError.group = group;
    std::snprintf(lastError.key, sizeof lastError.key, "%s", key ? key : "");
    std::snprintf(lastError.message, sizeof lastError.message, "%s", message ? message : "");
}

}  // extern "C"
