// Tables through a real loopback call both ways: rows of every length and count around the
// blocks internal tables keep them in (64 KiB) and around the size from which rows travel apart
// from the rest of a frame, received in place into the tables of both ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "partner_support.h"
#include "rfc32.h"
#include "rfc32_tables.h"

namespace {

constexpr unsigned kBlockBytes = 64 * 1024;

// Row `line`'s byte `i`: differs from line to line and from byte to byte.
unsigned char sentByte(unsigned line, std::size_t i) {
    return static_cast<unsigned char>(std::size_t{line} * 131 + i * 7 + 1);
}
// What the server turns every byte into, so that a row left as it was shows.
unsigned char turned(unsigned char byte) { return static_cast<unsigned char>(byte ^ 0x5a); }

RfcTableEntry rowsEntry(RfcItabHandle itab, unsigned rowLength) {
    return {const_cast<char *>("ROWS"), 4, 0, rowLength, itab, 0, 0};
}

// Receives ROWS of any row length, turns every byte and sends the table back.
int turnRows(RfcHandle h) {
    RfcTableEntry tables[] = {rowsEntry(nullptr, 0), {}};
    int code = RfcGetData(h, nullptr, tables);
    if (code == 0) {
        const unsigned rowLength = rfc32TableRowLength(tables[0].itab);
        for (unsigned line = 1; line <= ItFill(tables[0].itab); ++line) {
            auto *row = static_cast<unsigned char *>(ItGetLine(tables[0].itab, line));
            for (unsigned i = 0; i < rowLength; ++i) row[i] = turned(row[i]);
        }
        code = RfcSendData(h, nullptr, tables);
    }
    ItDelete(tables[0].itab);
    return code;
}

// A function module that keeps its table from call to call, and what each call found in it.
struct KeptTable {
    std::mutex mutex;
    RfcItabHandle table = nullptr;
    std::vector<const void *> firstLines;
    std::vector<std::string> rows;
} kept;

int keepRows(RfcHandle h) {
    std::lock_guard lock(kept.mutex);
    RfcTableEntry tables[] = {rowsEntry(kept.table, rfc32TableRowLength(kept.table)), {}};
    const int code = RfcGetData(h, nullptr, tables);
    if (code != 0) return code;
    kept.firstLines.push_back(ItGetLine(kept.table, 1));
    std::string rows;
    for (unsigned line = 1; line <= ItFill(kept.table); ++line) {
        rows.append(static_cast<const char *>(ItGetLine(kept.table, line)),
                    rfc32TableRowLength(kept.table));
    }
    kept.rows.push_back(rows);
    return RfcSendData(h, nullptr, tables);
}

class TableWire : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RfcInit();
        RfcInstallFunction("TURN_ROWS", turnRows, "");
        RfcInstallFunction("KEEP_ROWS", keepRows, "");
    }
    static std::string lastMessage() {
        RfcErrorInfo info{};
        RfcLastErrorEx(&info);
        return info.message;
    }
};

// A table of `count` rows, appended, or each inserted before the others so that no line
// follows the one before it in memory.
RfcItabHandle sentTable(unsigned rowLength, unsigned count, bool inserted) {
    RfcItabHandle table = ItCreate("ROWS", rowLength, 0, 0);
    for (unsigned i = 0; i < count; ++i) {
        if (inserted)
            ItInsLine(table, 1);
        else
            ItAppLine(table);
    }
    for (unsigned line = 1; line <= count; ++line) {
        auto *row = static_cast<unsigned char *>(ItGetLine(table, line));
        for (unsigned i = 0; i < rowLength; ++i) row[i] = sentByte(line, i);
    }
    return table;
}

