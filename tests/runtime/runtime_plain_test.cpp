// The runtime layer's parts that need no JVM: text conversions, fmstrdup, error records and
// version texts.
#include "brx_runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Deletes the runtime through BRXRT_delete, so each test's runtime and its error records are freed
// even when an assertion leaves early.
struct RuntimeDeleter {
    void operator()(BRXRT rt) const { BRXRT_delete(rt); }
};
using Runtime = std::unique_ptr<BRXRuntime, RuntimeDeleter>;

// EXPECT is used rather than ASSERT because the function returns a value. A null runtime is
// reported and still returned.
Runtime makeRuntime() {
    Runtime rt(BRXRT_create());
    EXPECT_NE(rt, nullptr);
    return rt;
}

// Gives fmstrdup results back with std::free.
struct HeapTextDeleter {
    void operator()(char *text) const { std::free(text); }
};

// ---- conversions -----------------------------------------------------------------------

struct ConversionCase {
    // Index into the table from getBRXConversionHelper, either a named constant or a value built
    // by entry().
    int entry;
    const char *text;
    // The character argument passed to the routine. Some routines ignore it, and others use it as
    // the character to remove or the replacement for a collapsed run.
    int ch;
    const char *expected;
};

// Builds a table index from a character set and an operation, so the case table can name every
// combination.
constexpr int entry(BRXCharacterSet set, BRXConversionOperation operation) {
    return BRX_CONVERSION_ENTRY(set, operation);
}

// Some worked cases: "\t 7" with ' ' stays unchanged because trimming stops at the tab.
// "1.50\xe9\xe9" with 0xe9 loses both high bytes, so those bytes have to match an int above 127.
// "cut here" with collapse and ch 0 becomes "cut", because the collapsed run is replaced by the
// NUL that ends the text, giving a length of 3.
const ConversionCase kConversionCases[] = {
    // the two entries that numeric texts go through before they are parsed
    {BRX_CONVERSION_TRIM_LEADING, "  12.5 ", ' ', "12.5 "},
    {BRX_CONVERSION_TRIM_LEADING, "12.5", ' ', "12.5"},
    {BRX_CONVERSION_TRIM_LEADING, "    ", ' ', ""},
    {BRX_CONVERSION_TRIM_LEADING, "", ' ', ""},
    {BRX_CONVERSION_TRIM_LEADING, "0042", '0', "42"},
    {BRX_CONVERSION_TRIM_LEADING, "\t 7", ' ', "\t 7"},
    {BRX_CONVERSION_TRIM_TRAILING, "  12.5  ", ' ', "  12.5"},
    {BRX_CONVERSION_TRIM_TRAILING, "12.5", ' ', "12.5"},
    {BRX_CONVERSION_TRIM_TRAILING, "   ", ' ', ""},
    {BRX_CONVERSION_TRIM_TRAILING, "", ' ', ""},
    {BRX_CONVERSION_TRIM_TRAILING, "xx", 'x', ""},
    {BRX_CONVERSION_TRIM_TRAILING, "1.50\xe9\xe9", 0xe9, "1.50"},
    // the other entries
    {entry(BRX_CHARS_WHITESPACE, BRX_REMOVE_ALL), " a\tb\nc ", 0, "abc"},
    {entry(BRX_CHARS_WHITESPACE, BRX_COLLAPSE_RUNS), "a  \t b c ", '_', "a_b_c_"},
    {entry(BRX_CHARS_WHITESPACE, BRX_COLLAPSE_RUNS), "cut here", 0, "cut"},
    {entry(BRX_CHARS_WHITESPACE, BRX_CUT_AT_FIRST), "key value", 0, "key"},
    {entry(BRX_CHARS_WHITESPACE, BRX_TRIM_BOTH), "\t a b \r\n", 0, "a b"},
    {entry(BRX_CHARS_WHITESPACE, BRX_TRIM_LEADING), "\v\f x ", 0, "x "},
    {entry(BRX_CHARS_WHITESPACE, BRX_TRIM_TRAILING), " x \v\f", 0, " x"},
    {entry(BRX_CHARS_CONTROL, BRX_REMOVE_ALL),
     "a\x01"
     "b\x7f",
     0, "ab"},
    {entry(BRX_CHARS_CONTROL, BRX_COLLAPSE_RUNS), "one\r\ntwo", ' ', "one two"},
    {entry(BRX_CHARS_CONTROL, BRX_CUT_AT_FIRST), "first\nsecond", 0, "first"},
    {entry(BRX_CHARS_CONTROL, BRX_TRIM_BOTH), "\x1b[x]\x07", 0, "[x]"},
    {entry(BRX_CHARS_DIGITS, BRX_REMOVE_ALL), "a1b22c", 0, "abc"},
    {entry(BRX_CHARS_DIGITS, BRX_COLLAPSE_RUNS), "card 1234 5678", '#', "card # #"},
    {entry(BRX_CHARS_DIGITS, BRX_CUT_AT_FIRST), "batch7-1", 0, "batch"},
    {entry(BRX_CHARS_DIGITS, BRX_TRIM_BOTH), "12ab34", 0, "ab"},
    {entry(BRX_CHARS_DIGITS, BRX_TRIM_TRAILING), "file007", 0, "file"},
    {entry(BRX_CHARS_CH, BRX_REMOVE_ALL), "12-34-56", '-', "123456"},
    {entry(BRX_CHARS_CH, BRX_COLLAPSE_RUNS), "a//b///c", '/', "a/b/c"},
    {entry(BRX_CHARS_CH, BRX_CUT_AT_FIRST), "name.tar.gz", '.', "name"},
    {entry(BRX_CHARS_CH, BRX_TRIM_BOTH), "\"quoted\"", '"', "quoted"},
};

