// Function interfaces: the declared ones a server keeps and sends, the copies a client gets,
// and the check of a call against its function's interface.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "rfc32.h"
#include "wire.h"

namespace rfc32 {

// The interface declared for a function this process serves, or null.
std::shared_ptr<const wire::FunctionInterface> declaredInterface(std::string_view function);

// Why the call does not fit the interface ("F: parameter P: reason"); empty when it does.
std::string checkCall(const wire::FunctionInterface &interface, const wire::Call &call);

// Why the interface does not declare the exception key; empty when it does.
std::string checkException(const wire::FunctionInterface &interface, std::string_view function,
                           std::string_view key);

// The C form of a received interface, freed with RfcFreeInterface.
RfcFunctionInterface *copyOut(wire::FunctionInterface interface);

}  // namespace rfc32
