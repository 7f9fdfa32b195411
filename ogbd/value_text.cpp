#include "value_text.h"

#include "frame.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ogbd {

namespace {

const char *shown(const char *text) { return text ? text : "(null)"; }

void removeAt(char *text, std::size_t position) {
    std::memmove(text + position, text + position + 1, std::strlen(text + position + 1) + 1);
}

// The decimal places of a combineValue call as atoi reads them, but without atoi's undefined
// result for a number beyond int: such a count is out of range like any count above the limit.
bool decimalPlaces(const char *numDec, int &places) {
    places = 0;
    if (!numDec || !*numDec) return true;
    errno = 0;
    const long count = std::strtol(numDec, nullptr, 10);
    if (errno == ERANGE || count < 0 || count > kMaxDecimalPlaces) return false;
    places = static_cast<int>(count);
    return true;
}

}  // namespace

int parseValue(char *value, char (&sign)[kValuePartSize], char (&numDec)[kValuePartSize]) {
    const BRXTextRoutine *conversions = getBRXConversionHelper();
    conversions[BRX_CONVERSION_TRIM_LEADING](value, ' ');
    conversions = getBRXConversionHelper();
    conversions[BRX_CONVERSION_TRIM_TRAILING](value, ' ');

    const char first = value[0];
    if ((first >= '0' && first <= '9') || first == '.') {
        std::snprintf(sign, sizeof sign, "+");
    } else {
        // '+' and '-' are signs; any other character is taken as the sign as it stands.
        std::snprintf(sign, sizeof sign, "%c", first);
        if (first) removeAt(value, 0);
    }
    if (std::strcmp(value, ".") == 0) std::snprintf(value, 2, "0");

    const std::size_t length = std::strlen(value);
    const char *separator = std::strchr(value, '.');
    frame::trace(frame::kBasic, "BRXOGBDC::parseValue: value <%s> decLoc <%zu>", value,
                 separator ? static_cast<std::size_t>(separator - value) : length);
    if (!separator) separator = std::strchr(value, ',');
    if (!separator) {
        std::snprintf(numDec, sizeof numDec, "0");
    } else {
        const auto position = static_cast<std::size_t>(separator - value);
        std::snprintf(numDec, sizeof numDec, "%zu", length - position - 1);
        removeAt(value, position);
    }
    frame::trace(frame::kBasic, "BRXOGBDC::parseValue: value <%s> sign <%s> numDec <%s>", value,
                 sign, numDec);
    return 1;
}

char *combineValue(const char *value, const char *sign, const char *numDec) {
    frame::trace(frame::kBasic, "BRXOGBDC::combineValue: value <%s> sign <%s> numDec <%s>",
                 shown(value), shown(sign), shown(numDec));
    if (!value) return nullptr;
    int places;
    if (!decimalPlaces(numDec, places)) return nullptr;
    const char *signText = sign && *sign ? sign : "+";

    const char *digits = value;
    while (digits[0] == '0' && digits[1] != '\0') ++digits;
    const std::size_t length = std::strlen(digits);
    const std::size_t signLength = std::strlen(signText);
    const auto n = static_cast<std::size_t>(places);

    // Sign, "0." or the point, the digits or the places they are padded to, and the NUL.
    const std::size_t size = signLength + 2 + (length > n ? length : n) + 1;
    auto *result = static_cast<char *>(std::malloc(size));
    if (!result) return nullptr;

    char *out = result;
    auto append = [&out](const char *text, std::size_t count) {
        std::memcpy(out, text, count);
        out += count;
    };
    append(signText, signLength);
    if (length <= n) {
        // The digits right-aligned in n places; every blank of the text, the sign's included,
        // becomes a zero.
        append("0.", 2);
        std::memset(out, '0', n - length);
        out += n - length;
        append(digits, length);
        std::replace(result, out, ' ', '0');
    } else {
        append(digits, length - n);
        if (n > 0) {
            append(".", 1);
            append(digits + (length - n), n);
        }
    }
    *out = '\0';
    frame::trace(frame::kBasic, "%s", "BRXOGBDC::combineValue: leaving...");
    return result;
}

}  // namespace ogbd