// The routines change the text in place. The return value has to equal strlen of the changed text.
TEST(Conversions, EachEntryChangesTheTextInPlaceAndReturnsTheNewLength) {
    const BRXTextRoutine *table = getBRXConversionHelper();
    ASSERT_NE(table, nullptr);
    for (const ConversionCase &c : kConversionCases) {
        // Copies the input with its terminating NUL into writable storage, because the literals
        // themselves cannot be changed.
        std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
        const int length = table[c.entry](text.data(), c.ch);
        EXPECT_STREQ(text.data(), c.expected) << "entry " << c.entry << " on <" << c.text << ">";
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected))) << "entry " << c.entry;
    }
}

TEST(Conversions, EveryEntryLeavesNullAndEmptyTextsAlone) {
    const BRXTextRoutine *table = getBRXConversionHelper();
    // Covers each index from 0 to BRX_CONVERSION_COUNT - 1, including the entries that
    // kConversionCases does not name.
    for (int i = 0; i < BRX_CONVERSION_COUNT; ++i) {
        char empty[] = "";
        // A null text returns 0 and is not written through.
        EXPECT_EQ(table[i](nullptr, ' '), 0) << "entry " << i;
        EXPECT_EQ(table[i](empty, ' '), 0) << "entry " << i;
        EXPECT_STREQ(empty, "") << "entry " << i;
    }
}

// ---- fmstrdup ----------------------------------------------------------------------------

TEST(Fmstrdup, CopiesToTheHeap) {
    const char original[] = "text to keep";
    // The copy has to be a separate heap block holding the same characters, and a null input has
    // to give null.
    std::unique_ptr<char, HeapTextDeleter> copy(fmstrdup(original));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), original);
    EXPECT_STREQ(copy.get(), original);
    EXPECT_EQ(fmstrdup(nullptr), nullptr);
}

// ---- error records -----------------------------------------------------------------------

class ErrorRecords : public testing::Test {
protected:
    // Clearing the process-wide list (the null runtime) before and after each test keeps one
    // test's records out of another's counts. Per-runtime lists go away with their runtimes.
    void SetUp() override { BRX_clearErrors(nullptr); }
    void TearDown() override { BRX_clearErrors(nullptr); }

    // BRX_setErrorMsg returns 1 once the record is stored. Only the message changes between calls
    // here.
    static void record(BRXRT rt, const char *message) {
        ASSERT_EQ(BRX_setErrorMsg(rt, "fn", message, "CIF2001", "f.cpp", "f.cpp", 1, "d", "t"), 1);
    }
};

// The nine arguments are a runtime, seven texts and a line number. The texts are overwritten right
// after the call, so each one must have been copied.
TEST_F(ErrorRecords, KeepOwnCopiesOfAllNineArguments) {
    Runtime rt = makeRuntime();
    {
        std::string texts[] = {"getAckRequested", "ZMC::getAckRequested: Java Exception <x>",
                               "CIF2001",         "BRXZMC.cpp",
                               "BRXZMC.cpp.2",    "Mar  4 2024",
                               "12:34:56"};
        ASSERT_EQ(BRX_setErrorMsg(rt.get(), texts[0].c_str(), texts[1].c_str(), texts[2].c_str(),
                                  texts[3].c_str(), texts[4].c_str(), 812, texts[5].c_str(),
                                  texts[6].c_str()),
                  1);
        // Each string keeps its length and storage but is overwritten with '#'. A record that kept
        // pointers into these buffers would read back only '#' characters.
        for (std::string &text : texts) text.assign(text.size(), '#');
    }
    ASSERT_EQ(BRX_errorCount(rt.get()), 1);
    const BRXErrorRecord *stored = BRX_errorAt(rt.get(), 0);
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->function, "getAckRequested");
    EXPECT_STREQ(stored->message, "ZMC::getAckRequested: Java Exception <x>");
    EXPECT_STREQ(stored->code, "CIF2001");
    EXPECT_STREQ(stored->file, "BRXZMC.cpp");
    EXPECT_STREQ(stored->file2, "BRXZMC.cpp.2");
    EXPECT_EQ(stored->line, 812);
    EXPECT_STREQ(stored->date, "Mar  4 2024");
    EXPECT_STREQ(stored->time, "12:34:56");
}

