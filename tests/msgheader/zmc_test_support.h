// Helpers shared by the message binding's test programs.
#pragma once

#include "BRXZMC.h"
#include "binding_test_support.h"
#include "jvm_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zmctest {

using bindingtest::lines;
using bindingtest::Runtime;
using bindingtest::stdoutOf;
using bindingtest::take;

struct MessageDeleter {
    void operator()(BRXZMC *msg) const { msg->ZMC_delete(msg); }
};
using Message = std::unique_ptr<BRXZMC, MessageDeleter>;

inline Message create(BRXRT fmrt = nullptr, const char *source = "SRC", const char *type = "TYPE") {
    return Message(BRXZMC_create(fmrt, source, type));
}

// Leaves the debug level at 0 whatever the test did.
struct DebugLevel {
    explicit DebugLevel(int level) { BRXZMC_setDebug(level); }
    ~DebugLevel() { BRXZMC_setDebug(0); }
};

}  // namespace zmctest
