// Internal tables: growable tables of fixed-length rows, addressed by line numbers from 1.
//
// Rows live in blocks of about 64 KiB that never move, and the table keeps one pointer per
// line in line order. Appending fills the last block and adds a pointer; inserting or deleting
// moves pointers, never rows; a deleted row's slot is reused by the next new line. A line
// pointer handed out stays valid until that line is deleted or the table is freed, though the
// line number it answers to changes when lines are inserted or deleted before it.
//
// The layer takes no lock per table: callers serialise the calls for one table.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "call_counts.h"
#include "rfc32_internal.h"
#include "rfc32_tables.h"
#include "table_rows.h"

using rfc32::countCall;
using rfc32::Counted;

struct RfcItab {
    std::string name;
    unsigned rowLength;
    unsigned rowsPerBlock;
    std::vector<unsigned char *> lines;
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    unsigned usedInLastBlock;
    std::vector<unsigned char *> freeSlots;
};

namespace {

constexpr unsigned kBlockBytes = 64 * 1024;
constexpr int kTableErrorGroup = 1;

void tableError(const char *key, const RfcItab *table, const char *what, unsigned line) {
    char message[200];
    if (table == nullptr) {
        std::snprintf(message, sizeof message, "%s: no internal table", what);
    } else {
        std::snprintf(message, sizeof message, "%s: line %u of table '%.32s' with %zu lines", what,
                      line, table->name.c_str(), table->lines.size());
    }
    rfc32SetLastError(kTableErrorGroup, key, message);
}

bool validLine(const RfcItab *table, unsigned line, const char *what) {
    if (table != nullptr && line >= 1 && line <= table->lines.size()) return true;
    tableError(table ? "IT_INVALID_LINE" : "IT_NO_TABLE", table, what, line);
    return false;
}

// Empties a vector and gives back its memory.
template <typename Vector>
void releaseAll(Vector &vector) {
    Vector().swap(vector);
}

// A zero-filled row slot: a deleted row's, else the next one of the last block.
unsigned char *newSlot(RfcItab &table) {
    unsigned char *slot;
    if (!table.freeSlots.empty()) {
        slot = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        if (table.blocks.empty() || table.usedInLastBlock == table.rowsPerBlock) {
            const size_t bytes = static_cast<size_t>(table.rowsPerBlock) * table.rowLength;
            std::unique_ptr<unsigned char[]> block(new unsigned char[bytes]);
            table.blocks.push_back(std::move(block));
            table.usedInLastBlock = 0;
        }
        slot = table.blocks.back().get() +
               static_cast<size_t>(table.usedInLastBlock++) * table.rowLength;
    }
    std::memset(slot, 0, table.rowLength);
    return slot;
}

// Inserts a new line so that it becomes line `line` (count + 1 appends).
void *insertLine(RfcItab *table, unsigned line, const char *what) {
    if (table == nullptr || line < 1 || line > table->lines.size() + 1) {
        tableError(table ? "IT_INVALID_LINE" : "IT_NO_TABLE", table, what, line);
        return nullptr;
    }
    try {
        // Room for the pointer first (doubling, so appends stay amortised constant), so that a
        // failed allocation leaves the table as it was.
        std::vector<unsigned char *> &lines = table->lines;
        if (lines.size() == lines.capacity()) lines.reserve(std::max<size_t>(16, 2 * lines.size()));
        unsigned char *slot = newSlot(*table);
        lines.insert(lines.begin() + (line - 1), slot);
        return slot;
    } catch (const std::bad_alloc &) {
        tableError("IT_NO_MEMORY", table, what, line);
        return nullptr;
    }
}

}  // namespace

