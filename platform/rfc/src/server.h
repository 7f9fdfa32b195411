// What the server side's parts share: dispatch (dispatch.cpp) serves the requests that the
// function modules answer through the request calls (requests.cpp).
#pragma once

#include <cstddef>
#include <string>

#include "connection.h"

namespace rfc32 {

// The server connection a handle names, else null with the error.
ConnectionPtr serverConnection(RfcHandle h);

// Starts the reply afresh with no parameters and no tables.
void emptyBody(Connection &c);
// Makes the reply a failure with these texts and no parameters or tables.
void replyFailure(Connection &c, const char *key, const std::string &message);
// Ends the reply built so far with its status and texts, ready to be sent.
void finishReply(Connection &c);

}  // namespace rfc32
