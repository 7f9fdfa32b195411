// Whole-table access for the layer's wire code.
#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <string_view>

#include "rfc32.h"
#include "wire.h"

namespace rfc32 {

// Writes the table's rows to a frame in line order. With `inPlace`, lines that lie one after the
// other in a block go from where they lie, so the table must stay as it is until the frame is
// sent; else every row is copied into the frame.
void writeRows(wire::Writer &out, const RfcItab *table, bool inPlace);

// Filling a table in place with `count` rows that arrive as bytes. beginRows empties the table,
// keeping the blocks these rows need. rowRoom gives where the bytes from `offset` on go, in at
// most `max` pieces, and allocates a block only once the bytes before it are in (0: no memory,
// the last error set). endRows makes the rows the table's lines (false: no memory, the last
// error set, the table left empty).
void beginRows(RfcItab *table, unsigned count);
std::size_t rowRoom(RfcItab *table, unsigned count, std::size_t offset, iovec *room,
                    std::size_t max);
bool endRows(RfcItab *table, unsigned count);

// Replaces every row of the table by `count` rows read from `source`, or by the rows of `from`
// (of the same row length); false with the last error set when memory runs out.
bool replaceRows(RfcItab *table, const unsigned char *source, unsigned count);
bool replaceRows(RfcItab *table, const RfcItab *from);
// Exchanges the rows of two tables of the same row length, moving none.
void swapRows(RfcItab *one, RfcItab *other);
// Line `index + 1` of a table that has it.
const unsigned char *rowAt(const RfcItab *table, unsigned index);

// Tables the layer keeps for itself, outside the counts of the table functions.
RfcItab *newTable(std::string_view name, unsigned rowLength);  // null when memory runs out
void deleteTable(RfcItab *table);
// The bytes the table's blocks take, and giving them back.
std::size_t blockBytes(const RfcItab *table);
void releaseRows(RfcItab *table);

}  // namespace rfc32
