// The exported native methods: each calls its implementation with its operation text.
#include "natives.h"

RFCBRIDGE_NATIVES(RFCBRIDGE_EXPORT_NATIVE)
