// Internal tables of the RFC library layer: lines from 1, growth, insertion, deletion, copies,
// and refusals that leave a last error instead of touching memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "rfc32.h"
#include "rfc32_tables.h"

namespace {

// The deleter lets each test's table be released through ItDelete, even when an ASSERT ends the
// test early.
struct TableDeleter {
    void operator()(RfcItab *table) const { ItDelete(table); }
};
using Table = std::unique_ptr<RfcItab, TableDeleter>;

// Twelve bytes is enough for the longest text used here, "original" (8 bytes), plus a zero
// terminator, which the tests that use strcpy and EXPECT_STREQ need.
constexpr unsigned kRow = 12;

// ItCreate returns null when it refuses, for example on a row length of 0, so callers check the
// result before using it.
Table makeTable(unsigned rowLength = kRow) { return Table(ItCreate("ZROWS", rowLength, 0, 0)); }

// Appends a line holding `text` (zero-padded to the row).
void append(RfcItab *table, const std::string &text) {
    auto *line = static_cast<char *>(ItAppLine(table));
    ASSERT_NE(line, nullptr);
    // Only the text's bytes are written. The rest of the row keeps the zeros a new row starts
    // with, and lineText relies on those zeros to find where the text ends.
    std::copy_n(text.data(), text.size(), line);  // fixed-width: no terminator
}

std::string lineText(RfcItab *table, unsigned line) {
    const auto *bytes = static_cast<const char *>(ItGetLine(table, line));
    // strnlen stops at the row length, so a row with no zero byte still yields at most one row of
    // text. A missing line shows up as "<null>", which makes a failed lookup fail the comparison
    // visibly.
    return bytes ? std::string(bytes, strnlen(bytes, rfc32TableRowLength(table))) : "<null>";
}

std::string lastErrorKey() {
    RfcErrorInfo info{};
    RfcLastErrorEx(&info);
    return info.key;
}

// Lines are numbered from 1. Both 0 and fill+1 return null, and the last of these refusals leaves
// IT_INVALID_LINE as the last error.
TEST(InternalTable, LinesCountFromOneAndNewLinesAreZero) {
    Table table = makeTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(ItFill(table.get()), 0u);
    EXPECT_EQ(ItGetLine(table.get(), 1), nullptr);
    append(table.get(), "first");
    append(table.get(), "second");
    EXPECT_EQ(ItFill(table.get()), 2u);
    EXPECT_EQ(lineText(table.get(), 1), "first");
    EXPECT_EQ(lineText(table.get(), 2), "second");
    EXPECT_EQ(ItGetLine(table.get(), 0), nullptr);
    EXPECT_EQ(ItGetLine(table.get(), 3), nullptr);
    EXPECT_EQ(lastErrorKey(), "IT_INVALID_LINE");

    const auto *fresh = static_cast<const unsigned char *>(ItAppLine(table.get()));
    ASSERT_NE(fresh, nullptr);
    // All twelve bytes of an appended row must be zero, not only the first one.
    EXPECT_EQ(std::vector<unsigned char>(fresh, fresh + kRow), std::vector<unsigned char>(kRow, 0));
    EXPECT_EQ(rfc32TableRowLength(table.get()), kRow);
}

TEST(InternalTable, GrowsAcrossBlocksWithoutMovingRows) {
    // Rows of 1000 bytes: 65 rows a block, so 1000 rows span 16 blocks.
    Table table = makeTable(1000);
    std::vector<void *> lines;
    for (int i = 0; i < 1000; ++i) {
        void *line = ItAppLine(table.get());
        ASSERT_NE(line, nullptr);
        // The value i % 251 fits in an unsigned char and varies from row to row. Checking the last
        // byte (999) against it shows that each whole row kept its own contents.
        std::memset(line, i % 251, 1000);
        lines.push_back(line);
    }
    ASSERT_EQ(ItFill(table.get()), 1000u);
    for (unsigned i = 0; i < 1000; ++i) {
        // The pointers were recorded while the table grew, so matching them here shows that adding
        // blocks never moves earlier rows.
        ASSERT_EQ(ItGetLine(table.get(), i + 1), lines[i]);
        ASSERT_EQ(static_cast<unsigned char *>(lines[i])[999], i % 251);
    }
}

TEST(InternalTable, InsertsBeforeALineAndAtTheEnd) {
    Table table = makeTable();
    append(table.get(), "b");
    append(table.get(), "d");
    // ItInsLine(n) inserts before line n, and n = fill+1 appends. Trace: b,d → insert at 1 gives
    // a,b,d → insert at 3 gives a,b,c,d → insert at 5 gives a,b,c,d,e. Then 7 (fill+2) and 0 are
    // both refused.
    std::strcpy(static_cast<char *>(ItInsLine(table.get(), 1)), "a");
    std::strcpy(static_cast<char *>(ItInsLine(table.get(), 3)), "c");
    std::strcpy(static_cast<char *>(ItInsLine(table.get(), 5)), "e");
    EXPECT_EQ(ItInsLine(table.get(), 7), nullptr);
    EXPECT_EQ(ItInsLine(table.get(), 0), nullptr);
    ASSERT_EQ(ItFill(table.get()), 5u);
    const char *expected[] = {"a", "b", "c", "d", "e"};
    for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(lineText(table.get(), i + 1), expected[i]);
}

TEST(InternalTable, DeletesLinesAndReusesTheirSlotsZeroed) {
    Table table = makeTable();
    for (const char *text : {"a", "b", "c"}) append(table.get(), text);
    void *second = ItGetLine(table.get(), 2);
    EXPECT_EQ(ItDelLine(table.get(), 2), 0);
    EXPECT_EQ(ItDelLine(table.get(), 3), 1);
    ASSERT_EQ(ItFill(table.get()), 2u);
    EXPECT_EQ(lineText(table.get(), 2), "c");
    void *reused = ItAppLine(table.get());
    // The deleted row's slot is handed out again by the next append, and lineText returning ""
    // shows it comes back zeroed.
    EXPECT_EQ(reused, second);
    EXPECT_EQ(lineText(table.get(), 3), "");
}

TEST(InternalTable, CopiesLinesOutAndIn) {
    Table table = makeTable();
    append(table.get(), "original");
    char copy[kRow] = {};
    // ItCpyLine copies the row into the caller's buffer. Editing the copy leaves the table
    // unchanged until ItPutLine writes the buffer back.
    ASSERT_EQ(ItCpyLine(table.get(), 1, copy), 0);
    EXPECT_STREQ(copy, "original");
    std::strcpy(copy, "edited");
    EXPECT_EQ(lineText(table.get(), 1), "original");
    ASSERT_EQ(ItPutLine(table.get(), 1, copy), 0);
    EXPECT_EQ(lineText(table.get(), 1), "edited");
    EXPECT_EQ(ItCpyLine(table.get(), 2, copy), 1);
    EXPECT_EQ(ItPutLine(table.get(), 0, copy), 1);
    EXPECT_EQ(ItCpyLine(table.get(), 1, nullptr), 1);
    EXPECT_EQ(ItPutLine(table.get(), 1, nullptr), 1);
    // An out-of-range line and a null buffer each return 1. Only the last failure's key,
    // IT_NO_BUFFER, is left to check.
    EXPECT_EQ(lastErrorKey(), "IT_NO_BUFFER");
}

TEST(InternalTable, FreeEmptiesTheTableWhichStaysUsable) {
    Table table = makeTable();
    for (int i = 0; i < 100; ++i) append(table.get(), "row");
    EXPECT_EQ(ItFree(table.get()), 0);
    EXPECT_EQ(ItFill(table.get()), 0u);
    append(table.get(), "again");
    EXPECT_EQ(lineText(table.get(), 1), "again");
}

TEST(InternalTable, NoTableAndNoRowLengthAreRefused) {
    EXPECT_EQ(ItCreate("ZEMPTY", 0, 0, 0), nullptr);
    EXPECT_EQ(lastErrorKey(), "IT_INVALID_ROW_LENGTH");
    EXPECT_EQ(ItAppLine(nullptr), nullptr);
    EXPECT_EQ(ItInsLine(nullptr, 1), nullptr);
    EXPECT_EQ(ItGetLine(nullptr, 1), nullptr);
    EXPECT_EQ(ItDelLine(nullptr, 1), 1);
    EXPECT_EQ(ItFree(nullptr), 1);
    // ItFill reports 0 for a null table, which looks the same as an empty table. Only the last
    // error, IT_NO_TABLE, tells the two apart.
    EXPECT_EQ(ItFill(nullptr), 0u);
    EXPECT_EQ(lastErrorKey(), "IT_NO_TABLE");
    ItDelete(nullptr);
}

TEST(InternalTable, EveryFunctionIsCounted) {
    // The counts are global across the process, so the test compares the difference after its own
    // two calls. Unknown names and null both count as 0.
    const unsigned long before = rfc32CallCount("ItGetLine");
    Table table = makeTable();
    append(table.get(), "x");
    ItGetLine(table.get(), 1);
    ItGetLine(table.get(), 1);
    EXPECT_EQ(rfc32CallCount("ItGetLine") - before, 2u);
    EXPECT_EQ(rfc32CallCount("NoSuchFunction"), 0u);
    EXPECT_EQ(rfc32CallCount(nullptr), 0u);
}

}  // namespace
