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
#include <iterator>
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
    RfcItab *table = rfc32::newTable(name ? name : "", rowLength);
    if (table == nullptr) {
        rfc32SetLastError(kTableErrorGroup, "IT_NO_MEMORY", "ItCreate: no memory for the table");
    }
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
    rfc32::releaseRows(table);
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
namespace {

std::size_t bytesPerBlock(const RfcItab &table) {
    return std::size_t{table.rowsPerBlock} * table.rowLength;
}

// Fills the table in place with `count` rows, `copy(offset, destination, size)` writing each
// piece of their bytes.
template <typename Copy>
bool fillRows(RfcItab *table, unsigned count, Copy copy) {
    beginRows(table, count);
    const std::size_t total = std::size_t{count} * table->rowLength;
    for (std::size_t offset = 0; offset < total;) {
        iovec room[16];
        const std::size_t pieces = rowRoom(table, count, offset, room, std::size(room));
        if (pieces == 0) return false;
        for (std::size_t i = 0; i < pieces; ++i) {
            copy(offset, static_cast<unsigned char *>(room[i].iov_base), room[i].iov_len);
            offset += room[i].iov_len;
        }
    }
    return endRows(table, count);
}

}  // namespace

void writeRows(wire::Writer &out, const RfcItab *table, bool inPlace) {
    const std::size_t rowLength = table->rowLength;
    const std::vector<unsigned char *> &lines = table->lines;
    // Room for a copy at once: the frame's buffer grows once, not block by block.
    unsigned char *copy = inPlace ? nullptr : out.reserve(lines.size() * rowLength);
    for (std::size_t i = 0; i < lines.size();) {
        // A run of lines that follow each other in memory goes as one piece.
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end] == lines[end - 1] + rowLength) ++end;
        const std::size_t size = (end - i) * rowLength;
        if (inPlace) {
            out.external(lines[i], size);
        } else {
            std::memcpy(copy, lines[i], size);
            copy += size;
        }
        i = end;
    }
}

void beginRows(RfcItab *table, unsigned count) {
    const std::size_t blockCount =
        (std::size_t{count} + table->rowsPerBlock - 1) / table->rowsPerBlock;
    table->lines.clear();
    table->freeSlots.clear();
    if (table->blocks.size() > blockCount) table->blocks.resize(blockCount);
    // Until endRows, appending (after a receive that failed) starts a block of its own.
    table->usedInLastBlock = table->rowsPerBlock;
}

std::size_t rowRoom(RfcItab *table, unsigned count, std::size_t offset, iovec *room,
                    std::size_t max) {
    const std::size_t blockSize = bytesPerBlock(*table);
    const std::size_t total = std::size_t{count} * table->rowLength;
    std::size_t block = offset / blockSize, within = offset % blockSize, pieces = 0;
    while (pieces < max && offset < total) {
        if (block == table->blocks.size()) {
            // A new block only for bytes that are to come next, so that a peer announcing more
            // than it sends costs no more than it sent.
            if (pieces > 0) break;
            try {
                table->blocks.emplace_back(new unsigned char[blockSize]);
            } catch (const std::bad_alloc &) {
                tableError("IT_NO_MEMORY", table, "receiving rows", 1);
                return 0;
            }
        }
        const std::size_t size = std::min(blockSize - within, total - offset);
        room[pieces++] = {table->blocks[block].get() + within, size};
        offset += size;
        within = 0;
        ++block;
    }
    return pieces;
}

bool endRows(RfcItab *table, unsigned count) {
    try {
        table->lines.resize(count);
    } catch (const std::bad_alloc &) {
        tableError("IT_NO_MEMORY", table, "receiving rows", 1);
        return false;
    }
    unsigned line = 0;
    for (const auto &block : table->blocks) {
        const unsigned rows = std::min(count - line, table->rowsPerBlock);
        for (unsigned i = 0; i < rows; ++i)
            table->lines[line++] = block.get() + std::size_t{i} * table->rowLength;
        table->usedInLastBlock = rows;
    }
    return true;
}

bool replaceRows(RfcItab *table, const unsigned char *source, unsigned count) {
    // The blocks the table has are reused, so that a table received again and again (the rows
    // of each call) allocates nothing once it has room; each block is filled with one copy.
    return fillRows(table, count,
                    [&](std::size_t offset, unsigned char *destination, std::size_t size) {
                        std::memcpy(destination, source + offset, size);
                    });
}

bool replaceRows(RfcItab *table, const RfcItab *from) {
    const std::size_t rowLength = table->rowLength;
    return fillRows(table, static_cast<unsigned>(from->lines.size()),
                    [&](std::size_t offset, unsigned char *destination, std::size_t size) {
                        // Pieces begin at block starts, which hold whole rows.
                        for (std::size_t done = 0; done < size; done += rowLength)
                            std::memcpy(destination + done,
                                        from->lines[(offset + done) / rowLength], rowLength);
                    });
}

void swapRows(RfcItab *one, RfcItab *other) {
    one->lines.swap(other->lines);
    one->blocks.swap(other->blocks);
    one->freeSlots.swap(other->freeSlots);
    std::swap(one->usedInLastBlock, other->usedInLastBlock);
}

const unsigned char *rowAt(const RfcItab *table, unsigned index) { return table->lines[index]; }

RfcItab *newTable(std::string_view name, unsigned rowLength) {
    auto *table = new (std::nothrow) RfcItab{};
    if (table == nullptr) return nullptr;
    try {
        table->name = name;
    } catch (const std::bad_alloc &) {
        delete table;
        return nullptr;
    }
    table->rowLength = rowLength;
    table->rowsPerBlock = std::max(1u, kBlockBytes / rowLength);
    return table;
}

void deleteTable(RfcItab *table) { delete table; }

std::size_t blockBytes(const RfcItab *table) {
    return table->blocks.size() * bytesPerBlock(*table);
}

void releaseRows(RfcItab *table) {
    releaseAll(table->lines);
    releaseAll(table->blocks);
    releaseAll(table->freeSlots);
    table->usedInLastBlock = 0;
}

}  // namespace rfc32
