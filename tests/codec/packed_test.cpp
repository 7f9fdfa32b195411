// Packed decimals: encoding and decoding by table, argument checks, the limits of every field
// length and scale, and round trips in both directions.
#include "field_codec.h"
#include "packed_texts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Reads pairs of hexadecimal digits. The i + 1 bound drops an odd final digit, and std::stoi
// throws on a pair that is not hexadecimal.
Bytes bytesOf(const std::string &hex) {
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// A text buffer of `size` characters and the terminator, followed by guard bytes that no call
// may change.
class TextBuffer {
public:
    // Holds size characters, the terminator and kGuard more bytes, all '#'.
    explicit TextBuffer(int size)
        : bytes_(static_cast<size_t>(size) + 1 + kGuard, '#'), size_(size) {}
    char *data() { return bytes_.data(); }
    int size() const { return size_; }
    // The C text the call left: up to its terminator.
    std::string text() const { return bytes_.substr(0, bytes_.find('\0')); }
    // True only when no byte, guards included, was written; used where a call must refuse without
    // writing.
    bool untouched() const { return bytes_ == std::string(bytes_.size(), '#'); }
    // Checks only the bytes past size plus the terminator, so a call may write anywhere within its
    // size.
    bool guardIntact() const {
        return bytes_.substr(bytes_.size() - kGuard) == std::string(kGuard, '#');
    }

private:
    static constexpr size_t kGuard = 8;
    std::string bytes_;
    int size_;
};

// field is pre-filled with 0xEE, so the expected hex shows every byte the call left, including the
// zeros of a refusal.
struct EncodeCase {
    std::string text;
    int n;
    int d;
    int result;
    std::string field;  // hexadecimal; all zeros after a refused text
};

std::ostream &operator<<(std::ostream &out, const EncodeCase &c) {
    return out << '"' << c.text << "\" n=" << c.n << " d=" << c.d;
}

class EncodePacked : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodePacked, WritesTheField) {
    const EncodeCase &c = GetParam();
    Bytes field(static_cast<size_t>(c.n), 0xEE);
    EXPECT_EQ(rfc::encodePacked(c.text.c_str(), field.data(), c.n, c.d), c.result);
    EXPECT_EQ(hexOf(field), c.field);
}

// Each digit takes a nibble, and the last nibble is the sign, C for plus and D for minus. The
// value is scaled by d and right-aligned in 2n - 1 digits: "-12.5" with n=3 and d=2 gives digits
// 1250, padded to 01250, then D. Leading blanks and '+' are accepted. Empty text, "-" and "."
// store zero, and "-" keeps D. Leading zeros and trailing fraction zeros do not count against the
// length, so "0000000123" fits 2 bytes.
INSTANTIATE_TEST_SUITE_P(
    Values, EncodePacked,
    testing::Values(EncodeCase{"-12.5", 3, 2, rfc::kPackedOk, "01250D"},
                    EncodeCase{"12.300", 3, 2, rfc::kPackedOk, "01230C"},
                    EncodeCase{"  +0007", 2, 0, rfc::kPackedOk, "007C"},
                    EncodeCase{"", 2, 0, rfc::kPackedOk, "000C"},
                    EncodeCase{"-", 2, 0, rfc::kPackedOk, "000D"},
                    EncodeCase{".", 2, 0, rfc::kPackedOk, "000C"},
                    EncodeCase{"123", 3, 0, rfc::kPackedOk, "00123C"},
                    EncodeCase{"0000000123", 2, 0, rfc::kPackedOk, "123C"},
                    EncodeCase{"12.", 2, 0, rfc::kPackedOk, "012C"},
                    EncodeCase{"1.0", 1, 0, rfc::kPackedOk, "1C"},
                    EncodeCase{"-9", 1, 0, rfc::kPackedOk, "9D"},
                    EncodeCase{"0.5", 1, 1, rfc::kPackedOk, "5C"},
                    EncodeCase{"-.05", 2, 2, rfc::kPackedOk, "005D"},
                    EncodeCase{"00.100", 2, 1, rfc::kPackedOk, "001C"},
                    EncodeCase{"-9999999999999999999999999999999", 16, 0, rfc::kPackedOk,
                               "9999999999999999999999999999999D"},
                    EncodeCase{".1234567890123456789012345678901", 16, 31, rfc::kPackedOk,
                               "1234567890123456789012345678901C"},
                    EncodeCase{"-12345678901234567890123456789.01", 16, 2, rfc::kPackedOk,
                               "1234567890123456789012345678901D"}));