TEST_F(ErrorRecords, KeepNullTextsAsNull) {
    // A null runtime sends the record to the process list. Null texts come back as null rather
    // than as empty texts, and a line of -1 is kept as given.
    ASSERT_EQ(BRX_setErrorMsg(nullptr, nullptr, "message", nullptr, nullptr, nullptr, -1, nullptr,
                              nullptr),
              1);
    const BRXErrorRecord *stored = BRX_errorAt(nullptr, 0);
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->message, "message");
    for (const char *text : {stored->function, stored->code, stored->file, stored->file2,
                             stored->date, stored->time}) {
        EXPECT_EQ(text, nullptr);
    }
    EXPECT_EQ(stored->line, -1);
}

// Three interleaved records give "first 1" and "first 2" in the first runtime in that order,
// "process 1" in the process list, and none in the second runtime. Indexes 2 and -1 are outside
// the list and give null.
TEST_F(ErrorRecords, GoToTheirRuntimeOrToTheProcessListInOrder) {
    Runtime first = makeRuntime();
    Runtime second = makeRuntime();
    record(first.get(), "first 1");
    record(nullptr, "process 1");
    record(first.get(), "first 2");

    EXPECT_EQ(BRX_errorCount(first.get()), 2);
    EXPECT_EQ(BRX_errorCount(second.get()), 0);
    EXPECT_EQ(BRX_errorCount(nullptr), 1);
    EXPECT_STREQ(BRX_errorAt(first.get(), 0)->message, "first 1");
    EXPECT_STREQ(BRX_errorAt(first.get(), 1)->message, "first 2");
    EXPECT_STREQ(BRX_errorAt(nullptr, 0)->message, "process 1");
    EXPECT_EQ(BRX_errorAt(first.get(), 2), nullptr);
    EXPECT_EQ(BRX_errorAt(first.get(), -1), nullptr);
    EXPECT_EQ(BRX_errorAt(second.get(), 0), nullptr);
}

TEST_F(ErrorRecords, ClearEmptiesOnlyItsOwnList) {
    Runtime rt = makeRuntime();
    record(rt.get(), "kept in the runtime");
    record(nullptr, "kept in the process");

    // Clearing the process list leaves the runtime's single record alone.
    BRX_clearErrors(nullptr);
    EXPECT_EQ(BRX_errorCount(nullptr), 0);
    EXPECT_EQ(BRX_errorCount(rt.get()), 1);

    BRX_clearErrors(rt.get());
    EXPECT_EQ(BRX_errorCount(rt.get()), 0);
    // After a clear, a new record starts again at index 0.
    record(rt.get(), "recorded after clearing");
    EXPECT_STREQ(BRX_errorAt(rt.get(), 0)->message, "recorded after clearing");
}

// The sanitized build's leak check tells whether delete freed the records.
TEST_F(ErrorRecords, DieWithTheirRuntime) {
    // Three records are stored and then left for BRXRT_delete to free. Deleting null must also be
    // accepted.
    BRXRT rt = BRXRT_create();
    ASSERT_NE(rt, nullptr);
    for (int i = 0; i < 3; ++i) record(rt, "a message long enough to live on the heap, not inline");
    BRXRT_delete(rt);
    BRXRT_delete(nullptr);
}

// Four threads each add 250 records to both lists at once. Each list has to end with exactly 4 ×
// 250 = 1000 records, so no concurrent append may be lost.
TEST_F(ErrorRecords, FromManyThreadsAtOnceAreAllKept) {
    constexpr int kThreads = 4;
    constexpr int kRecordsEach = 250;
    Runtime rt = makeRuntime();
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&rt] {
            for (int i = 0; i < kRecordsEach; ++i) {
                record(rt.get(), "to the runtime");
                record(nullptr, "to the process");
            }
        });
    }
    for (std::thread &thread : threads) thread.join();
    EXPECT_EQ(BRX_errorCount(rt.get()), kThreads * kRecordsEach);
    EXPECT_EQ(BRX_errorCount(nullptr), kThreads * kRecordsEach);
}

// ---- version texts -----------------------------------------------------------------------

TEST(Version, NamesSourceDetailAndBuildAndStaysValid) {
    // The text is the file, the number, "built", then the date and time, separated by single
    // spaces.
    const char *version = get_Version(2, "BRXZMC.cpp", "Mar  4 2024", "12:34:56");
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version, "BRXZMC.cpp 2 built Mar  4 2024 12:34:56");

    // A call from another thread with other arguments must not change the text already returned.
    // The same arguments must then return the same pointer, so the text is kept rather than built
    // again.
    std::thread([] { get_Version(0, "BRXOGBDC.cpp", "Jan  1 2025", "00:00:00"); }).join();
    EXPECT_STREQ(version, "BRXZMC.cpp 2 built Mar  4 2024 12:34:56");
    EXPECT_EQ(get_Version(2, "BRXZMC.cpp", "Mar  4 2024", "12:34:56"), version);
    // Null texts show as empty, which leaves the spaces around them: " 1 built  ".
    EXPECT_STREQ(get_Version(1, nullptr, nullptr, nullptr), " 1 built  ");
}

}  // namespace
