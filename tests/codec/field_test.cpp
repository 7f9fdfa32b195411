// Character-field normalisation, the blank test and hexadecimal text. Every field is copied into
// a heap block of exactly its length, so that the sanitized build catches any access beyond it.
#include "field_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

struct NormaliseCase {
    std::string field;  // the whole field: its length is the length passed
    char fill;
    std::string expected;
    int result;
};

std::ostream &operator<<(std::ostream &out, const NormaliseCase &c) {
    return out << testing::PrintToString(c.field) << " fill " << testing::PrintToString(c.fill);
}

class NormaliseField : public testing::TestWithParam<NormaliseCase> {};

// The field is copied into a vector of exactly its length rather than passed as the string's
// buffer, so no terminator byte sits after its last character.
TEST_P(NormaliseField, TrimsAndPadsInPlace) {
    const NormaliseCase &c = GetParam();
    std::vector<char> field(c.field.begin(), c.field.end());
    const int result = rfc::normaliseField(field.data(), static_cast<int>(field.size()), c.fill);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(std::string(field.begin(), field.end()), c.expected);
}

// With fill '0' the cases expect the text before the first zero byte to lose its trailing blanks
// and be right-aligned behind leading fill, with the length returned: "12 34 " becomes "12 34" and
// then "012 34". Leading and inner blanks stay. Empty or all-blank text becomes one '0' followed
// by a zero byte, with 1 returned; "\0abc" keeps its "bc".
INSTANTIATE_TEST_SUITE_P(
    NumericText, NormaliseField,
    testing::Values(NormaliseCase{"12\0\0\0\0"s, '0', "000012"s, 6},
                    NormaliseCase{"  1234"s, '0', "001234"s, 6},
                    NormaliseCase{" 12\0\0\0"s, '0', "000 12"s, 6},  // inner blank stays
                    NormaliseCase{"12 34 "s, '0', "012 34"s, 6},
                    NormaliseCase{"\0\0\0\0\0\0"s, '0', "0\0\0\0\0\0"s, 1},
                    NormaliseCase{"      "s, '0', "0\0\0\0\0\0"s, 1},
                    NormaliseCase{"\0abc"s, '0', "0\0bc"s, 1},  // only two bytes written
                    NormaliseCase{"\0"s, '0', "0"s, 1}, NormaliseCase{"7"s, '0', "7"s, 1},
                    NormaliseCase{"123456"s, '0', "123456"s, 6},
                    NormaliseCase{"12\0"
                                  "456"s,
                                  '0', "000012"s, 6}));  // bytes after the zero go

// With fill ' ' the text stays left-aligned and every byte from the first zero byte onward becomes
// a blank, including bytes after it ("AB\0CD" gives "AB   "). The result is always the length.
INSTANTIATE_TEST_SUITE_P(CharacterText, NormaliseField,
                         testing::Values(NormaliseCase{"AB\0\0\0"s, ' ', "AB   "s, 5},
                                         NormaliseCase{"AB   "s, ' ', "AB   "s, 5},
                                         NormaliseCase{"X  Y\0\0"s, ' ', "X  Y  "s, 6},
                                         NormaliseCase{"\0\0\0"s, ' ', "   "s, 3},
                                         NormaliseCase{"AB\0CD"s, ' ', "AB   "s, 5},
                                         NormaliseCase{"ABCDEF"s, ' ', "ABCDEF"s, 6}));

// With fill '\0' trailing blanks become zero bytes and the result is the remaining text length.
// Leading and inner blanks stay. In " A B \0x" the 'x' after the zero byte is cleared too, giving
// 4.
INSTANTIATE_TEST_SUITE_P(NameText, NormaliseField,
                         testing::Values(NormaliseCase{"NAME   "s, '\0', "NAME\0\0\0"s, 4},
                                         NormaliseCase{"NAME"s, '\0', "NAME"s, 4},
                                         NormaliseCase{"   "s, '\0', "\0\0\0"s, 0},
                                         NormaliseCase{" A B \0x"s, '\0', " A B\0\0\0"s, 4}));

