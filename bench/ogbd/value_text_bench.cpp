// The OAG number conversions: one signed decimal text split by parseValue into digits, sign and
// places and joined again by combineValue (the path of createAMOUNTFromValue and
// getAMOUNTValue), against the plain C round trip through a double: strtod, then snprintf with
// the text's decimal places. Below 1.00 in the last column the conversions are faster.
#include "floor_ratio_reporter.h"
#include "value_text.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kValueCount = 1024;
constexpr int kDecimals = 2;

// Amounts of 1 to 10 integer digits and kDecimals fraction digits, either sign; fixed seed.
const std::vector<std::string> &amounts() {
    static const std::vector<std::string> made = [] {
        std::vector<std::string> texts;
        std::mt19937 random(20261215u);
        for (int i = 0; i < kValueCount; ++i) {
            std::string text = random() % 2 ? "-" : "";
            const int integerDigits = 1 + static_cast<int>(random() % 10);
            for (int k = 0; k < integerDigits + kDecimals; ++k) {
                if (k == integerDigits) text += '.';
                text += static_cast<char>('0' + random() % 10);
            }
            texts.push_back(std::move(text));
        }
        return texts;
    }();
    return made;
}

void RoundTripConversions(benchmark::State &state) {
    char work[64];
    char sign[ogbd::kValuePartSize];
    char numDec[ogbd::kValuePartSize];
    for (auto _ : state) {
        for (const std::string &text : amounts()) {
            std::memcpy(work, text.c_str(), text.size() + 1);
            ogbd::parseValue(work, sign, numDec);
            char *back = ogbd::combineValue(work, sign, numDec);
            benchmark::DoNotOptimize(back);
            std::free(back);
        }
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}

void RoundTripFloor(benchmark::State &state) {
    for (auto _ : state) {
        for (const std::string &text : amounts()) {
            const double value = std::strtod(text.c_str(), nullptr);
            char *back = static_cast<char *>(std::malloc(32));
            std::snprintf(back, 32, "%+.*f", kDecimals, value);
            benchmark::DoNotOptimize(back);
            std::free(back);
        }
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}

BENCHMARK(RoundTripConversions)->Name("RoundTrip/oag");
BENCHMARK(RoundTripFloor)->Name("RoundTrip/floor");

}  // namespace

int main(int argc, char **argv) { return benchsupport::runAgainstFloor(argc, argv); }