// kPackedTooLong applies when the integer digits exceed 2n - 1 - d, or the significant fraction
// digits exceed d. For "1234" with n=2 and d=1 there are 2*2 - 1 - 1 = 2 integer places.
// kPackedBadValue covers a second point, a trailing blank, a blank after the sign, two signs, a
// tab, an exponent and a comma.
INSTANTIATE_TEST_SUITE_P(Refused, EncodePacked,
                         testing::Values(EncodeCase{"12.345", 3, 2, rfc::kPackedTooLong, "000000"},
                                         EncodeCase{"1234", 2, 1, rfc::kPackedTooLong, "0000"},
                                         EncodeCase{"10", 1, 0, rfc::kPackedTooLong, "00"},
                                         EncodeCase{"1.5", 1, 1, rfc::kPackedTooLong, "00"},
                                         EncodeCase{"99999999999999999999999999999999", 16, 0,
                                                    rfc::kPackedTooLong, std::string(32, '0')},
                                         EncodeCase{"1.2.3", 3, 2, rfc::kPackedBadValue, "000000"},
                                         EncodeCase{"12 ", 3, 2, rfc::kPackedBadValue, "000000"},
                                         EncodeCase{" - 1", 2, 0, rfc::kPackedBadValue, "0000"},
                                         EncodeCase{"+-1", 2, 0, rfc::kPackedBadValue, "0000"},
                                         EncodeCase{"--1", 2, 0, rfc::kPackedBadValue, "0000"},
                                         EncodeCase{"\t1", 2, 0, rfc::kPackedBadValue, "0000"},
                                         EncodeCase{"1e5", 3, 0, rfc::kPackedBadValue, "000000"},
                                         EncodeCase{"1,5", 2, 1, rfc::kPackedBadValue, "0000"}));

struct DecodeCase {
    std::string field;  // hexadecimal
    int d;
    // size is the text capacity without the terminator, as in the decodePacked call.
    int size;
    int result;
    std::string text;  // empty: the buffer is left as it was
};

std::ostream &operator<<(std::ostream &out, const DecodeCase &c) {
    return out << c.field << " d=" << c.d << " size=" << c.size;
}

class DecodePacked : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodePacked, WritesTheTextWithinSize) {
    const DecodeCase &c = GetParam();
    const Bytes field = bytesOf(c.field);
    TextBuffer text(c.size);
    EXPECT_EQ(
        rfc::decodePacked(field.data(), static_cast<int>(field.size()), c.d, text.data(), c.size),
        c.result);
    if (c.text.empty()) {
        EXPECT_TRUE(text.untouched());
    } else {
        EXPECT_EQ(text.text(), c.text);
    }
    EXPECT_TRUE(text.guardIntact());
}

// A D sign adds '-', and F and B do not. All 2n - 1 digits are written with their leading zeros,
// and a point goes before the last d of them, with none when d is 0. "01250D" with d=2 gives
// "-012.50", seven characters that just fit size 7. With no integer places the text starts at the
// point, as in ".5".
INSTANTIATE_TEST_SUITE_P(
    Values, DecodePacked,
    testing::Values(DecodeCase{"01250D", 2, 33, rfc::kPackedOk, "-012.50"},
                    DecodeCase{"01250D", 2, 7, rfc::kPackedOk, "-012.50"},
                    DecodeCase{"00123C", 0, 33, rfc::kPackedOk, "00123"},
                    DecodeCase{"5C", 1, 33, rfc::kPackedOk, ".5"},
                    DecodeCase{"5D", 1, 33, rfc::kPackedOk, "-.5"},
                    DecodeCase{"000D", 0, 33, rfc::kPackedOk, "-000"},
                    DecodeCase{"123F", 0, 33, rfc::kPackedOk, "123"},
                    DecodeCase{"123B", 0, 33, rfc::kPackedOk, "123"},  // only 0xD is negative
                    DecodeCase{"1234567890123456789012345678901D", 2, 33, rfc::kPackedOk,
                               "-12345678901234567890123456789.01"},
                    DecodeCase{"1234567890123456789012345678901D", 31, 33, rfc::kPackedOk,
                               "-.1234567890123456789012345678901"},
                    DecodeCase{std::string(33, '0') + "C", 0, 33, rfc::kPackedOk,
                               std::string(33, '0')}));

// A digit nibble above 9 is written as '*' and returns kPackedBadValue, with the text still
// written; in "FF" the first F is a digit. When the text does not fit, kPackedTooLong leaves the
// buffer untouched: "-012.50" needs 7 characters, not 6. Thirty-three zero digits with D and d=1
// need '-', 32 digits, '.' and one more digit, 35 characters, which exceeds 33.
INSTANTIATE_TEST_SUITE_P(Refused, DecodePacked,
                         testing::Values(DecodeCase{"0A1C", 0, 33, rfc::kPackedBadValue, "0*1"},
                                         DecodeCase{"1A2C", 1, 33, rfc::kPackedBadValue, "1*.2"},
                                         DecodeCase{"FF", 0, 33, rfc::kPackedBadValue, "*"},
                                         DecodeCase{"01250D", 2, 6, rfc::kPackedTooLong, ""},
                                         DecodeCase{"5C", 0, 0, rfc::kPackedTooLong, ""},
                                         DecodeCase{"5C", 0, -1, rfc::kPackedTooLong, ""},
                                         DecodeCase{std::string(33, '0') + "D", 1, 33,
                                                    rfc::kPackedTooLong, ""}));