// A length of zero or less, or a null field, returns 0 for every fill and leaves the '#' bytes as
// they were.
TEST(NormaliseFieldArguments, NoFieldOrNoLengthWritesNothing) {
    char field[2] = {'#', '#'};
    for (char fill : {'0', ' ', '\0'}) {
        EXPECT_EQ(rfc::normaliseField(field, 0, fill), 0);
        EXPECT_EQ(rfc::normaliseField(field, -3, fill), 0);
        EXPECT_EQ(rfc::normaliseField(nullptr, 5, fill), 0);
    }
    EXPECT_EQ(std::string(field, 2), "##");
}

// length may be shorter than field, so bytes past it must not change the answer.
struct BlankCase {
    std::string field;
    int length;
    bool blank;
};

class IsBlankField : public testing::TestWithParam<BlankCase> {};

// The cases expect blanks and zero bytes to count as blank. Checking stops at the first zero byte
// ("  \0x") and at length ("  X" with 2), and a length of 0 is blank.
TEST_P(IsBlankField, LooksOnlyAtTheText) {
    const BlankCase &c = GetParam();
    const std::vector<char> field(c.field.begin(), c.field.end());
    EXPECT_EQ(rfc::isBlankField(field.data(), c.length), c.blank)
        << testing::PrintToString(c.field);
}

INSTANTIATE_TEST_SUITE_P(Fields, IsBlankField,
                         testing::Values(BlankCase{"        "s, 8, true},
                                         BlankCase{"\0\0\0\0\0\0\0\0"s, 8, true},
                                         BlankCase{"  \0x"s, 4, true}, BlankCase{"  X"s, 2, true},
                                         BlankCase{"  X"s, 3, false},
                                         BlankCase{"20240101"s, 8, false},
                                         BlankCase{"X"s, 0, true}));

// A null field is not blank, unlike a zero length.
TEST(IsBlankFieldArguments, MissingFieldIsNotBlank) { EXPECT_FALSE(rfc::isBlankField(nullptr, 4)); }

std::string repeated(const std::string &part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

// size is the text capacity without its terminator.
struct HexCase {
    std::vector<unsigned char> bytes;
    int size;
    std::string expected;  // empty: the text is left as it was
};

class HexText : public testing::TestWithParam<HexCase> {};

// The buffer has size plus one bytes, all '#', so an unchanged buffer compares equal to untouched
// as a whole. Output needs two digits per byte within size: 4 bytes fit size 8 but not 7, and no
// bytes write nothing.
TEST_P(HexText, WritesUpperCaseDigitsWhenTheyFit) {
    const HexCase &c = GetParam();
    const std::string untouched(static_cast<size_t>(c.size) + 1, '#');
    std::vector<char> text(untouched.begin(), untouched.end());
    rfc::hexText(c.bytes.data(), static_cast<int>(c.bytes.size()), text.data(), c.size);
    if (c.expected.empty()) {
        EXPECT_EQ(std::string(text.begin(), text.end()), untouched);
    } else {
        EXPECT_STREQ(text.data(), c.expected.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, HexText,
    testing::Values(HexCase{{0x0A, 0x1C}, 32, "0A1C"},
                    HexCase{{0x00, 0xFF, 0x9A, 0x5B}, 8, "00FF9A5B"},  // size just fits
                    HexCase{{0x00, 0xFF, 0x9A, 0x5B}, 7, ""}, HexCase{{}, 32, ""},
                    HexCase{std::vector<unsigned char>(16, 0xAB), 32, repeated("AB", 16)}));

// A null input, a null output and a negative count each leave the text unchanged.
TEST(HexTextArguments, MissingBuffersWriteNothing) {
    const unsigned char bytes[] = {0x12};
    char text[4] = "##";
    rfc::hexText(nullptr, 1, text, 3);
    rfc::hexText(bytes, 1, nullptr, 3);
    rfc::hexText(bytes, -1, text, 3);
    EXPECT_STREQ(text, "##");
}

}  // namespace
