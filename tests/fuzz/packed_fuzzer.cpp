// Packed decimals under libFuzzer. Input: a byte choosing the field length n (1 to 20, beyond the
// bridge's 16 too), a byte choosing the scale d, a byte choosing the text size, then the payload,
// read once as a text to encode and once as packed bytes to decode. Every buffer is a heap block
// of exactly the size the routine is told, so that AddressSanitizer sees any access beyond it.
#include "field_codec.h"
#include "packed_texts.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

long long textLength(int n, int d, bool negative) { return 2LL * n - 1 + (d > 0) + negative; }

// An accepted text decodes to the same number, and the decoded text encodes to the same bytes.
void checkTextRoundTrip(const std::vector<char> &text, int n, int d) {
    std::vector<unsigned char> field(static_cast<size_t>(n), 0xEE);
    const int result = rfc::encodePacked(text.data(), field.data(), n, d);
    if (result != rfc::kPackedOk) {
        require(result == rfc::kPackedBadValue || result == rfc::kPackedTooLong);
        require(std::all_of(field.begin(), field.end(), [](unsigned char b) { return b == 0; }));
        return;
    }
    const int size = static_cast<int>(textLength(n, d, true));
    std::vector<char> decoded(static_cast<size_t>(size) + 1);
    require(rfc::decodePacked(field.data(), n, d, decoded.data(), size) == rfc::kPackedOk);
    require(canonicalDecimal(decoded.data(), d) == canonicalDecimal(text.data(), d));

    std::vector<unsigned char> again(static_cast<size_t>(n));
    require(rfc::encodePacked(decoded.data(), again.data(), n, d) == rfc::kPackedOk);
    require(again == field);
}

// Decoding writes within size, marks bad nibbles, and a clean text encodes to the same digits
// with the sign made canonical.
void checkFieldDecode(const std::vector<unsigned char> &field, int d, int size) {
    const int n = static_cast<int>(field.size());
    const bool negative = (field.back() & 0x0F) == 0x0D;
    std::vector<char> text(static_cast<size_t>(std::max(size, 0)) + 1, '#');
    const int result = rfc::decodePacked(field.data(), n, d, text.data(), size);
    if (textLength(n, d, negative) > size) {
        require(result == rfc::kPackedTooLong);
        require(std::all_of(text.begin(), text.end(), [](char c) { return c == '#'; }));
        return;
    }
    require(std::strlen(text.data()) == static_cast<size_t>(textLength(n, d, negative)));
    const bool starred = std::strchr(text.data(), '*') != nullptr;
    require(result == (starred ? rfc::kPackedBadValue : rfc::kPackedOk));
    if (starred) return;

    std::vector<unsigned char> expected = field;
    expected.back() =
        static_cast<unsigned char>((expected.back() & 0xF0) | (negative ? 0x0D : 0x0C));
    std::vector<unsigned char> again(static_cast<size_t>(n));
    require(rfc::encodePacked(text.data(), again.data(), n, d) == rfc::kPackedOk);
    require(again == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 3) return 0;
    const int n = data[0] % 20 + 1;
    const int d = data[1] % (2 * n);
    const int textSize = data[2] % 48 - 2;
    const uint8_t *payload = data + 3;
    const size_t payloadSize = size - 3;

    std::vector<char> text(payload, payload + payloadSize);
    text.push_back('\0');
    checkTextRoundTrip(text, n, d);

    if (payloadSize >= static_cast<size_t>(n)) {
        checkFieldDecode(std::vector<unsigned char>(payload, payload + n), d, textSize);
    }
    return 0;
}
