// Helpers shared by the XML binding's test programs.
#pragma once

#include "BRXXMLIC.h"
#include "binding_test_support.h"
#include "jvm_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace xmlitest {

using bindingtest::lines;
using bindingtest::Runtime;
using bindingtest::stdoutOf;
using bindingtest::take;

struct InterfaceDeleter {
    void operator()(BRXXMLIC *xml) const { xml->BRXXMLIC_delete(xml); }
};
using Interface = std::unique_ptr<BRXXMLIC, InterfaceDeleter>;

inline Interface create(BRXRT fmrt = nullptr) { return Interface(BRXXMLIC_create(fmrt)); }

struct DocumentDeleter {
    void operator()(BRXCSRCHandle *doc) const { BRXCSRC_delete(doc); }
};
using Document = std::unique_ptr<BRXCSRCHandle, DocumentDeleter>;

// Leaves the debug level at 0 whatever the test did.
using DebugLevel = bindingtest::BasicDebugLevel<BRXXMLIC_setDebug>;

// Takes an array of strings getElementsValues returned, freeing it and its strings; the
// entries up to its terminating NULL, each NULL entry as nullopt. count is the number of
// entries before the terminator.
inline std::vector<std::optional<std::string>> takeValues(char **values, std::size_t count) {
    std::vector<std::optional<std::string>> result;
    for (std::size_t i = 0; i < count; ++i) result.push_back(take(values[i]));
    EXPECT_EQ(values[count], nullptr);
    std::free(values);
    return result;
}

}  // namespace xmlitest
