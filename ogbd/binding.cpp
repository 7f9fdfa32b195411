#include "frame.h"
#include "segment_records.h"

// The names the frame gives this library's trace lines and error records.
const frame::Binding frame::kBinding = {"BRXOGBDC::", "BRXOGBDC.cpp", OGBD_KIT_PACKAGE "VEXOOGBDJ"};
