// The start of a message object's record, the part that is the same for every build of the
// binding: tests and benchmarks read the Java object behind a message through it.
#pragma once

#include "BRXZMC.h"
#include "frame.h"

struct MessageRecordHead {
    frame::MethodTableHeader header;
    jobject object;  // the message's own Java object; null in the process-wide table
};

inline jobject javaMessageOf(const BRXZMC *msg) {
    return static_cast<const MessageRecordHead *>(msg->record)->object;
}
