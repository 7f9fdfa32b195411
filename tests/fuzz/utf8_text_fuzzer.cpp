// The conversion between standard UTF-8 and JNI's modified UTF-8 under libFuzzer. The input, up
// to its first NUL, is a C text. Every verdict is checked against a validator written out
// plainly from the table of well-formed byte sequences, sharing nothing with the conversion:
//   - the text is accepted exactly when it is UTF-8 (six-byte surrogate pairs allowed), and a
//     refused text is refused at its first bad sequence;
//   - an accepted text goes to the JNI form and back as its standard UTF-8;
//   - whatever the bytes, the way back gives standard UTF-8 of the length it announced.
#include "utf8_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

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

// What write makes of text, which must be exactly the length announced and end in a NUL.
std::string written(void (*write)(const char *, char *), const std::string &text,
                    std::size_t length) {
    std::string out(length + 1, '\xAA');
    write(text.c_str(), out.data());
    require(out[length] == '\0');
    out.resize(length);
    return out;
}

std::string toC(const std::string &text) {
    const std::size_t needed = frame::utf8::outboundLength(text.c_str(), text.size());
    std::string out(needed + 1, '\xAA');
    require(frame::utf8::writeOutbound(text.c_str(), text.size(), out.data(), needed) == needed);
    require(out[needed] == '\0');
    out.resize(needed);
    require(firstInvalid(out, false) == std::string::npos);
    // With only the text's own room the form is written whole, or refused when it needs more.
    std::string inTextRoom(text.size() + 1, '\xAA');
    const std::size_t written =
        frame::utf8::writeOutbound(text.c_str(), text.size(), inTextRoom.data(), text.size());
    require(written == (needed <= text.size() ? needed : frame::utf8::kNoRoom));
    require(written == frame::utf8::kNoRoom || inTextRoom.compare(0, written + 1, out + '\0') == 0);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));

    const frame::utf8::InboundScan scan = frame::utf8::scanInbound(text.c_str());
    const std::size_t expectedInvalid = firstInvalid(text, true);
    if (expectedInvalid != std::string::npos) {
        require(scan.invalidAt == expectedInvalid);
    } else {
        require(scan.invalidAt == frame::utf8::kValid);
        require(scan.length == text.size());
        const std::string java = written(frame::utf8::writeInbound, text, scan.javaLength);
        // JNI's form: no four-byte sequence, nothing but BMP sequences and pairs.
        require(firstInvalid(java, true) == std::string::npos);
        for (char byte : java) require(static_cast<unsigned char>(byte) < 0xF0);
        require((scan.javaLength == scan.length) == (java == text));
        require(toC(java) == withoutPairs(text));
    }
    toC(text);
    return 0;
}
