// The two number conversions of the OAG binding, on tables of cases.
#include "value_text.h"

#include "frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace {

// The three outputs of parseValue, kept as strings so the tests can compare them directly.
struct Parsed {
    std::string digits, sign, numDec;
};

Parsed parse(const std::string &text) {
    // parseValue rewrites its text in place, so it works on a copy. The sign and places go into
    // buffers of kValuePartSize, and every case is expected to return 1.
    std::string work = text;
    char sign[ogbd::kValuePartSize];
    char numDec[ogbd::kValuePartSize];
    EXPECT_EQ(ogbd::parseValue(work.data(), sign, numDec), 1);
    // The digits parseValue left, up to the terminator it wrote.
    return {work.substr(0, work.find('\0')), sign, numDec};
}

std::optional<std::string> combine(const char *value, const char *sign, const char *numDec) {
    // The result is heap text that must be freed with free. Null becomes nullopt.
    char *result = ogbd::combineValue(value, sign, numDec);
    if (!result) return std::nullopt;
    std::string text(result);
    std::free(result);
    return text;
}

struct ParseCase {
    const char *text, *digits, *sign, *numDec;
};

// In "-12.34" the leading '-' is the sign, and the point leaves 2 places with digits 1234. In
// "1.2.3" the first point goes, and the places count every character after it, the second point
// included, which gives 3. An empty text gives an empty sign but places "0".
const ParseCase kParseCases[] = {
    {"+0", "0", "+", "0"},
    {"-12.34", "1234", "-", "2"},
    {".5", "5", "+", "1"},
    {".", "0", "+", "0"},
    {"7,25", "725", "+", "2"},
    {"1,234.5", "1,2345", "+", "1"},  // only the point separates when there is one
    {"x12", "12", "x", "0"},          // any other first character is the sign
    {"12", "12", "+", "0"},
    {"  -3.5  ", "35", "-", "1"},  // blanks around the text are dropped
    {"", "", "", "0"},
    {"   ", "", "", "0"},
    {"-", "", "-", "0"},
    {"-.", "0", "-", "0"},
    {"-.5", "5", "-", "1"},
    {"+,5", "5", "+", "1"},
    {"12.", "12", "+", "0"},
    {"1.2.3", "12.3", "+", "3"},  // a second point stays in the digits
    {"0.000", "0000", "+", "3"},
    {"- 1", " 1", "-", "0"},  // inner blanks are not the parser's business
    {"\xC3\xA9"
     "1",
     "\xA9"
     "1",
     "\xC3", "0"},  // the first byte, not the first character
};

TEST(ParseValue, SplitsTheTextIntoDigitsSignAndPlaces) {
    for (const ParseCase &c : kParseCases) {
        SCOPED_TRACE(std::string("text <") + c.text + ">");
        Parsed parsed = parse(c.text);
        EXPECT_EQ(parsed.digits, c.digits);
        EXPECT_EQ(parsed.sign, c.sign);
        EXPECT_EQ(parsed.numDec, c.numDec);
    }
}

TEST(ParseValue, CountsThePlacesOfALongFraction) {
    // A 5000-place fraction is counted in full and written as the text "5000". No digit is
    // dropped.
    const std::string text = "1." + std::string(5000, '7');
    Parsed parsed = parse(text);
    EXPECT_EQ(parsed.numDec, "5000");
    EXPECT_EQ(parsed.digits, "1" + std::string(5000, '7'));
}

struct CombineCase {
    const char *value, *sign, *numDec, *result;  // result NULL: combineValue gives NULL
};

// "5" with 3 places is padded to "0.005", and a null sign becomes "+". "000123" with 2 places
// loses its leading zeros and gives "+1.23". A null value, a negative count, or a count above 1000
// gives null.
const CombineCase kCombineCases[] = {
    {"1234", "-", "2", "-12.34"},
    {"5", nullptr, "3", "+0.005"},
    {"000123", nullptr, "2", "+1.23"},
    {"000", nullptr, "0", "+0"},
    {"12", nullptr, "", "+12"},
    {"", nullptr, "0", "+0."},
    {"5", "- ", "3", "-00.005"},  // a blank of the sign becomes a zero too when padding
    {"1234", "+", "4", "+0.1234"},
    {"1234", "+", "5", "+0.01234"},
    {"1234", "+", "0", "+1234"},
    {"1234", nullptr, nullptr, "+1234"},
    {"1234", "", "1", "+123.4"},
    {"0012", "+", "1", "+1.2"},
    {"0", "+", "2", "+0.00"},
    {"12", "+", "2x", "+0.12"},  // the places are read as atoi reads them
    {"12", "+", "abc", "+12"},
    {"12", "+", " 1", "+1.2"},
    {"1 2", "+", "5", "+0.00102"},
    {"1,2345", "+", "1", "+1,234.5"},
    {nullptr, "+", "2", nullptr},
    {"12", "+", "-1", nullptr},  // no negative count of places
    {"12", "+", "-2147483648", nullptr},
    {"12", "+", "1001", nullptr},  // nor an absurd one
    {"12", "+", "2147483647", nullptr},
    {"12", "+", "99999999999999999999", nullptr},
};

