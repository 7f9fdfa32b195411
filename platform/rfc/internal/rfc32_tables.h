/*
 * What the RFC library layer's internal tables and structure types show to the rest of the
 * layer (the connection code sends tables over the wire) and to tests: installed structure
 * layouts, a table's row length, and how often each table function was called.
 */
#ifndef RFC32_TABLES_H
#define RFC32_TABLES_H

#include "rfc32.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An installed structure type as RfcInstallStructure received it. The layer keeps its own
   copies of the name and the field names; offsets are kept as given. */
typedef struct Rfc32Structure {
    const char *name;
    unsigned fieldCount;
    const RfcFieldDescriptor *fields;
} Rfc32Structure;

/* The structure installed under `handle`, or NULL for a handle the layer never gave. Installed
   types live as long as the process, so the pointer stays valid. */
RFC32_API const Rfc32Structure *rfc32InstalledStructure(RfcTypeHandle handle);

/* The row length of an internal table (0 for NULL). */
RFC32_API unsigned rfc32TableRowLength(RfcItabHandle table);

/* Calls made so far to a table, structure or client function of the layer, by its name
   ("ItGetLine", "RfcInstallStructure", "RfcCall", ...), counted over the whole process; 0 for
   other names. */
RFC32_API unsigned long rfc32CallCount(const char *function);

#ifdef __cplusplus
}
#endif

#endif /* RFC32_TABLES_H */
