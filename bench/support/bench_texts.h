// The texts the binding benchmarks carry: as a C caller writes them (standard UTF-8) and as a
// hand-written JNI caller must pass them (modified UTF-8, supplementary characters as six-byte
// surrogate pairs). Benchmarks named "<case>/<variant>/<text>" take them in this order.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace benchsupport {

struct BenchText {
    const char *name;
    const char *standard;
    const char *modified;
};

inline constexpr BenchText kBenchTexts[] = {
    {"ascii", "application/xml; charset=utf-8", "application/xml; charset=utf-8"},
    {"bmp", "Grüße aus Köln – 東京行き", "Grüße aus Köln – 東京行き"},
    {"emoji", "order 4711 😀 shipped to 🇪🇺 ok",
     "order 4711 \xED\xA0\xBD\xED\xB8\x80 shipped to "
     "\xED\xA0\xBC\xED\xB7\xAA\xED\xA0\xBC\xED\xB7\xBA ok"},
};

using TextBenchmark = void (*)(benchmark::State &, const BenchText &);

// Registers "<case>/floor/<text>" and "<case>/binding/<text>" for every text of the table.
inline void registerWithTexts(const char *name, TextBenchmark floor, TextBenchmark binding) {
    for (const BenchText &text : kBenchTexts) {
        benchmark::RegisterBenchmark((std::string(name) + "/floor/" + text.name).c_str(), floor,
                                     text);
        benchmark::RegisterBenchmark((std::string(name) + "/binding/" + text.name).c_str(), binding,
                                     text);
    }
}

}  // namespace benchsupport