TEST(CombineValue, WritesTheSignedDecimalText) {
    for (const CombineCase &c : kCombineCases) {
        SCOPED_TRACE(std::string("value <") + (c.value ? c.value : "NULL") + "> sign <" +
                     (c.sign ? c.sign : "NULL") + "> numDec <" + (c.numDec ? c.numDec : "NULL") +
                     ">");
        std::optional<std::string> result = combine(c.value, c.sign, c.numDec);
        if (c.result) {
            EXPECT_EQ(result, c.result);
        } else {
            EXPECT_EQ(result, std::nullopt);
        }
    }
}

TEST(CombineValue, PadsUpToTheLargestCountItTakes) {
    // 1000 places is the largest count accepted, and "12" then needs 998 zeros between "0." and
    // its digits.
    std::optional<std::string> result = combine("12", "+", "1000");
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, "+0." + std::string(998, '0') + "12");
}

TEST(CombineValue, KeepsDigitsLongerThanThePlaces) {
    // 3000 digits with 1000 places leave 2000 before the point, so the digits are never cut to the
    // place count.
    const std::string digits = std::string(3000, '9');
    std::optional<std::string> result = combine(digits.c_str(), "-", "1000");
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, "-" + std::string(2000, '9') + "." + std::string(1000, '9'));
}

// Decimal texts in the form combineValue writes come back unchanged through parseValue.
TEST(RoundTrip, NormalTextsComeBackUnchanged) {
    const char *texts[] = {
        "+0", "-12.34", "+0.005", "+1.23", "+12", "-0.1", "+123456789.987654321", "-1000", "+0.00"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        Parsed parsed = parse(text);
        EXPECT_EQ(combine(parsed.digits.c_str(), parsed.sign.c_str(), parsed.numDec.c_str()), text);
    }
}

TEST(RoundTrip, OtherTextsComeBackNormalised) {
    // Leading zeros and surrounding blanks go, a missing sign becomes "+", and a comma point
    // becomes a point. "007.50" keeps its trailing zero as "+7.50".
    struct Case {
        const char *text, *normal;
    } cases[] = {{"12", "+12"},  {"007.50", "+7.50"}, {".5", "+0.5"}, {"7,5", "+7.5"},
                 {" -3 ", "-3"}, {".", "+0"},         {"", "+0."}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Parsed parsed = parse(c.text);
        EXPECT_EQ(combine(parsed.digits.c_str(), parsed.sign.c_str(), parsed.numDec.c_str()),
                  c.normal);
    }
}

// The debug level is global state. TearDown resets it, so a failed assertion inside a test cannot
// leave tracing on for later tests.
class Traced : public testing::Test {
protected:
    void TearDown() override { frame::setDebug(0); }
    // Sets the level, captures stdout for the body only, then resets the level to 0 and returns
    // what was printed.
    static std::string printed(int level, const std::function<void()> &body) {
        frame::setDebug(level);
        testing::internal::CaptureStdout();
        body();
        std::string text = testing::internal::GetCapturedStdout();
        frame::setDebug(0);
        return text;
    }
};

TEST_F(Traced, ParseValueTracesThePointAndTheParts) {
    // At level 3 parseValue prints two exact lines: the value once its sign has been taken off,
    // with decLoc, and then the three parts.
    EXPECT_EQ(printed(3, [] { parse("-12.34"); }),
              "BRXOGBDC::parseValue: value <12.34> decLoc <2>\n"
              "BRXOGBDC::parseValue: value <1234> sign <-> numDec <2>\n");
    EXPECT_EQ(printed(3, [] { parse("7,5"); }),
              "BRXOGBDC::parseValue: value <7,5> decLoc <3>\n"
              "BRXOGBDC::parseValue: value <75> sign <+> numDec <1>\n");
}

TEST_F(Traced, CombineValueTracesItsArgumentsAndLeaving) {
    // A null sign is printed as "(null)".
    EXPECT_EQ(printed(3, [] { combine("5", nullptr, "3"); }),
              "BRXOGBDC::combineValue: value <5> sign <(null)> numDec <3>\n"
              "BRXOGBDC::combineValue: leaving...\n");
}

TEST_F(Traced, NothingIsWrittenBelowLevelThree) {
    // At level 2 neither function prints anything.
    EXPECT_EQ(printed(2,
                      [] {
                          parse("-12.34");
                          combine("1234", "-", "2");
                      }),
              "");
}

TEST_F(Traced, ALongValueIsCutToTheTraceBuffer) {
    const std::string text = std::string(3000, '1');
    std::string out = printed(3, [&] { parse(text); });
    ASSERT_FALSE(out.empty());
    // find gives npos when there is no newline, which fails this check, so the line must be both
    // ended and shorter than the trace buffer.
    EXPECT_LT(out.find('\n'), frame::kTraceBufferSize);
}

}  // namespace
