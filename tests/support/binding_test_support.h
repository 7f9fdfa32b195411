// Helpers shared by the binding libraries' test programs: strings the bindings return, what
// they print, and a runtime holding their error records.
#pragma once

#include "brx_runtime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bindingtest {

// Takes a string a binding returned, freeing it; nullopt for NULL.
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
    std::fflush(stdout);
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
    std::string message(int index) const { return error(index).message; }

private:
    BRXRT rt_;
};

}  // namespace bindingtest
