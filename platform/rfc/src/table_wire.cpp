// Table parameters on the wire: each table travels as its name, its row length and its rows,
// byte for byte as the internal table holds them (rows as installed by RfcInstallStructure).
#include <cstring>
#include <string>

#include "connection.h"
#include "rfc32_tables.h"
#include "table_rows.h"

namespace rfc32 {

bool writeTables(wire::Writer &out, const RfcTableEntry *tables, RowTransfer transfer,
                 std::string &error) {
    const std::size_t count = out.placeholder();
    std::uint32_t written = 0;
    for (const RfcTableEntry *t = tables; t && t->name; ++t, ++written) {
        const std::string_view name = entryName(t->name, t->nameLength);
        const unsigned rowLength = t->itab ? rfc32TableRowLength(t->itab) : t->rowLength;
        if (name.empty() || name.size() > wire::kMaxName || rowLength == 0) {
            error = "table " + std::string(name.substr(0, wire::kMaxName)) +
                    " has no valid name or row length";
            return false;
        }
        const unsigned rows = t->itab ? ItFill(t->itab) : 0;
        out.name(name);
        out.u32(rowLength);
        out.u32(rows);
        if (rows > 0) writeRows(out, t->itab, transfer == RowTransfer::InPlace);
    }
    out.patch(count, written);
    return true;
}

std::size_t tablesSize(const RfcTableEntry *tables) {
    std::size_t size = 4;
    for (const RfcTableEntry *t = tables; t && t->name; ++t) {
        const std::size_t rowLength = t->itab ? rfc32TableRowLength(t->itab) : t->rowLength;
        const std::size_t rows = t->itab ? ItFill(t->itab) : 0;
        size += 1 + entryName(t->name, t->nameLength).size() + 8 + rowLength * rows;
    }
    return size;
}

RfcItab *apartTable(Connection &c, std::size_t index, std::string_view name,
                    std::uint32_t rowLength) {
    try {
        while (c.apartTables.size() <= index) c.apartTables.emplace_back(nullptr, deleteTable);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    OwnedTable &table = c.apartTables[index];
    if (!table || rfc32TableRowLength(table.get()) != rowLength) {
        table.reset(newTable(name, rowLength));
    }
    return table.get();
}

void attachApartRows(Connection &c, std::vector<wire::Table> &received) {
    std::size_t index = 0;
    for (wire::Table &r : received) {
        if (c.rowsApart && c.rowsApart->holds(std::uint64_t{r.rowLength} * r.rowCount)) {
            r.apart = c.rowsApartIn[index++];
        }
    }
}

bool readTables(std::vector<wire::Table> &received, RfcTableEntry *tables, RowTransfer transfer,
                std::string &error) {
    for (RfcTableEntry *t = tables; t && t->name; ++t) {
        const std::string_view name = entryName(t->name, t->nameLength);
        for (wire::Table &r : received) {
            if (r.name != name) continue;
            if (!t->itab) {
                // An entry without a table gets one; its owner deletes it with ItDelete.
                const std::string itabName(name);
                t->itab =
                    ItCreate(itabName.c_str(), t->rowLength ? t->rowLength : r.rowLength, 0, 0);
                if (!t->itab) {
                    error = "no memory for table " + itabName;
                    return false;
                }
            }
            const unsigned rowLength = rfc32TableRowLength(t->itab);
            if (rowLength != r.rowLength) {
                error = "table " + std::string(name) + " arrived with rows of " +
                        std::to_string(r.rowLength) + " bytes, not " + std::to_string(rowLength);
                return false;
            }
            if (r.apart == t->itab) break;  // received into this very table
            bool filled = true;
            if (r.apart && transfer == RowTransfer::InPlace) {
                // The request's rows change places with the table's: no row moves.
                swapRows(t->itab, r.apart);
                r.apart = nullptr;
            } else if (r.apart) {
                filled = replaceRows(t->itab, r.apart);
            } else if (r.rows || r.rowCount == 0) {
                filled = replaceRows(t->itab, r.rows, r.rowCount);
            } else {
                error = "the rows of table " + std::string(name) +
                        " went to the table of an earlier RfcGetData of this request";
                return false;
            }
            if (!filled) {
                error = "no memory for the rows of table " + std::string(name);
                return false;
            }
            break;
        }
    }
    return true;
}

}  // namespace rfc32
