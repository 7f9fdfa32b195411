// Text between C callers, who speak standard UTF-8, and Java. Towards Java a text is checked and
// written as UTF-16 (plain ASCII goes to JNI as it is); callers of the old contract who pass
// supplementary characters as six-byte surrogate pairs are accepted. Towards C, JNI gives
// modified UTF-8: the same bytes for every character of the Basic Multilingual Plane, but a
// supplementary character as its surrogate pair, each half encoded in three bytes; a text is
// copied, and rewritten where it holds surrogates or an encoded NUL.
// No JNI here, so that the conversion is tested and fuzzed on its own.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace frame::utf8 {

inline constexpr std::size_t kValid = std::numeric_limits<std::size_t>::max();

namespace detail {

// Bit i stands for byte i of the aligned block: set for a NUL and for every byte from 0x80 up.
__attribute__((no_sanitize("address"))) inline unsigned stopBits(const __m128i *block) {
    const __m128i chunk = _mm_load_si128(block);
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(chunk, _mm_cmpeq_epi8(chunk, _mm_setzero_si128()))));
}

}  // namespace detail

// The bytes of a NUL-terminated text before the first that is its NUL or not ASCII: the text is
// plain ASCII when that byte is the NUL. Sixteen bytes at a time from an aligned address: no read
// crosses into a page the text does not reach, though it may read bytes of its last block after
// the NUL, which the sanitizer would call an overflow. Inline, as every text argument starts
// here and most are plain ASCII.
inline std::size_t asciiLength(const char *text) {
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    const auto *block = reinterpret_cast<const __m128i *>(address & ~std::uintptr_t{15});
    unsigned stops = detail::stopBits(block) & (~0u << (address % 16));
    while (stops == 0) stops = detail::stopBits(++block);
    return reinterpret_cast<std::uintptr_t>(block) - address +
           static_cast<unsigned>(__builtin_ctz(stops));
}

struct Utf16Form {
    std::size_t invalidAt;  // byte offset of the first sequence that is not UTF-8, or kValid
    std::size_t units;      // UTF-16 units written (when valid)
};

// Writes text[0, length) as UTF-16 to out, which has room for length units (a text never needs
// more); the first from bytes are known to be ASCII. Takes standard UTF-8, and UTF-8 whose
// supplementary characters are six-byte pairs. Refused, at the offset of the first bad sequence,
// are stray continuation bytes, overlong forms (C0 80 among them), lone or reversed surrogates,
// truncated sequences, bytes F5 to FF and anything above U+10FFFF.
Utf16Form writeUtf16(const char *text, std::size_t length, std::size_t from, char16_t *out);

// A text that JNI gave, in modified UTF-8, written in standard form: a surrogate pair becomes its
// four-byte sequence; an unpaired surrogate, an encoded NUL (C0 80, which a C string cannot hold)
// and any byte that starts no well-formed sequence become U+FFFD. The standard form is always
// valid UTF-8, and never longer than the text unless the text holds an encoded NUL or bytes JNI
// does not write, so room for the text's own length serves nearly every text in one walk.
//
// The bytes at the start of text[0, length) that are their own standard form: length when the
// whole text is, as JNI gives most texts.
std::size_t standardLength(const char *text, std::size_t length);

// Writes the form of text[0, length), whose first `standard` bytes standardLength gave, and a
// NUL to out, which has room for capacity bytes and the NUL: the bytes written, or kNoRoom when
// the form is longer than capacity.
inline constexpr std::size_t kNoRoom = std::numeric_limits<std::size_t>::max();
std::size_t writeOutbound(const char *text, std::size_t length, std::size_t standard, char *out,
                          std::size_t capacity);

// The length of the standard form of text[0, length), whose first `standard` bytes
// standardLength gave.
std::size_t outboundLength(const char *text, std::size_t length, std::size_t standard);

}  // namespace frame::utf8