struct ArgumentCase {
    int n;
    int d;
    // text and field false pass null pointers for the text and for the field, respectively.
    bool text;
    bool field;
};

class PackedArguments : public testing::TestWithParam<ArgumentCase> {};

// Both directions must refuse each case with kPackedBadArguments, and neither the field nor the
// text buffer may change.
TEST_P(PackedArguments, AreRefusedWithoutWriting) {
    const ArgumentCase &c = GetParam();
    Bytes field(4, 0xEE);
    TextBuffer text(rfc::kPackedTextSize);
    unsigned char *fieldOut = c.field ? field.data() : nullptr;
    const char *textIn = c.text ? "1" : nullptr;
    char *textOut = c.text ? text.data() : nullptr;

    EXPECT_EQ(rfc::encodePacked(textIn, fieldOut, c.n, c.d), rfc::kPackedBadArguments);
    EXPECT_EQ(rfc::decodePacked(fieldOut, c.n, c.d, textOut, text.size()),
              rfc::kPackedBadArguments);
    EXPECT_EQ(field, Bytes(4, 0xEE));
    EXPECT_TRUE(text.untouched());
}

// The refused cases are a length of zero or less, a negative scale, and a scale of at least 2n (1
// with 2, and 2 with 4). They also cover a null text or field and the largest int as the scale.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackedArguments,
    testing::Values(ArgumentCase{0, 0, true, true}, ArgumentCase{-1, 0, true, true},
                    ArgumentCase{2, -1, true, true}, ArgumentCase{1, 2, true, true},
                    ArgumentCase{2, 4, true, true}, ArgumentCase{2, 1, false, true},
                    ArgumentCase{2, 1, true, false}, ArgumentCase{1, 2147483647, true, true}));

// Every length from 1 to 16 bytes and every scale: the largest number fits, one more integer or
// fraction digit does not, and random numbers survive the round trip in both directions.
TEST(PackedLimits, EveryLengthAndScale) {
    // A fixed seed makes a failing number repeat on every run.
    std::mt19937 random(20240601);
    const auto digits = [&random](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
        return text;
    };
    for (int n = 1; n <= rfc::kMaxPackedBytes; ++n) {
        // d runs up to 2n - 1, where integerPlaces is 0 and the largest text is "-." followed by
        // nines.
        for (int d = 0; d < 2 * n; ++d) {
            SCOPED_TRACE(testing::Message() << "n=" << n << " d=" << d);
            // 2n nibbles less the sign. For n=3 and d=2 that leaves 2 integer places, so 99.99
            // fits.
            const int integerPlaces = 2 * n - 1 - d;
            Bytes field(static_cast<size_t>(n));
            const std::string largest =
                "-" + std::string(integerPlaces, '9') + "." + std::string(d, '9');
            ASSERT_EQ(rfc::encodePacked(largest.c_str(), field.data(), n, d), rfc::kPackedOk);
            EXPECT_EQ(hexOf(field), std::string(2 * n - 1, '9') + "D");

            // A 1 followed by integerPlaces zeros has one integer digit too many, for example 100
            // against 2 places.
            const std::string integerTooLong = "1" + std::string(integerPlaces, '0');
            EXPECT_EQ(rfc::encodePacked(integerTooLong.c_str(), field.data(), n, d),
                      rfc::kPackedTooLong);
            // d zeros and then a 1 put a significant digit one place past the scale.
            const std::string fractionTooLong = "." + std::string(d, '0') + "1";
            EXPECT_EQ(rfc::encodePacked(fractionTooLong.c_str(), field.data(), n, d),
                      rfc::kPackedTooLong);

            for (int round = 0; round < 8; ++round) {
                const std::string sign = random() % 2 ? "-" : "";
                // Each part gets 0 to its full number of random digits, so "." alone, "-." and
                // leading or trailing zeros all occur.
                const std::string number =
                    sign + digits(static_cast<int>(random() % (integerPlaces + 1))) + "." +
                    digits(static_cast<int>(random() % (d + 1)));
                ASSERT_EQ(rfc::encodePacked(number.c_str(), field.data(), n, d), rfc::kPackedOk)
                    << number;
                TextBuffer text(rfc::kPackedTextSize);
                ASSERT_EQ(rfc::decodePacked(field.data(), n, d, text.data(), text.size()),
                          rfc::kPackedOk);
                // Decoded text carries every leading zero and the full fraction, so both sides are
                // compared in canonical form.
                EXPECT_EQ(canonicalDecimal(text.text(), d), canonicalDecimal(number, d)) << number;
                Bytes again(static_cast<size_t>(n));
                // Encoding the decoded text again must give the same bytes, so a negative zero
                // keeps its D sign.
                ASSERT_EQ(rfc::encodePacked(text.text().c_str(), again.data(), n, d),
                          rfc::kPackedOk);
                EXPECT_EQ(again, field) << number;
            }
        }
    }
}

}  // namespace
