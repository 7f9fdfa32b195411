// Helpers for the tests of the binding libraries: results taken over from C, standard output
// captured, runtimes owned by the test.
#pragma once

#include "brx_runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bindingtest {

// Takes a string an operation returned, freeing it; nullopt for NULL.
inline std::optional<std::string> take(char *text) {
    if (!text) return std::nullopt;
    std::string copy(text);
    std::free(text);
    return copy;
}

// What the code under test printed on standard output while running body.
inline std::string stdoutOf(const std::function<void()> &body) {
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
}

inline std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

// A runtime owned by the test, holding the error records of the objects made with it.
class Runtime {
public:
    Runtime() : rt_(BRXRT_create()) {}
    ~Runtime() { BRXRT_delete(rt_); }
    Runtime(const Runtime &) = delete;
    Runtime &operator=(const Runtime &) = delete;
    BRXRT get() const { return rt_; }
    int errorCount() const { return BRX_errorCount(rt_); }
    const BRXErrorRecord &error(int index) const { return *BRX_errorAt(rt_, index); }

private:
    BRXRT rt_;
};

// Sets a binding library's debug level for the length of a scope, and 0 afterwards.
template <int (*SetDebug)(int)>
struct BasicDebugLevel {
    explicit BasicDebugLevel(int level) { SetDebug(level); }
    ~BasicDebugLevel() { SetDebug(0); }
    BasicDebugLevel(const BasicDebugLevel &) = delete;
    BasicDebugLevel &operator=(const BasicDebugLevel &) = delete;
};

}  // namespace bindingtest
