// Character-field normalisation under libFuzzer. Input: a byte choosing the fill (blank, '0' or a
// zero byte), then the field itself, copied into a heap block of exactly its length.
#include "field_codec.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Aborting rather than returning makes libFuzzer report the input as a crash and keep it.
void require(bool condition) {
    if (!condition) std::abort();
}

bool allAre(const char *from, const char *to, char c) {
    return std::all_of(from, to, [c](char x) { return x == c; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    static constexpr char kFills[] = {' ', '0', '\0'};
    // The first byte picks the fill by its value modulo 3, so 4 picks '0'.
    const char fill = kFills[data[0] % 3];
    const std::vector<char> original(data + 1, data + size);
    std::vector<char> field = original;
    const int length = static_cast<int>(field.size());
    if (length == 0) {
        require(rfc::normaliseField(field.data(), length, fill) == 0);
        return 0;
    }

    // The text: up to the first zero byte, without trailing blanks.
    const char *const begin = original.data();
    // Without a zero byte the text runs to length before trailing blanks are cut, so "ab  \0x"
    // gives a text of 2.
    const char *end = std::find(begin, begin + length, '\0');
    while (end > begin && end[-1] == ' ') --end;
    const int text = static_cast<int>(end - begin);

    // Checked against the untouched copy, since normalising rewrites field in place.
    require(rfc::isBlankField(original.data(), length) == (text == 0));
    const int result = rfc::normaliseField(field.data(), length, fill);
    const char *const out = field.data();
    if (fill != '0') {
        // A blank fill reports the whole length, a zero-byte fill only the text's length.
        require(result == (fill == ' ' ? length : text));
        require(std::equal(begin, end, out));
        require(allAre(out + text, out + length, fill));
    } else if (text == 0) {
        // An empty text under '0' becomes a lone "0", ended by a zero byte when there is room.
        require(result == 1 && out[0] == '0' && (length == 1 || out[1] == '\0'));
    } else if (text < length) {
        // The text is right-justified behind zeros: "12 " of length 3 becomes "012".
        require(result == length);
        require(allAre(out, out + length - text, '0'));
        require(std::equal(begin, end, out + length - text));
    } else {
        // The text fills the field, so only leading blanks turn to zeros: " 12" becomes "012".
        const auto firstNonBlank = std::find_if(begin, end, [](char c) { return c != ' '; });
        const int blanks = static_cast<int>(firstNonBlank - begin);
        require(result == length);
        require(allAre(out, out + blanks, '0'));
        require(std::equal(firstNonBlank, end, out + blanks));
    }
    return 0;
}
