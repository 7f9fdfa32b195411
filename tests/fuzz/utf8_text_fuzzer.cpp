// The conversion of texts between standard UTF-8 and Java (UTF-16 in, JNI's modified UTF-8 out)
// under libFuzzer. The input, up to its first NUL, is a C text. Every verdict is checked against
// a validator written out plainly from the table of well-formed byte sequences, sharing nothing
// with the conversion:
//   - the text is accepted exactly when it is UTF-8 (six-byte surrogate pairs allowed), and a
//     refused text is refused at its first bad sequence;
//   - an accepted text becomes the UTF-16 units of its characters, and JNI's form of those
//     units comes back as its standard UTF-8;
//   - whatever the bytes, the way back gives standard UTF-8 of the length it announced;
//   - the scan finds the text's length and ASCII prefix wherever the text starts.
#include "utf8_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Every byte from 0x80 up, the bytes no ASCII text holds.
const std::string kNotAscii = [] {
    std::string bytes;
    for (int byte = 0x80; byte <= 0xFF; ++byte) bytes += static_cast<char>(byte);
    return bytes;
}();

void require(bool condition) {
    if (!condition) std::abort();
}

struct Range {
    unsigned char low, high;
};

// The well-formed sequences: each row gives the range of every byte, lead byte first.
const std::vector<std::vector<Range>> kSequences = {
    {{0x01, 0x7F}},
    {{0xC2, 0xDF}, {0x80, 0xBF}},
    {{0xE0, 0xE0}, {0xA0, 0xBF}, {0x80, 0xBF}},
    {{0xE1, 0xEC}, {0x80, 0xBF}, {0x80, 0xBF}},
    {{0xED, 0xED}, {0x80, 0x9F}, {0x80, 0xBF}},
    {{0xEE, 0xEF}, {0x80, 0xBF}, {0x80, 0xBF}},
    {{0xF0, 0xF0}, {0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}},
    {{0xF1, 0xF3}, {0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}},
    {{0xF4, 0xF4}, {0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}},
};
// A high surrogate half followed by a low one, as JNI writes a supplementary character.
const std::vector<Range> kSurrogatePair = {{0xED, 0xED}, {0xA0, 0xAF}, {0x80, 0xBF},
                                           {0xED, 0xED}, {0xB0, 0xBF}, {0x80, 0xBF}};

bool matches(const std::string &text, std::size_t at, const std::vector<Range> &sequence) {
    if (at + sequence.size() > text.size()) return false;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (byte < sequence[i].low || byte > sequence[i].high) return false;
    }
    return true;
}

// The length of the sequence at at, or 0 when none matches; pairs only when allowed.
std::size_t sequenceAt(const std::string &text, std::size_t at, bool pairsAllowed) {
    if (pairsAllowed && matches(text, at, kSurrogatePair)) return kSurrogatePair.size();
    for (const std::vector<Range> &sequence : kSequences) {
        if (matches(text, at, sequence)) return sequence.size();
    }
    return 0;
}

// The offset of the first byte that starts no sequence, or npos.
std::size_t firstInvalid(const std::string &text, bool pairsAllowed) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = sequenceAt(text, at, pairsAllowed);
        if (length == 0) return at;
        at += length;
    }
    return std::string::npos;
}

// The text with every surrogate pair written as its four-byte sequence.
std::string withoutPairs(const std::string &text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        if (matches(text, at, kSurrogatePair)) {
            const unsigned high = 0xD000 | ((text[at + 1] & 0x3F) << 6) | (text[at + 2] & 0x3F);
            const unsigned low = 0xD000 | ((text[at + 4] & 0x3F) << 6) | (text[at + 5] & 0x3F);
            const unsigned point = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
            out += static_cast<char>(0xF0 | (point >> 18));
            out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (point & 0x3F));
            at += kSurrogatePair.size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

// The UTF-16 units of valid standard UTF-8, decoded plainly by the table's rules.
std::u16string utf16Of(const std::string &text) {
    std::u16string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceAt(text, at, false);
        static constexpr unsigned kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        unsigned point = static_cast<unsigned char>(text[at]) & kLeadBits[length];
        for (std::size_t i = 1; i < length; ++i) point = (point << 6) | (text[at + i] & 0x3F);
        if (point >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(point);
        }
        at += length;
    }
    return out;
}

// UTF-16 units as JNI writes them: each unit, surrogates too, in one to three bytes.
std::string modifiedOf(const std::u16string &units) {
    std::string out;
    for (const char16_t unit : units) {
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x800) {
            out += static_cast<char>(0xC0 | (unit >> 6));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (unit >> 12));
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

std::string toC(const std::string &text) {
    const std::size_t standard = frame::utf8::standardLength(text.c_str(), text.size());
    const std::size_t needed = frame::utf8::outboundLength(text.c_str(), text.size(), standard);
    std::string out(needed + 1, '\xAA');
    require(frame::utf8::writeOutbound(text.c_str(), text.size(), standard, out.data(), needed) ==
            needed);
    require(out[needed] == '\0');
    out.resize(needed);
    require(firstInvalid(out, false) == std::string::npos);
    // With only the text's own room the form is written whole, or refused when it needs more.
    std::string inTextRoom(text.size() + 1, '\xAA');
    const std::size_t written = frame::utf8::writeOutbound(text.c_str(), text.size(), standard,
                                                           inTextRoom.data(), text.size());
    require(written == (needed <= text.size() ? needed : frame::utf8::kNoRoom));
    require(written == frame::utf8::kNoRoom || inTextRoom.compare(0, written + 1, out + '\0') == 0);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));

    // The ASCII prefix is found in whole aligned blocks: every start within a block gives the
    // same answer.
    const std::size_t ascii = std::min(text.find_first_of(kNotAscii), text.size());
    std::vector<char> placed(text.size() + 32);
    for (std::size_t offset = 0; offset < 16; ++offset) {
        std::copy(text.begin(), text.end(), placed.begin() + static_cast<std::ptrdiff_t>(offset));
        placed[offset + text.size()] = '\0';
        require(frame::utf8::asciiLength(placed.data() + offset) == ascii);
    }

    std::u16string java(text.size(), u'?');
    const frame::utf8::Utf16Form utf16 =
        frame::utf8::writeUtf16(text.c_str(), text.size(), ascii, java.data());
    const std::size_t expectedInvalid = firstInvalid(text, true);
    if (expectedInvalid != std::string::npos) {
        require(utf16.invalidAt == expectedInvalid);
    } else {
        require(utf16.invalidAt == frame::utf8::kValid);
        java.resize(utf16.units);
        require(java == utf16Of(withoutPairs(text)));
        // JNI's modified form of those units goes back as the standard text.
        require(toC(modifiedOf(java)) == withoutPairs(text));
    }
    toC(text);
    return 0;
}
