/*
 * Sends the layer's trace and log lines through one process-wide sink, guarded by one mutex. The
 * sink is the application's callback, or standard error when none is set. writeTraceLine passes
 * every line on. logRefusal lets at most kRefusalsPerSecond lines through in each one-second
 * window and counts the rest. RfcSetTraceSink replaces the callback under the same mutex, so a
 * line is never written while the sink changes.
 */
#include "trace.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include "rfc32.h"

namespace rfc32 {
namespace {

constexpr int kRefusalsPerSecond = 10;

struct Sink {
    std::mutex mutex;  // held while a line is written, so a sink is never replaced mid-call
    RfcTraceSink write = nullptr;
    void *context = nullptr;
    std::chrono::steady_clock::time_point windowStart{};
    int linesInWindow = 0;
    unsigned long refusalsLeftOut = 0;
};

// Never destroyed: server threads may still trace while the process exits.
Sink &sink() {
    static Sink *instance = new Sink;
    return *instance;
}

void writeLocked(Sink &s, const std::string &line) {
    // With no callback set, the line goes to standard error with a newline added, since lines
    // arrive without one.
    if (s.write)
        s.write(s.context, line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

void writeTraceLine(const std::string &line) {
    Sink &s = sink();
    std::lock_guard lock(s.mutex);
    writeLocked(s, line);
}

void logRefusal(const std::string &line) {
    Sink &s = sink();
    std::lock_guard lock(s.mutex);
    const auto now = std::chrono::steady_clock::now();
    // The windows are fixed, not sliding: ten lines at 0.9 s and ten more at 1.0 s after a window
    // opened all get through.
    if (now - s.windowStart >= std::chrono::seconds(1)) {
        s.windowStart = now;
        s.linesInWindow = 0;
    }
    // The eleventh and later lines of a window are only counted.
    if (s.linesInWindow == kRefusalsPerSecond) {
        ++s.refusalsLeftOut;
        return;
    }
    ++s.linesInWindow;
    // The count reaches the sink only with the next line let through in a later window; it is
    // never written on its own.
    const unsigned long leftOut = s.refusalsLeftOut;
    s.refusalsLeftOut = 0;
    writeLocked(s, leftOut == 0
                       ? line
                       : line + " (" + std::to_string(leftOut) + " such lines left out before)");
}

}  // namespace rfc32

extern "C" void RfcSetTraceSink(RfcTraceSink write, void *context) {
    rfc32::Sink &s = rfc32::sink();
    std::lock_guard lock(s.mutex);
    s.write = write;
    // The context is dropped together with the callback, so a cleared sink keeps no pointer.
    s.context = write ? context : nullptr;
}
