// Packed decimals against GnuCOBOL: the oracle program prints, for fields PIC S9(i)V9(d) COMP-3
// of every length from 1 to 16 bytes, pseudo-random numbers as edited text with the bytes COBOL
// stored for them. encodePacked must store the same bytes for the text, and decodePacked must
// give back COBOL's text.
#include "field_codec.h"
#include "packed_texts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct OracleLine {
    int n = 0;
    int d = 0;
    std::string text;
    std::string hex;
};

std::vector<OracleLine> runOracle(const char *program) {
    std::vector<OracleLine> lines;
    const std::unique_ptr<FILE, int (*)(FILE *)> output(popen(program, "r"), pclose);
    if (!output) return lines;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, output.get())) {
        std::istringstream fields(buffer);
        OracleLine line;
        if (fields >> line.n >> line.d >> line.text >> line.hex) lines.push_back(line);
    }
    return lines;
}

TEST(PackedAgainstCobol, SameBytesAndTextBothWays) {
    if (*PACKED_ORACLE == '\0') GTEST_SKIP() << "cobc was not found when the build was configured";
    const std::vector<OracleLine> lines = runOracle(PACKED_ORACLE);
    ASSERT_EQ(lines.size(), static_cast<size_t>(PACKED_ORACLE_LINES));

    for (const OracleLine &line : lines) {
        SCOPED_TRACE(testing::Message()
                     << "n=" << line.n << " d=" << line.d << " " << line.text << " " << line.hex);
        std::vector<unsigned char> field(static_cast<size_t>(line.n));
        ASSERT_EQ(rfc::encodePacked(line.text.c_str(), field.data(), line.n, line.d),
                  rfc::kPackedOk);
        EXPECT_EQ(hexOf(field), line.hex);

        const std::string shortest = canonicalDecimal(line.text, 0);
        ASSERT_EQ(rfc::encodePacked(shortest.c_str(), field.data(), line.n, line.d), rfc::kPackedOk)
            << shortest;
        EXPECT_EQ(hexOf(field), line.hex) << shortest;

        char text[rfc::kPackedTextSize + 1];
        EXPECT_EQ(rfc::decodePacked(field.data(), line.n, line.d, text, rfc::kPackedTextSize),
                  rfc::kPackedOk);
        EXPECT_EQ(std::string(text), line.text);
    }
}

}  // namespace
