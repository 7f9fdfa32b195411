#include "utf8_text.h"

#include <cstring>

namespace frame::utf8 {

namespace {

using Byte = unsigned char;

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(Byte byte) { return (byte & 0xC0) == 0x80; }
bool isHighSurrogate(char32_t point) { return point >= 0xD800 && point <= 0xDBFF; }
bool isLowSurrogate(char32_t point) { return point >= 0xDC00 && point <= 0xDFFF; }

// The sequence of two to four bytes at at, in its shortest form and at most U+10FFFF; surrogate
// halves are decoded like any three-byte sequence. Its length, or 0 when at starts none. Reads
// no byte after one that is not a continuation, so never past the NUL.
std::size_t decode(const Byte *at, char32_t &point) {
    const Byte lead = at[0];
    std::size_t length;
    char32_t smallest;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, point = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, point = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, point = lead & 0x07, smallest = 0x10000;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(at[i])) return 0;
        point = (point << 6) | (at[i] & 0x3F);
    }
    return point >= smallest && point <= 0x10FFFF ? length : 0;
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

// The two passes share one walk over the text: the first only counts what the second writes.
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

// Hands the sink every run of ASCII bytes at once; returns where the run ended.
template <class Sink>
const Byte *asciiRun(const Byte *at, Sink &sink) {
    const Byte *start = at;
    while (*at != 0 && *at < 0x80) ++at;
    if (at != start) sink.copy(start, static_cast<std::size_t>(at - start));
    return at;
}

// Returns the offset of the first invalid sequence, or kValid; end is where the walk stopped.
template <class Sink>
std::size_t walkInbound(const Byte *text, Sink &sink, const Byte *&end) {
    const Byte *at = text;
    for (at = asciiRun(at, sink); *at != 0; at = asciiRun(at, sink)) {
        char32_t point;
        const std::size_t length = decode(at, point);
        end = at;
        if (length == 0 || isLowSurrogate(point)) return static_cast<std::size_t>(at - text);
        if (isHighSurrogate(point)) {
            char32_t low;
            if (decode(at + 3, low) != 3 || !isLowSurrogate(low)) return static_cast<std::size_t>(at - text);
            sink.copy(at, 6);  // the pair as older callers pass it
            at += 6;
            continue;
        }
        if (point >= 0x10000) {
            sink.put(0xD800 + ((point - 0x10000) >> 10));
            sink.put(0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            sink.copy(at, length);
        }
        at += length;
    }
    end = at;
    return kValid;
}

template <class Sink>
const Byte *walkOutbound(const Byte *text, Sink &sink) {
    const Byte *at = text;
    for (at = asciiRun(at, sink); *at != 0; at = asciiRun(at, sink)) {
        if (at[0] == 0xC0 && at[1] == 0x80) {
            sink.put(kReplacement);
            at += 2;
            continue;
        }
        char32_t point;
        const std::size_t length = decode(at, point);
        if (length == 0) {
            sink.put(kReplacement);
            at += 1;
        } else if (isHighSurrogate(point)) {
            char32_t low;
            if (decode(at + 3, low) == 3 && isLowSurrogate(low)) {
                sink.put(0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00));
                at += 6;
            } else {
                sink.put(kReplacement);
                at += 3;
            }
        } else if (isLowSurrogate(point)) {
            sink.put(kReplacement);
            at += 3;
        } else {
            sink.copy(at, length);
            at += length;
        }
    }
    return at;
}

const Byte *bytes(const char *text) { return reinterpret_cast<const Byte *>(text); }

}  // namespace

InboundScan scanInbound(const char *text) {
    Counter counter;
    const Byte *end = bytes(text);
    const std::size_t invalidAt = walkInbound(bytes(text), counter, end);
    return {invalidAt, static_cast<std::size_t>(end - bytes(text)), counter.bytes};
}

void writeInbound(const char *text, char *out) {
    Writer writer{out};
    const Byte *end = nullptr;
    walkInbound(bytes(text), writer, end);
    *writer.out = '\0';
}

OutboundScan scanOutbound(const char *text) {
    Counter counter;
    const Byte *end = walkOutbound(bytes(text), counter);
    return {static_cast<std::size_t>(end - bytes(text)), counter.bytes, !counter.changed};
}

void writeOutbound(const char *text, char *out) {
    Writer writer{out};
    walkOutbound(bytes(text), writer);
    *writer.out = '\0';
}

}  // namespace frame::utf8
