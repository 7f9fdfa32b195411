// Table parameters on the wire.
#include "connection.h"

namespace rfc32 {

bool writeTables(wire::Writer &out, const RfcTableEntry *tables, std::string &error) {
    if (tables && tables->name) {
        error = "table parameters are not carried yet";
        return false;
    }
    out.u32(0);
    return true;
}

bool readTables(const std::vector<wire::Table> &, RfcTableEntry *, std::string &) { return true; }

}  // namespace rfc32
