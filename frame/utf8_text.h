// Text between C callers, who speak standard UTF-8, and JNI's string functions, which speak
// modified UTF-8: the same bytes for every character of the Basic Multilingual Plane, but a
// supplementary character as its UTF-16 surrogate pair, each half encoded in three bytes.
//
// Towards Java, a text is checked and, only when it holds four-byte sequences, rewritten with
// the six-byte pairs; callers of the old contract who already pass the pairs are accepted as
// they are. Towards C, a text is rewritten only when it holds surrogates or an encoded NUL.
// No JNI here, so that the conversion is tested and fuzzed on its own.
#pragma once

#include <cstddef>
#include <limits>

namespace frame::utf8 {

inline constexpr std::size_t kValid = std::numeric_limits<std::size_t>::max();

// What a C text needs before JNI may take it.
struct InboundScan {
    std::size_t invalidAt;   // byte offset of the first sequence that is not UTF-8, or kValid
    std::size_t length;      // bytes before the NUL
    std::size_t javaLength;  // bytes of its modified form (when valid); length when nothing changes
};

// Checks text: standard UTF-8, or UTF-8 whose supplementary characters are six-byte pairs.
// Refused are stray continuation bytes, overlong forms (C0 80 among them), lone or reversed
// surrogates, truncated sequences, bytes F5 to FF and anything above U+10FFFF.
InboundScan scanInbound(const char *text);

// Writes the modified form of a text scanInbound found valid: scan.javaLength bytes and a NUL.
void writeInbound(const char *text, char *out);

// What a text that JNI gave needs before a C caller gets it.
struct OutboundScan {
    std::size_t length;          // bytes before the NUL
    std::size_t standardLength;  // bytes of its standard form
    bool unchanged;              // the standard form is the text itself
};

// Reads modified UTF-8 as JNI writes it. A surrogate pair becomes its four-byte sequence; an
// unpaired surrogate, an encoded NUL (C0 80, which a C string cannot hold) and any byte that
// starts no well-formed sequence become U+FFFD. The standard form is always valid UTF-8.
OutboundScan scanOutbound(const char *text);

// Writes the standard form of text: scan.standardLength bytes and a NUL.
void writeOutbound(const char *text, char *out);

}  // namespace frame::utf8