extern "C" {

RfcItabHandle ItCreate(const char *name, unsigned rowLength, unsigned, unsigned) {
    countCall(Counted::ItCreate);
    if (rowLength == 0) {
        rfc32SetLastError(kTableErrorGroup, "IT_INVALID_ROW_LENGTH",
                          "ItCreate: a row must have at least one byte");
        return nullptr;
    }
    auto *table = new (std::nothrow) RfcItab{};
    if (table == nullptr) {
        rfc32SetLastError(kTableErrorGroup, "IT_NO_MEMORY", "ItCreate: no memory for the table");
        return nullptr;
    }
    try {
        table->name = name ? name : "";
    } catch (const std::bad_alloc &) {
        delete table;
        rfc32SetLastError(kTableErrorGroup, "IT_NO_MEMORY", "ItCreate: no memory for the table");
        return nullptr;
    }
    table->rowLength = rowLength;
    table->rowsPerBlock = std::max(1u, kBlockBytes / rowLength);
    return table;
}

void ItDelete(RfcItabHandle table) {
    countCall(Counted::ItDelete);
    delete table;
}

int ItFree(RfcItabHandle table) {
    countCall(Counted::ItFree);
    if (table == nullptr) {
        tableError("IT_NO_TABLE", nullptr, "ItFree", 0);
        return 1;
    }
    releaseAll(table->lines);
    releaseAll(table->blocks);
    releaseAll(table->freeSlots);
    table->usedInLastBlock = 0;
    return 0;
}

unsigned ItFill(RfcItabHandle table) {
    countCall(Counted::ItFill);
    return table ? static_cast<unsigned>(table->lines.size()) : 0;
}

void *ItAppLine(RfcItabHandle table) {
    countCall(Counted::ItAppLine);
    return insertLine(table, table ? static_cast<unsigned>(table->lines.size()) + 1 : 0,
                      "ItAppLine");
}

void *ItInsLine(RfcItabHandle table, unsigned line) {
    countCall(Counted::ItInsLine);
    return insertLine(table, line, "ItInsLine");
}

int ItDelLine(RfcItabHandle table, unsigned line) {
    countCall(Counted::ItDelLine);
    if (!validLine(table, line, "ItDelLine")) return 1;
    try {
        table->freeSlots.push_back(table->lines[line - 1]);
    } catch (const std::bad_alloc &) {
        // The slot is not reused; it stays in its block until the table is freed.
    }
    table->lines.erase(table->lines.begin() + (line - 1));
    return 0;
}

void *ItGetLine(RfcItabHandle table, unsigned line) {
    countCall(Counted::ItGetLine);
    return validLine(table, line, "ItGetLine") ? table->lines[line - 1] : nullptr;
}

int ItCpyLine(RfcItabHandle table, unsigned line, void *destination) {
    countCall(Counted::ItCpyLine);
    if (!validLine(table, line, "ItCpyLine")) return 1;
    if (destination == nullptr) {
        tableError("IT_NO_BUFFER", table, "ItCpyLine", line);
        return 1;
    }
    std::memcpy(destination, table->lines[line - 1], table->rowLength);
    return 0;
}

int ItPutLine(RfcItabHandle table, unsigned line, const void *source) {
    countCall(Counted::ItPutLine);
    if (!validLine(table, line, "ItPutLine")) return 1;
    if (source == nullptr) {
        tableError("IT_NO_BUFFER", table, "ItPutLine", line);
        return 1;
    }
    std::memmove(table->lines[line - 1], source, table->rowLength);
    return 0;
}

unsigned rfc32TableRowLength(RfcItabHandle table) { return table ? table->rowLength : 0; }

}  // extern "C"

// Whole tables for the wire, without the per-line calls (and their counters, which two threads
// sending tables to each other would contend for).
namespace rfc32 {

void copyRows(const RfcItab *table, unsigned char *destination) {
    for (const unsigned char *line : table->lines) {
        std::memcpy(destination, line, table->rowLength);
        destination += table->rowLength;
    }
}

bool replaceRows(RfcItab *table, const unsigned char *source, unsigned count) {
    // The blocks the table has are reused, so that a table received again and again (the rows
    // of each call) allocates nothing once it has room; each block is filled with one copy.
    const std::size_t blockCount =
        (std::size_t{count} + table->rowsPerBlock - 1) / table->rowsPerBlock;
    const std::size_t blockBytes = std::size_t{table->rowsPerBlock} * table->rowLength;
    try {
        table->lines.clear();
        table->freeSlots.clear();
        table->lines.reserve(count);
        table->blocks.resize(std::min(table->blocks.size(), blockCount));
        while (table->blocks.size() < blockCount) {
            table->blocks.emplace_back(new unsigned char[blockBytes]);
        }
    } catch (const std::bad_alloc &) {
        table->lines.clear();
        table->blocks.clear();
        table->usedInLastBlock = 0;
        tableError("IT_NO_MEMORY", table, "receiving rows", 1);
        return false;
    }
    unsigned left = count;
    for (const auto &block : table->blocks) {
        const unsigned rows = std::min(left, table->rowsPerBlock);
        std::memcpy(block.get(), source, std::size_t{rows} * table->rowLength);
        source += std::size_t{rows} * table->rowLength;
        for (unsigned i = 0; i < rows; ++i)
            table->lines.push_back(block.get() + std::size_t{i} * table->rowLength);
        left -= rows;
        table->usedInLastBlock = rows;
    }
    if (count == 0) table->usedInLastBlock = 0;
    return true;
}

}  // namespace rfc32
