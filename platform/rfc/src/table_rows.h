// Whole-table access for the layer's wire code.
#pragma once

#include "rfc32.h"

namespace rfc32 {

// Copies every row of the table, in line order, to `destination`, which holds ItFill rows.
void copyRows(const RfcItab *table, unsigned char *destination);

// Replaces every row of the table by `count` rows read from `source`; false with the last error
// set when memory runs out (the table then holds the rows received so far).
bool replaceRows(RfcItab *table, const unsigned char *source, unsigned count);

}  // namespace rfc32
