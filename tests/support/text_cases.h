// Texts every binding must carry unchanged, and byte strings that are not UTF-8 and must be
// refused, for the tables of the binding tests. Literals are split where a hex escape would run
// into the next character.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

namespace bindingtest {

struct TextCase {
    const char *name;
    const char *text;
};

inline constexpr TextCase kTexts[] = {
    {"Ascii", "plain text 42; ok"}, {"AccentedLatin", "Grüße, Zoë – Ærø"},
    {"Cjk", "東京 大阪"},           {"Emoji", "a😀z"},
    {"Mixed", "ß東😀€𝄞z 🇪🇺"},
};

// "a😀z" with its emoji as the six-byte surrogate pair JNI's own form uses.
inline constexpr const char *kModifiedEmoji = "a\xED\xA0\xBD\xED\xB8\x80z";
inline constexpr const char *kStandardEmoji = "a😀z";

struct InvalidCase {
    const char *name;
    const char *text;
    std::size_t offset;  // of the first bad sequence
};

inline constexpr InvalidCase kInvalidTexts[] = {
    {"StrayContinuation",
     "ab\x80"
     "z",
     2},
    {"OverlongTwoBytes",
     "a\xC0\xAF"
     "z",
     1},
    {"OverlongNul",
     "a\xC0\x80"
     "z",
     1},
    {"OverlongThreeBytes",
     "ab\xE0\x80\xAF"
     "z",
     2},
    {"OverlongFourBytes",
     "a\xF0\x80\x80\xAF"
     "z",
     1},
    {"LoneHighSurrogate",
     "a\xED\xA0\xBD"
     "z",
     1},
    {"LoneLowSurrogate",
     "a\xED\xB8\x80"
     "z",
     1},
    {"ReversedSurrogates",
     "a\xED\xB8\x80\xED\xA0\xBD"
     "z",
     1},
    {"TruncatedInside",
     "a\xE6\x9D"
     "z",
     1},
    {"TruncatedAtTheEnd", "abc\xF0\x9F\x98", 3},
    {"ByteF5",
     "a\xF5\x80\x80\x80"
     "z",
     1},
    {"ByteFF",
     "a\xFF"
     "z",
     1},
    {"AboveU10FFFF",
     "a\xF4\x90\x80\x80"
     "z",
     1},
};

// The words of a refused text's record after the operation's name.
inline std::string refusal(std::size_t offset, const std::string &place) {
    return ": invalid UTF-8 at byte " + std::to_string(offset) + " of " + place +
           "; pass texts as standard UTF-8";
}

// Failures name a case rather than dump its bytes.
inline void PrintTo(const TextCase &c, std::ostream *out) { *out << c.name; }
inline void PrintTo(const InvalidCase &c, std::ostream *out) { *out << c.name; }

// GoogleTest parameter names.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case> &info) {
    return info.param.name;
}

}  // namespace bindingtest
