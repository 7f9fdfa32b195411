// encodePacked and decodePacked in values per second for fields of 8 and 16 bytes, each beside a
// plain digit-by-digit loop over the same values: the floor for converting without any checks.
#include "field_codec.h"
#include "floor_ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Every value in this file has two fraction digits. The same number goes to encodePacked,
// decodePacked and referenceDecode, and values() keeps that many of the 2n-1 digit nibbles for the
// fraction.
constexpr int kDecimals = 2;
// Each benchmark iteration converts all 1024 values, so SetItemsProcessed reports iterations *
// 1024.
constexpr int kValueCount = 1024;

// The reference loops take well-formed input only: "[-]digits.dd" with exactly kDecimals
// fraction digits, and fields with digit nibbles.
void referenceEncode(const char *text, unsigned char *field, int n) {
    // Digits are ORed into the field, so it must start at zero. encodeAll reuses one buffer, and
    // without this the nibbles of the previous value would mix in.
    std::memset(field, 0, static_cast<size_t>(n));
    // A bool adds as 0 or 1, so `text + negative` steps past a leading minus.
    const bool negative = *text == '-';
    const char *const begin = text + negative;
    // Nibbles count from the high half of byte 0, and nibble 2n-1 holds the sign, so the units
    // digit goes to nibble 2n-2. With n=8 the sign is nibble 15, the low half of byte 7.
    int nibble = 2 * n - 2;
    // Walks the text from its end so the last digit sits next to the sign; nibbles it never
    // reaches stay zero. For "-12.34" with n=8: 4 goes to nibble 14, 3 to 13, 2 to 12, 1 to 11.
    for (const char *c = begin + std::strlen(begin); c-- != begin;) {
        if (*c == '.') continue;
        const unsigned digit = static_cast<unsigned>(*c - '0');
        // An odd nibble is the low half of its byte and an even one the high half: nibble 14 is
        // the high half of byte 7.
        field[nibble >> 1] |= static_cast<unsigned char>((nibble & 1) ? digit : digit << 4);
        --nibble;
    }
    // The sign takes the low half of the last byte: 0x0D for negative, 0x0C otherwise.
    field[n - 1] |= negative ? 0x0D : 0x0C;
}

// Leading zero nibbles are written out, so for n=8 and d=2 the text always has 13 integer digits,
// a point and 2 fraction digits. The buffer must hold a sign, 2n-1 digits, the point and the
// terminator.
void referenceDecode(const unsigned char *field, int n, int d, char *text) {
    if ((field[n - 1] & 0x0F) == 0x0D) *text++ = '-';
    const int digits = 2 * n - 1;
    for (int nibble = 0; nibble < digits; ++nibble) {
        // The point goes before the first of the last d digits: with 15 digits and d=2, before
        // nibble 13.
        if (nibble == digits - d) *text++ = '.';
        const unsigned byte = field[nibble >> 1];
        *text++ = static_cast<char>('0' + ((nibble & 1) ? byte & 0x0F : byte >> 4));
    }
    *text = '\0';
}

// Inputs for one field size n: texts[i], encoded, is the n bytes at fields[i * n].
struct Values {
    int n;
    std::vector<std::string> texts;
    std::vector<unsigned char> fields;  // kValueCount fields of n bytes, the texts encoded
};

// Numbers of 1 to all integer places, kDecimals fraction digits, either sign; fixed seed.
const Values &values(int n) {
    // Values for each field size are made once and kept for the rest of the run.
    static std::vector<Values> made;
    for (const Values &v : made) {
        if (v.n == n) return v;
    }
    Values v{n, {}, std::vector<unsigned char>(static_cast<size_t>(n) * kValueCount)};
    // The seed depends on n, so each size gets its own values that are the same on every run.
    std::mt19937 random(20240601u + static_cast<unsigned>(n));
    // The digit nibbles left for the integer part: 13 for n=8, 29 for n=16.
    const int integerPlaces = 2 * n - 1 - kDecimals;
    for (int i = 0; i < kValueCount; ++i) {
        std::string text = random() % 2 ? "-" : "";
        // Draws 1 to integerPlaces digits, so the longest values fill every digit nibble of the
        // field.
        const int integerDigits = 1 + static_cast<int>(random() % integerPlaces);
        for (int k = 0; k < integerDigits + kDecimals; ++k) {
            if (k == integerDigits) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        // The fields are encoded with the reference loop, so the decode benchmarks do not depend
        // on the codec they measure.
        referenceEncode(text.c_str(), &v.fields[static_cast<size_t>(i) * n], n);
        v.texts.push_back(std::move(text));
    }
    made.push_back(std::move(v));
    return made.back();
}

template <typename Encode>
void encodeAll(benchmark::State &state, Encode encode) {
    // The field size in bytes, from Arg(8) or Arg(16).
    const int n = static_cast<int>(state.range(0));
    const Values &v = values(n);
    unsigned char field[rfc::kMaxPackedBytes];
    for (auto _ : state) {
        for (const std::string &text : v.texts) {
            encode(text.c_str(), field, n);
            // DoNotOptimize together with ClobberMemory keeps the writes to field from being
            // dropped as unused.
            benchmark::DoNotOptimize(field);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}

template <typename Decode>
void decodeAll(benchmark::State &state, Decode decode) {
    const int n = static_cast<int>(state.range(0));
    const Values &v = values(n);
    char text[rfc::kPackedTextSize + 1];
    for (auto _ : state) {
        // Steps n bytes at a time through the kValueCount fields.
        for (size_t offset = 0; offset < v.fields.size(); offset += static_cast<size_t>(n)) {
            decode(&v.fields[offset], n, text);
            benchmark::DoNotOptimize(text);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}

void EncodePacked(benchmark::State &state) {
    encodeAll(state, [](const char *text, unsigned char *field, int n) {
        // The result is kept live but not checked.
        benchmark::DoNotOptimize(rfc::encodePacked(text, field, n, kDecimals));
    });
}

void EncodeReference(benchmark::State &state) { encodeAll(state, referenceEncode); }

void DecodePacked(benchmark::State &state) {
    decodeAll(state, [](const unsigned char *field, int n, char *text) {
        benchmark::DoNotOptimize(
            rfc::decodePacked(field, n, kDecimals, text, rfc::kPackedTextSize));
    });
}

void DecodeReference(benchmark::State &state) {
    decodeAll(state, [](const unsigned char *field, int n, char *text) {
        referenceDecode(field, n, kDecimals, text);
    });
}

// Arg sets the field size that state.range(0) reads.
BENCHMARK(EncodePacked)->Name("Encode/codec")->Arg(8)->Arg(16);
BENCHMARK(EncodeReference)->Name("Encode/floor")->Arg(8)->Arg(16);
BENCHMARK(DecodePacked)->Name("Decode/codec")->Arg(8)->Arg(16);
BENCHMARK(DecodeReference)->Name("Decode/floor")->Arg(8)->Arg(16);

}  // namespace

int main(int argc, char **argv) { return benchsupport::runAgainstFloor(argc, argv); }
