#include "utf8_text.h"

#include <cstdint>
#include <cstring>

namespace frame::utf8 {

namespace {

using Byte = unsigned char;

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(Byte byte) { return (byte & 0xC0) == 0x80; }

// The offset of the first byte of text[0, length) that is not ASCII, or length: eight bytes at
// a time, as most texts are plain ASCII.
std::size_t asciiPrefix(const Byte *text, std::size_t length) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + at, sizeof word);
        if (word & kHighBits) break;
    }
    while (at < length && text[at] < 0x80) ++at;
    return at;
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

// Of a three-byte sequence: a surrogate half, and which.
bool isSurrogateHalf(const Byte *at) { return at[0] == 0xED && at[1] >= 0xA0; }
bool isHighHalf(const Byte *at) { return isSurrogateHalf(at) && at[1] < 0xB0; }
bool isLowHalf(const Byte *at) { return isSurrogateHalf(at) && at[1] >= 0xB0; }

// A high half at at followed by a low half: the six-byte form of a supplementary character.
bool isSurrogatePair(const Byte *at) {
    return isHighHalf(at) && sequenceLength(at + 3) == 3 && isLowHalf(at + 3);
}

// The end of the run from at that is standard UTF-8 without surrogate halves, the form both
// sides share: length, or the first byte that needs a closer look. Counts the four-byte
// sequences in it. The ranges of the second byte are those of the table of well-formed
// sequences, so most characters take one test per byte.
std::size_t plainRun(const Byte *text, std::size_t at, std::size_t length,
                     std::size_t &fourByteSequences) {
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
            ++fourByteSequences;
            next += 4;
        }
    }
    return static_cast<std::size_t>(next - text);
}

// The offset from which the way back must look closer; length when the text is already standard.
std::size_t standardPrefix(const Byte *text, std::size_t length) {
    std::size_t fourByteSequences = 0;
    return plainRun(text, asciiPrefix(text, length), length, fourByteSequences);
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

// The way back has two passes over one walk: the first only counts what the second writes.
struct Counter {
    std::size_t bytes = 0;
    bool changed = false;
    void copy(const Byte *, std::size_t count) { bytes += count; }
    void put(char32_t point) {
        bytes += encodedLength(point);
        changed = true;
    }
};

struct Writer {
    char *out;
    void copy(const Byte *from, std::size_t count) {
        std::memcpy(out, from, count);
        out += count;
    }
    void put(char32_t point) { out += encode(point, out); }
};

template <class Sink>
void walkOutbound(const Byte *text, std::size_t length, std::size_t from, Sink &sink) {
    sink.copy(text, from);
    std::size_t at = from;
    while (at < length) {
        const std::size_t run = at;
        while (at < length && text[at] < 0x80) ++at;
        sink.copy(text + run, at - run);
        if (at == length) break;
        const Byte *sequence = text + at;
        const std::size_t sequenceBytes = sequenceLength(sequence);
        if (sequence[0] == 0xC0 && sequence[1] == 0x80) {
            sink.put(kReplacement);  // a NUL, which a C string cannot hold
            at += 2;
        } else if (sequenceBytes == 0) {
            sink.put(kReplacement);
            at += 1;
        } else if (isSurrogatePair(sequence)) {
            sink.put(0x10000 + ((decode(sequence, 3) - 0xD800) << 10) +
                     (decode(sequence + 3, 3) - 0xDC00));
            at += 6;
        } else if (sequenceBytes == 3 && isSurrogateHalf(sequence)) {
            sink.put(kReplacement);
            at += 3;
        } else {
            sink.copy(sequence, sequenceBytes);
            at += sequenceBytes;
        }
    }
}

const Byte *bytes(const char *text) { return reinterpret_cast<const Byte *>(text); }

}  // namespace

InboundScan scanInbound(const char *text) {
    const Byte *in = bytes(text);
    const std::size_t length = std::strlen(text);
    std::size_t fourByteSequences = 0;
    std::size_t at = asciiPrefix(in, length);
    while ((at = plainRun(in, at, length, fourByteSequences)) < length) {
        // The six-byte pair that older callers pass is taken as it is; anything else is refused.
        if (sequenceLength(in + at) != 3 || !isSurrogatePair(in + at)) return {at, length, length};
        at += 6;
    }
    // Each four-byte sequence becomes two three-byte halves.
    return {kValid, length, length + 2 * fourByteSequences};
}

void writeInbound(const char *text, char *out) {
    for (const Byte *at = bytes(text); *at != 0;) {
        if (*at < 0xF0) {
            *out++ = static_cast<char>(*at++);
            continue;
        }
        const char32_t point = decode(at, 4) - 0x10000;
        out += encode(0xD800 + (point >> 10), out);
        out += encode(0xDC00 + (point & 0x3FF), out);
        at += 4;
    }
    *out = '\0';
}

OutboundScan scanOutbound(const char *text) {
    const Byte *in = bytes(text);
    const std::size_t length = std::strlen(text);
    const std::size_t prefix = standardPrefix(in, length);
    if (prefix == length) return {length, length, true};
    Counter counter;
    walkOutbound(in, length, prefix, counter);
    return {length, counter.bytes, !counter.changed};
}

void writeOutbound(const char *text, char *out) {
    const Byte *in = bytes(text);
    const std::size_t length = std::strlen(text);
    Writer writer{out};
    walkOutbound(in, length, standardPrefix(in, length), writer);
    *writer.out = '\0';
}

}  // namespace frame::utf8
