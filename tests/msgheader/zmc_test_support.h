// Helpers shared by the message binding's test programs.
#pragma once

#include "BRXZMC.h"
#include "jvm_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zmctest {

struct MessageDeleter {
    void operator()(BRXZMC *msg) const { msg->ZMC_delete(msg); }
};
using Message = std::unique_ptr<BRXZMC, MessageDeleter>;

inline Message create(BRXRT fmrt = nullptr, const char *source = "SRC", const char *type = "TYPE") {
    return Message(BRXZMC_create(fmrt, source, type));
}

// Takes a string a getter returned, freeing it; nullopt for NULL.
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

// Leaves the debug level at 0 whatever the test did.
struct DebugLevel {
    explicit DebugLevel(int level) { BRXZMC_setDebug(level); }
    ~DebugLevel() { BRXZMC_setDebug(0); }
};

}  // namespace zmctest
