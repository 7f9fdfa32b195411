#include "utf8_text.h"

#include <emmintrin.h>

#include <cstring>

namespace frame::utf8 {

namespace {

using Byte = unsigned char;

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(Byte byte) { return (byte & 0xC0) == 0x80; }

// The first high bit among the sixteen bytes at `at`, as an offset in text, or 0 for none.
std::size_t firstHigh(const Byte *text, std::size_t at) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(chunk));
    return high != 0 ? at + static_cast<unsigned>(__builtin_ctz(high)) + 1 : 0;
}

// The offset of the first byte of text[0, length) that is not ASCII, or length: sixteen bytes
// at a time, as most texts are plain ASCII, the last sixteen overlapping those before; none
// read past length.
std::size_t asciiPrefix(const Byte *text, std::size_t length) {
    if (length < 16) {
        std::size_t at = 0;
        while (at < length && text[at] < 0x80) ++at;
        return at;
    }
    for (std::size_t at = 0; at + 16 <= length; at += 16) {
        if (const std::size_t found = firstHigh(text, at)) return found - 1;
    }
    // The bytes before the last block's start were found ASCII already.
    const std::size_t found = firstHigh(text, length - 16);
    return found != 0 ? found - 1 : length;
}

// The length of the well-formed sequence of two to four bytes at at (shortest form, at most
// U+10FFFF; surrogate halves pass as three-byte sequences), or 0 when at starts none. Reads no
// byte after one that is not a continuation, so never past the NUL.
std::size_t sequenceLength(const Byte *at) {
    const Byte lead = at[0];
    if (lead < 0xC2) return 0;
    if (lead < 0xE0) return isContinuation(at[1]) ? 2 : 0;
    const Byte second = at[1];
    if (!isContinuation(second)) return 0;
    if (lead < 0xF0) {
        if (lead == 0xE0 && second < 0xA0) return 0;
        return isContinuation(at[2]) ? 3 : 0;
    }
    if (lead > 0xF4 || (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) return 0;
    return isContinuation(at[2]) && isContinuation(at[3]) ? 4 : 0;
}

// A high half at at followed by a low half: the six-byte form of a supplementary character,
// ED A0-AF 80-BF ED B0-BF 80-BF. Reads no byte after the first that does not match.
bool isSurrogatePair(const Byte *at) {
    return at[0] == 0xED && (at[1] & 0xF0) == 0xA0 && isContinuation(at[2]) && at[3] == 0xED &&
           (at[4] & 0xF0) == 0xB0 && isContinuation(at[5]);
}

// The supplementary character of a surrogate pair: ten bits from each half.
char32_t pairPoint(const Byte *at) {
    const char32_t high = ((at[1] & 0x0Fu) << 6) | (at[2] & 0x3Fu);
    const char32_t low = ((at[4] & 0x0Fu) << 6) | (at[5] & 0x3Fu);
    return 0x10000 + (high << 10) + low;
}

// The end of the run from at that is standard UTF-8 without surrogate halves, the form both
// sides share: length, or the first byte that needs a closer look. The ranges of the second
// byte are those of the table of well-formed sequences, so most characters take one test per
// byte.
std::size_t plainRun(const Byte *text, std::size_t at, std::size_t length) {
    const Byte *next = text + at;
    const Byte *const end = text + length;
    while (next < end) {
        const Byte lead = *next;
        if (lead < 0x80) {
            ++next;
        } else if (lead < 0xE0) {
            if (lead < 0xC2 || !isContinuation(next[1])) break;
            next += 2;
        } else if (lead < 0xF0) {
            const Byte second = next[1];
            const Byte lowest = lead == 0xE0 ? 0xA0 : 0x80;
            const Byte highest = lead == 0xED ? 0x9F : 0xBF;  // above are surrogate halves
            if (second < lowest || second > highest || !isContinuation(next[2])) break;
            next += 3;
        } else {
            if (sequenceLength(next) != 4) break;
            next += 4;
        }
    }
    return static_cast<std::size_t>(next - text);
}

// The offset from which the way back must look closer; length when the text is already standard.
std::size_t standardPrefix(const Byte *text, std::size_t length) {
    return plainRun(text, asciiPrefix(text, length), length);
}

char32_t decode(const Byte *at, std::size_t length) {
    static constexpr Byte kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t point = at[0] & kLeadBits[length];
    for (std::size_t i = 1; i < length; ++i) point = (point << 6) | (at[i] & 0x3F);
    return point;
}

std::size_t encodedLength(char32_t point) {
    return point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
}

// Surrogate halves get the three bytes of any other BMP code point.
std::size_t encode(char32_t point, char *out) {
    const std::size_t length = encodedLength(point);
    static constexpr Byte kLeads[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (std::size_t i = length - 1; i > 0; --i) {
        out[i] = static_cast<char>(0x80 | (point & 0x3F));
        point >>= 6;
    }
    out[0] = static_cast<char>(length == 1 ? point : (kLeads[length] | point));
    return length;
}

// The way back walks a text once to write it; only a text whose form outgrows the room it was
// given is walked again, first to count.
struct Counter {
    std::size_t bytes = 0;
    static bool stopped() { return false; }
    void copy(const Byte *, std::size_t count) { bytes += count; }
    void put(char32_t point) { bytes += encodedLength(point); }
};

struct Writer {
    char *out;
    char *end;
    bool full = false;
    bool stopped() const { return full; }
    bool fits(std::size_t count) {
        full = full || static_cast<std::size_t>(end - out) < count;
        return !full;
    }
    void copy(const Byte *from, std::size_t count) {
        if (!fits(count)) return;
        std::memcpy(out, from, count);
        out += count;
    }
    void put(char32_t point) {
        if (fits(encodedLength(point))) out += encode(point, out);
    }
};

// Copies the runs both forms share whole, and looks closer only where a run ends; the first
// `standard` bytes are one such run.
template <class Sink>
void walkOutbound(const Byte *text, std::size_t length, std::size_t standard, Sink &sink) {
    std::size_t at = standard;
    sink.copy(text, at);
    while (at < length && !sink.stopped()) {
        const Byte *sequence = text + at;
        if (isSurrogatePair(sequence)) {
            sink.put(pairPoint(sequence));
            at += 6;
        } else if (sequence[0] == 0xC0 && sequence[1] == 0x80) {
            sink.put(kReplacement);  // a NUL, which a C string cannot hold
            at += 2;
        } else if (sequenceLength(sequence) == 0) {
            sink.put(kReplacement);
            at += 1;
        } else {  // a run ends at a well-formed sequence only when it is a lone surrogate half
            sink.put(kReplacement);
            at += 3;
        }
        const std::size_t run = at;
        at = plainRun(text, run, length);
        sink.copy(text + run, at - run);
    }
}

const Byte *bytes(const char *text) { return reinterpret_cast<const Byte *>(text); }

}  // namespace

std::size_t standardLength(const char *text, std::size_t length) {
    return standardPrefix(bytes(text), length);
}

std::size_t writeOutbound(const char *text, std::size_t length, std::size_t standard, char *out,
                          std::size_t capacity) {
    const Byte *in = bytes(text);
    Writer writer{out, out + capacity};
    walkOutbound(in, length, standard, writer);
    if (writer.full) return kNoRoom;
    *writer.out = '\0';
    return static_cast<std::size_t>(writer.out - out);
}

std::size_t outboundLength(const char *text, std::size_t length, std::size_t standard) {
    const Byte *in = bytes(text);
    Counter counter;
    walkOutbound(in, length, standard, counter);
    return counter.bytes;
}

Utf16Form writeUtf16(const char *text, std::size_t length, std::size_t from, char16_t *out) {
    const Byte *in = bytes(text);
    char16_t *next = out;
    for (std::size_t at = 0; at < from; ++at) *next++ = in[at];
    std::size_t at = from;
    // The ranges of the second byte are those of plainRun; each case writes its units at once.
    while (at < length) {
        const Byte *sequence = in + at;
        const Byte lead = sequence[0];
        if (lead < 0x80) {
            *next++ = lead;
            at += 1;
        } else if (lead < 0xE0) {
            if (lead < 0xC2 || !isContinuation(sequence[1])) return {at, 0};
            *next++ = static_cast<char16_t>(((lead & 0x1Fu) << 6) | (sequence[1] & 0x3Fu));
            at += 2;
        } else if (lead < 0xF0) {
            const Byte second = sequence[1];
            const Byte lowest = lead == 0xE0 ? 0xA0 : 0x80;
            const Byte highest = lead == 0xED ? 0x9F : 0xBF;  // above are surrogate halves
            if (second >= lowest && second <= highest && isContinuation(sequence[2])) {
                *next++ = static_cast<char16_t>(((lead & 0x0Fu) << 12) | ((second & 0x3Fu) << 6) |
                                                (sequence[2] & 0x3Fu));
                at += 3;
            } else if (isSurrogatePair(sequence)) {
                // The form older callers pass: its halves are the UTF-16 units themselves.
                *next++ = static_cast<char16_t>(decode(sequence, 3));
                *next++ = static_cast<char16_t>(decode(sequence + 3, 3));
                at += 6;
            } else {
                return {at, 0};
            }
        } else {
            if (sequenceLength(sequence) != 4) return {at, 0};
            const char32_t point = decode(sequence, 4) - 0x10000;
            *next++ = static_cast<char16_t>(0xD800 + (point >> 10));
            *next++ = static_cast<char16_t>(0xDC00 + (point & 0x3FF));
            at += 4;
        }
    }
    return {kValid, static_cast<std::size_t>(next - out)};
}

}  // namespace frame::utf8
