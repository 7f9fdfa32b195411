// The OAG number conversions under libFuzzer. Input: a byte choosing the test, then text.
//   even: parseValue on the text, then combineValue on what it gave;
//   odd:  combineValue on the text split at its first two '|' into digits, sign and places.
#include "value_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool isDecimalCount(const char *text) {
    if (!*text) return false;
    for (const char *c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
    }
    return true;
}

// "[+-]?[0-9]*[.]?[0-9]*" with at least one digit: the texts combineValue turns into the same
// text again after one more round.
bool isPlainNumber(const std::string &text) {
    std::size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    bool digit = false, point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            digit = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

// parseValue and then combineValue; empty when combineValue refuses the places.
std::string roundTrip(const std::string &text, bool &refused) {
    std::string work = text;
    char sign[ogbd::kValuePartSize];
    char numDec[ogbd::kValuePartSize];
    require(ogbd::parseValue(work.data(), sign, numDec) == 1);
    const std::size_t digits = std::strlen(work.c_str());
    require(digits <= text.size());
    require(std::strlen(sign) <= 1);
    require(isDecimalCount(numDec));
    char *combined = ogbd::combineValue(work.c_str(), sign, numDec);
    refused = combined == nullptr;
    require(refused == (std::strtol(numDec, nullptr, 10) > ogbd::kMaxDecimalPlaces));
    std::string result = combined ? combined : "";
    std::free(combined);
    return result;
}

void checkRoundTrip(const std::string &text) {
    bool refused = false;
    const std::string once = roundTrip(text, refused);
    if (refused || !isPlainNumber(text)) return;
    bool refusedAgain = false;
    require(roundTrip(once, refusedAgain) == once && !refusedAgain);
}

void checkCombine(const std::string &input) {
    const std::size_t first = input.find('|');
    const std::size_t second = first == std::string::npos ? first : input.find('|', first + 1);
    const std::string digits = input.substr(0, first);
    const std::string sign =
        first == std::string::npos ? "" : input.substr(first + 1, second - first - 1);
    const std::string places = second == std::string::npos ? "" : input.substr(second + 1);
    char *result = ogbd::combineValue(digits.c_str(), sign.c_str(), places.c_str());
    if (!result) return;
    const long n = places.empty() ? 0 : std::strtol(places.c_str(), nullptr, 10);
    require(n >= 0 && n <= ogbd::kMaxDecimalPlaces);
    const std::size_t signLength = sign.empty() ? 1 : sign.size();
    require(std::strlen(result) <=
            signLength + 2 + std::max(digits.size(), static_cast<std::size_t>(n)));
    std::free(result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    // Up to the first zero byte: the routines take C strings.
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    text.resize(std::strlen(text.c_str()));
    if (data[0] % 2 == 0) {
        checkRoundTrip(text);
    } else {
        checkCombine(text);
    }
    return 0;
}
