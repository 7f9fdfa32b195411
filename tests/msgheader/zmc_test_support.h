// Helpers shared by the message binding's test programs.
#pragma once

#include "BRXZMC.h"
#include "binding_test_support.h"
#include "jvm_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace zmctest {

struct MessageDeleter {
    void operator()(BRXZMC *msg) const { msg->ZMC_delete(msg); }
};
using Message = std::unique_ptr<BRXZMC, MessageDeleter>;

inline Message create(BRXRT fmrt = nullptr, const char *source = "SRC", const char *type = "TYPE") {
    return Message(BRXZMC_create(fmrt, source, type));
}

using bindingtest::lines;
using bindingtest::Runtime;
using bindingtest::stdoutOf;
using bindingtest::take;

// Leaves the debug level at 0 whatever the test did.
using DebugLevel = bindingtest::BasicDebugLevel<BRXZMC_setDebug>;

}  // namespace zmctest