std::vector<const void *> sortedLines(RfcItabHandle table) {
    std::vector<const void *> lines;
    for (unsigned line = 1; line <= ItFill(table); ++line) lines.push_back(ItGetLine(table, line));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Each row length around a block's size and its halves, each with row counts one below, at
// and one above a block's worth and above two blocks' worth; with those in between, tables on
// both sides of the size from which rows travel apart. Rows come back turned, in the very
// memory they were sent from.
TEST_F(TableWire, RowsAroundBlockBoundariesComeBackTurnedInTheSameBlocks) {
    partner::ThreadServer server;
    RfcErrorInfo info{};
    const RfcHandle h = RfcOpenEx(server.connectString().c_str(), &info);
    ASSERT_NE(h, 0u) << info.message;
    struct Case {
        unsigned rowLength, count;
        bool inserted;
    };
    std::vector<Case> cases;
    for (unsigned rowLength :
         {1u, 7u, 100u, kBlockBytes / 2 - 1, kBlockBytes / 2, kBlockBytes / 2 + 1, kBlockBytes - 1,
          kBlockBytes, kBlockBytes + 1}) {
        const unsigned perBlock = std::max(1u, kBlockBytes / rowLength);
        for (unsigned count : {perBlock - 1, perBlock, perBlock + 1, 2 * perBlock + 1}) {
            cases.push_back({rowLength, count, false});
        }
    }
    // More separate pieces to gather than one write takes.
    cases.push_back({4096, 1100, true});
    cases.push_back({100, 1311, true});
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " rows of " + std::to_string(c.rowLength) +
                     (c.inserted ? " bytes, inserted" : " bytes"));
        RfcItabHandle table = sentTable(c.rowLength, c.count, c.inserted);
        const std::vector<const void *> linesBefore = sortedLines(table);
        RfcTableEntry tables[] = {rowsEntry(table, c.rowLength), {}};
        ASSERT_EQ(RfcCallReceive(h, "TURN_ROWS", nullptr, nullptr, tables, nullptr), 0)
            << lastMessage();
        ASSERT_EQ(ItFill(table), c.count);
        EXPECT_EQ(sortedLines(table), linesBefore);
        for (unsigned line = 1; line <= c.count; ++line) {
            const auto *row = static_cast<const unsigned char *>(ItGetLine(table, line));
            unsigned wrong = 0;
            for (unsigned i = 0; i < c.rowLength; ++i) wrong += row[i] != turned(sentByte(line, i));
            ASSERT_EQ(wrong, 0u) << "line " << line;
        }
        ItDelete(table);
    }
    RfcClose(h);
}

// The server's table that is given again to each call takes the rows in place: after two
// calls no new memory, whether the rows travelled apart or within the frame.
TEST_F(TableWire, AServerTableGivenAgainTakesEachCallsRowsInPlace) {
    for (unsigned count : {10u, 10000u}) {
        SCOPED_TRACE(std::to_string(count) + " rows");
        constexpr unsigned kRowLength = 100;
        {
            std::lock_guard lock(kept.mutex);
            kept.table = ItCreate("ROWS", kRowLength, 0, 0);
            kept.firstLines.clear();
            kept.rows.clear();
        }
        partner::ThreadServer server;
        const RfcHandle h = RfcOpenEx(server.connectString().c_str(), nullptr);
        ASSERT_NE(h, 0u);
        std::vector<std::string> sent;
        for (unsigned call = 0; call < 4; ++call) {
            RfcItabHandle table = sentTable(kRowLength, count, false);
            auto *first = static_cast<unsigned char *>(ItGetLine(table, 1));
            first[0] = static_cast<unsigned char>(call);
            std::string rows;
            for (unsigned line = 1; line <= count; ++line)
                rows.append(static_cast<const char *>(ItGetLine(table, line)), kRowLength);
            sent.push_back(rows);
            RfcTableEntry tables[] = {rowsEntry(table, kRowLength), {}};
            ASSERT_EQ(RfcCallReceive(h, "KEEP_ROWS", nullptr, nullptr, tables, nullptr), 0)
                << lastMessage();
            ItDelete(table);
        }
        RfcClose(h);
        std::lock_guard lock(kept.mutex);
        EXPECT_EQ(kept.rows, sent);
        ASSERT_EQ(kept.firstLines.size(), 4u);
        EXPECT_EQ(kept.firstLines[2], kept.firstLines[0]);
        EXPECT_EQ(kept.firstLines[3], kept.firstLines[1]);
        ItDelete(kept.table);
        kept.table = nullptr;
    }
}

}  // namespace
