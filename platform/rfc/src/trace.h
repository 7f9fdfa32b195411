// Where the layer's trace and log lines go: standard error unless the application set a sink.
#pragma once

#include <string>

namespace rfc32 {

// Hands one line (without its newline) to the sink.
void writeTraceLine(const std::string &line);

// A log line about a peer the server refused or dropped. At most ten a second reach the sink,
// the next one telling how many were left out, so that a flood of peers cannot flood the log.
void logRefusal(const std::string &line);

}  // namespace rfc32
