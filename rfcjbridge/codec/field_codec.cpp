#include "field_codec.h"

#include <cstring>

namespace rfc {
namespace {

constexpr unsigned char kPositiveSign = 0x0C;
constexpr unsigned char kNegativeSign = 0x0D;

// A packed field of n bytes is a row of 2n nibbles, the high half of each byte first: nibbles
// 0 to 2n - 2 are the digits, most significant first, and nibble 2n - 1 is the sign.
// Lengths are computed in 64 bits so that no int argument can overflow them.
long long digitCount(int n) { return 2LL * n - 1; }

bool validShape(int n, int d) { return n >= 1 && d >= 0 && d <= digitCount(n); }

unsigned nibbleAt(const unsigned char *field, long long nibble) {
    const unsigned char byte = field[nibble >> 1];
    return (nibble & 1) ? (byte & 0x0F) : (byte >> 4);
}

bool isDigit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

// Writes the digit characters [from, to) into the zero-filled field from `nibble` on; returns the
// nibble after the last one written.
long long packDigits(unsigned char *field, long long nibble, const char *from, const char *to) {
    if (from == to) return nibble;
    if (nibble & 1) {
        field[nibble >> 1] |= static_cast<unsigned char>(*from++ - '0');
        ++nibble;
    }
    unsigned char *byte = field + (nibble >> 1);
    for (; to - from >= 2; from += 2) {
        *byte++ = static_cast<unsigned char>(((from[0] - '0') << 4) | (from[1] - '0'));
    }
    nibble = (byte - field) * 2LL;
    if (from != to) {
        *byte = static_cast<unsigned char>((*from - '0') << 4);
        ++nibble;
    }
    return nibble;
}

// Writes the digits of nibbles [from, to) as characters, '*' for a value above 9 (which sets
// `bad`); returns the position after the last character.
char *unpackDigits(const unsigned char *field, long long from, long long to, char *out, bool &bad) {
    static constexpr char kDigitChars[] = "0123456789******";
    for (long long nibble = from; nibble < to; ++nibble) {
        const unsigned value = nibbleAt(field, nibble);
        bad |= value > 9;
        *out++ = kDigitChars[value];
    }
    return out;
}

}  // namespace

int normaliseField(char *field, int length, char fill) {
    if (field == nullptr || length < 1) return 0;
    const void *zero = std::memchr(field, '\0', static_cast<size_t>(length));
    int textLength = zero ? static_cast<int>(static_cast<const char *>(zero) - field) : length;
    while (textLength > 0 && field[textLength - 1] == ' ') field[--textLength] = '\0';

    if (fill != '0') {
        std::memset(field + textLength, fill, static_cast<size_t>(length - textLength));
        return fill == '\0' ? textLength : length;
    }
    if (textLength == 0) {
        field[0] = '0';
        if (length > 1) field[1] = '\0';
        return 1;
    }
    if (textLength < length) {
        const int padding = length - textLength;
        std::memmove(field + padding, field, static_cast<size_t>(textLength));
        std::memset(field, '0', static_cast<size_t>(padding));
    } else {
        for (int i = 0; i < length && field[i] == ' '; ++i) field[i] = '0';
    }
    return length;
}

bool isBlankField(const char *field, int length) {
    if (field == nullptr) return false;
    for (int i = 0; i < length && field[i] != '\0'; ++i) {
        if (field[i] != ' ') return false;
    }
    return true;
}

int encodePacked(const char *text, unsigned char *field, int n, int d) {
    if (text == nullptr || field == nullptr || !validShape(n, d)) return kPackedBadArguments;
    std::memset(field, 0, static_cast<size_t>(n));

    const char *at = text;
    while (*at == ' ') ++at;
    unsigned char sign = kPositiveSign;
    if (*at == '-') {
        sign = kNegativeSign;
        ++at;
    } else if (*at == '+') {
        ++at;
    }
    while (*at == '0') ++at;

    const char *const digits = at;
    const char *point = nullptr;
    for (;; ++at) {
        if (isDigit(*at)) continue;
        if (*at == '\0') break;
        if (*at != '.' || point != nullptr) return kPackedBadValue;
        point = at;
    }
    const char *end = at;
    const char *integerEnd = end;
    if (point != nullptr) {
        integerEnd = point;
        // Trailing fraction zeros carry no value; dropping them lets 12.300 fit two decimals.
        while (end > point + 1 && end[-1] == '0') --end;
    }
    const long long fractionDigits = point ? end - point - 1 : 0;
    const long long integerDigits = integerEnd - digits;
    const long long integerPlaces = digitCount(n) - d;
    if (fractionDigits > d || integerDigits > integerPlaces) return kPackedTooLong;

    const long long next = packDigits(field, integerPlaces - integerDigits, digits, integerEnd);
    if (point != nullptr) packDigits(field, next, point + 1, end);
    field[n - 1] |= sign;
    return kPackedOk;
}

int decodePacked(const unsigned char *field, int n, int d, char *text, int size) {
    if (field == nullptr || text == nullptr || !validShape(n, d)) return kPackedBadArguments;
    const bool negative = (field[n - 1] & 0x0F) == kNegativeSign;
    const long long digits = digitCount(n);
    if (digits + (d > 0) + negative > size) return kPackedTooLong;

    char *out = text;
    if (negative) *out++ = '-';
    bool bad = false;
    const long long integerPlaces = digits - d;
    out = unpackDigits(field, 0, integerPlaces, out, bad);
    if (d > 0) {
        *out++ = '.';
        out = unpackDigits(field, integerPlaces, digits, out, bad);
    }
    *out = '\0';
    return bad ? kPackedBadValue : kPackedOk;
}

void hexText(const unsigned char *bytes, int n, char *text, int size) {
    if (bytes == nullptr || n < 1 || text == nullptr || size < 2LL * n) return;
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    for (int i = 0; i < n; ++i) {
        *text++ = kHexDigits[bytes[i] >> 4];
        *text++ = kHexDigits[bytes[i] & 0x0F];
    }
    *text = '\0';
}

}  // namespace rfc
