/*
 * Keeps the declared interfaces of function modules and checks incoming calls and raised
 * exceptions against them. RfcInstallInterface converts the C description with copyIn, validates
 * it and stores it by name in a process-wide map under a mutex; a null description removes the
 * entry. checkCall matches each sent parameter and table to a declared one and checks its bytes by
 * type through scalarProblem and fieldsProblem. It then requires each mandatory importing
 * parameter. copyOut builds the C form of a received interface, and RfcFreeInterface deletes it.
 */
#include "interfaces.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "connection.h"
#include "table_rows.h"

namespace rfc32 {
namespace {

// Never destroyed: server threads may still check calls while the process exits.
std::mutex &interfacesMutex = *new std::mutex;
// The std::less<> comparator lets a string_view find an entry without building a string.
std::map<std::string, std::shared_ptr<const wire::FunctionInterface>, std::less<>> &interfaces =
    *new std::map<std::string, std::shared_ptr<const wire::FunctionInterface>, std::less<>>;

// Values below the table's size map to a name by position; any other value is either the structure
// type or unknown.
const char *typeName(std::uint32_t type) {
    static const char *const names[] = {"CHAR", "DATE",  "BCD", "TIME", "BYTE", "ITAB",
                                        "NUM",  "FLOAT", "INT", "INT2", "INT1"};
    if (type < std::size(names)) return names[type];
    return type == RFCTYPE_STRUCTURE ? "STRUCTURE" : "an unknown type";
}

// A value as a message shows it: cut short, so that a message stays bounded.
std::string shown(std::string_view value) {
    // A 40-character value shows its first 32 characters followed by an ellipsis inside the
    // quotes.
    return "\"" + std::string(value.substr(0, 32)) + (value.size() > 32 ? "...\"" : "\"");
}

bool digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
bool blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}
unsigned number(std::string_view text) {
    unsigned value = 0;
    // Callers pass only digit strings of 2 or 4 characters that have already passed digits(), so
    // the sum stays small.
    for (char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
    return value;
}

bool validDate(std::string_view d) {
    // Empty, all spaces or all zeros is the initial date and passes.
    if (blank(d) || d == "00000000") return true;  // the initial date
    if (d.size() != 8 || !digits(d)) return false;
    const unsigned year = number(d.substr(0, 4)), month = number(d.substr(4, 2)),
                   day = number(d.substr(6, 2));
    // The table allows 29 days in February, and the leap test below refuses day 29 in other years.
    // 20230229 passes the table but fails because 2023 is no leap year, while 20000229 passes
    // because 2000 % 400 == 0.
    static const unsigned days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > days[month - 1]) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day < 29 || leap;
}

bool validTime(std::string_view t) {
    // Empty or all spaces is the initial time. Otherwise HHMMSS with the hour below 24: 235959
    // passes and 240000 fails.
    if (blank(t)) return true;
    return t.size() == 6 && digits(t) && number(t.substr(0, 2)) < 24 &&
           number(t.substr(2, 2)) < 60 && number(t.substr(4, 2)) < 60;
}

// A packed number: a digit in every nibble but the last, which is a sign (A to F).
bool validPacked(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const bool last = i + 1 == bytes.size();
        // The bytes 0x12 0x3C pass. The high nibbles 1 and 3 are digits, the first low nibble 2 is
        // a digit, and the last low nibble C lies from A to F.
        if ((byte >> 4) > 9 || (last ? (byte & 0xf) < 0xa : (byte & 0xf) > 9)) return false;
    }
    // An empty value has no sign nibble and is refused.
    return !bytes.empty();
}

// Why a scalar value does not fit its declared type and length; empty when it does.
std::string scalarProblem(std::uint32_t type, std::uint32_t length, std::string_view value) {
    const std::string size = std::to_string(value.size());
    switch (type) {
    case RFCTYPE_CHAR:
        // A longer value passes when its surplus is only spaces, as with "AB  " for length 2.
        if (value.size() > length && !blank(value.substr(length))) {
            return "a value of " + size + " characters is longer than its " +
                   std::to_string(length);
        }
        return {};
    case RFCTYPE_NUM:
        // A blank value skips the digit test but not the length test: five spaces for a NUM of
        // length 3 are refused.
        if (!blank(value) && !digits(value))
            return "NUM value " + shown(value) + " has other than digits";
        if (value.size() > length) {
            return "NUM value of " + size + " digits is longer than its " + std::to_string(length);
        }
        return {};
    case RFCTYPE_DATE:
        // Dates and times ignore the declared length: their format alone fixes it, and a blank
        // value of any size passes.
        return validDate(value) ? "" : "DATE value " + shown(value) + " is no date (YYYYMMDD)";
    case RFCTYPE_TIME:
        return validTime(value) ? "" : "TIME value " + shown(value) + " is no time (HHMMSS)";
    case RFCTYPE_BCD:
        // A packed value needs exactly its length, not merely at most that length.
        if (value.size() != length) {
            return "packed value of " + size + " bytes, not " + std::to_string(length);
        }
        return validPacked(value) ? "" : "packed value has a byte that is no digit or sign";
    case RFCTYPE_BYTE:
        if (value.size() > length) {
            return "a value of " + size + " bytes is longer than its " + std::to_string(length);
        }
        return {};
    default:
        // Every other type, including the structure type, needs exactly its declared length in
        // bytes.
        if (value.size() != length) {
            return std::string(typeName(type)) + " value of " + size + " bytes, not " +
                   std::to_string(length);
        }
        return {};
    }
}

// Why a structure or row does not fit its fields; empty when it does.
std::string fieldsProblem(const wire::InterfaceParameter &p, std::string_view bytes) {
    for (const wire::InterfaceField &f : p.fields) {
        // Callers first make sure the bytes have the parameter's declared length, and only then
        // are the fields checked against them.
        std::string problem = scalarProblem(f.type, f.length, bytes.substr(f.offset, f.length));
        if (!problem.empty()) return "field " + f.name + ": " + problem;
    }
    return {};
}

// Builds the names a caller may send, for a refusal message: table parameters, or importing and
// changing ones. The result is "none" when there are none.
std::string knownNames(const wire::FunctionInterface &interface, bool tables) {
    std::string names;
    for (const wire::InterfaceParameter &p : interface.parameters) {
        const bool sent = tables ? p.direction == wire::Direction::Table
                                 : p.direction == wire::Direction::Importing ||
                                       p.direction == wire::Direction::Changing;
        if (!sent) continue;
        names += (names.empty() ? "" : ", ") + p.name;
    }
    return names.empty() ? "none" : names;
}

const wire::InterfaceParameter *parameterNamed(const wire::FunctionInterface &interface,
                                               std::string_view name, bool table) {
    for (const wire::InterfaceParameter &p : interface.parameters) {
        // A scalar parameter and a table may share a name, and the table flag keeps them apart.
        if (p.name == name && (p.direction == wire::Direction::Table) == table) return &p;
    }
    return nullptr;
}

std::string valueProblem(const wire::InterfaceParameter &declared, const wire::Parameter &sent) {
    if (sent.type != declared.type) {
        return std::string("is ") + typeName(declared.type) + ", a value of type " +
               typeName(sent.type) + " was sent";
    }
    // This is tested after the type, so an exporting parameter of the wrong type is reported as a
    // type mismatch.
    if (declared.direction == wire::Direction::Exporting) {
        return "is exporting: the function sends it, the caller does not";
    }
    if (declared.type != RFCTYPE_STRUCTURE) {
        return scalarProblem(declared.type, declared.length, sent.value);
    }
    // A structure must have exactly its declared length before its fields are checked.
    if (sent.value.size() != declared.length) {
        return "structure of " + std::to_string(sent.value.size()) + " bytes, not " +
               std::to_string(declared.length);
    }
    return fieldsProblem(declared, sent.value);
}

std::string tableProblem(const wire::InterfaceParameter &declared, const wire::Table &sent) {
    if (sent.rowLength != declared.length) {
        return "rows of " + std::to_string(sent.rowLength) + " bytes, not " +
               std::to_string(declared.length);
    }
    // Rows lie either in one block at `rows` or apart, read through rowAt. Messages count rows
    // from 1.
    for (std::uint32_t row = 0; row < sent.rowCount; ++row) {
        // The size_t widening keeps the offset from overflowing 32 bits: row 70000 of 70000-byte
        // rows is about 4.9e9 bytes.
        const std::uint8_t *bytes = sent.rows ? sent.rows + std::size_t{row} * sent.rowLength
                                              : rfc32::rowAt(sent.apart, row);
        std::string problem = fieldsProblem(
            declared, std::string_view(reinterpret_cast<const char *>(bytes), sent.rowLength));
        if (!problem.empty()) return "row " + std::to_string(row + 1) + ": " + problem;
    }
    return {};
}

// The interface in its C form, as the C interface's arguments give it; false with `error`.
bool copyIn(const RfcFunctionInterface &in, wire::FunctionInterface &out, std::string &error) {
    // Counts are bounded before any array is read, and a nonzero count needs its array.
    if ((in.parameterCount > 0 && !in.parameters) || (in.exceptionCount > 0 && !in.exceptions) ||
        in.parameterCount > wire::kMaxInterfaceParameters ||
        in.exceptionCount > wire::kMaxInterfaceExceptions) {
        error = "the interface's parameter or exception list is missing or too long";
        return false;
    }
    const auto text = [](const char *name) {
        // A name is read at most kMaxName + 1 bytes, so an unterminated name is not read beyond
        // that bound. A null name becomes empty.
        return name ? std::string(name, ::strnlen(name, wire::kMaxName + 1)) : std::string();
    };
    for (unsigned i = 0; i < in.parameterCount; ++i) {
        const RfcInterfaceParameter &p = in.parameters[i];
        // A direction above RFC_TABLES is refused before it is cast to wire::Direction.
        if (p.direction > RFC_TABLES || p.fieldCount > wire::kMaxInterfaceFields ||
            (p.fieldCount > 0 && !p.fields)) {
            error = "parameter " + text(p.name) + " has an unknown direction or a bad field list";
            return false;
        }
        wire::InterfaceParameter &q = out.parameters.emplace_back();
        q.direction = static_cast<wire::Direction>(p.direction);
        q.name = text(p.name);
        q.type = p.type;
        q.length = p.length;
        q.decimals = p.decimals;
        q.optional = p.optional != 0;
        for (unsigned f = 0; f < p.fieldCount; ++f) {
            const RfcFieldDescriptor &d = p.fields[f];
            q.fields.push_back({text(d.name), d.type, d.offset, d.length, d.decimals});
        }
    }
    for (unsigned i = 0; i < in.exceptionCount; ++i)
        out.exceptions.push_back(text(in.exceptions[i]));
    // On failure `out` may be partly filled; RfcInstallInterface discards it.
    return wire::validInterface(out, error);
}

// A received interface with the C views of it, which point into its texts.
struct InterfaceCopy : RfcFunctionInterface {
    // The views point into these strings, so they must stay unchanged once the views exist.
    wire::FunctionInterface model;
    std::vector<RfcInterfaceParameter> parameterViews;
    // This holds one field array per parameter, in parameter order, and parameterViews points into
    // it.
    std::vector<std::vector<RfcFieldDescriptor>> fieldViews;
    std::vector<const char *> exceptionViews;
};

}  // namespace

// Returns a shared pointer, so a check already under way keeps its interface even if it is
// replaced or removed meanwhile.
std::shared_ptr<const wire::FunctionInterface> declaredInterface(std::string_view function) {
    std::lock_guard lock(interfacesMutex);
    const auto found = interfaces.find(function);
    return found == interfaces.end() ? nullptr : found->second;
}

// Returns the first problem found as "function: parameter name: reason", or an empty string.
// Scalars are checked first, then tables, then missing required importing parameters.
std::string checkCall(const wire::FunctionInterface &interface, const wire::Call &call) {
    const std::string function(call.function);
    const auto refuse = [&](std::string_view name, const std::string &reason) {
        return function + ": parameter " + std::string(name) + ": " + reason;
    };
    for (const wire::Parameter &sent : call.parameters) {
        const wire::InterfaceParameter *declared = parameterNamed(interface, sent.name, false);
        if (!declared) {
            return refuse(sent.name,
                          "not in the interface; its importing and changing "
                          "parameters are " +
                              knownNames(interface, false));
        }
        std::string problem = valueProblem(*declared, sent);
        if (!problem.empty()) return refuse(sent.name, problem);
    }
    for (const wire::Table &sent : call.tables) {
        const wire::InterfaceParameter *declared = parameterNamed(interface, sent.name, true);
        if (!declared) {
            return refuse(sent.name,
                          "not in the interface; its tables are " + knownNames(interface, true));
        }
        std::string problem = tableProblem(*declared, sent);
        if (!problem.empty()) return refuse(sent.name, problem);
    }
    for (const wire::InterfaceParameter &p : interface.parameters) {
        // Only non-optional importing parameters are required; changing parameters and tables may
        // be left out.
        if (p.direction != wire::Direction::Importing || p.optional) continue;
        const bool sent = std::any_of(call.parameters.begin(), call.parameters.end(),
                                      [&](const wire::Parameter &s) { return s.name == p.name; });
        if (!sent) return refuse(p.name, "required importing parameter not set");
    }
    return {};
}

std::string checkException(const wire::FunctionInterface &interface, std::string_view function,
                           std::string_view key) {
    const auto &keys = interface.exceptions;
    // Returns empty when the key is declared. Otherwise the message lists every declared key, or
    // says "none".
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) return {};
    std::string known;
    for (const std::string &k : keys) known += (known.empty() ? "" : ", ") + k;
    return std::string(function) + " raised exception " + std::string(key) +
           ", which its interface does not declare; it declares " +
           (known.empty() ? "none" : known);
}

// The interface is moved into the copy before any view is taken, so each c_str points into strings
// that stay in place. fields.data() remains valid when fieldViews grows, because moving an inner
// vector keeps its buffer.
RfcFunctionInterface *copyOut(wire::FunctionInterface interface) {
    auto copy = std::make_unique<InterfaceCopy>();
    copy->model = std::move(interface);
    for (const wire::InterfaceParameter &p : copy->model.parameters) {
        auto &fields = copy->fieldViews.emplace_back();
        for (const wire::InterfaceField &f : p.fields) {
            fields.push_back(
                {const_cast<char *>(f.name.c_str()), f.type, f.length, f.decimals, f.offset});
        }
        copy->parameterViews.push_back({p.name.c_str(), static_cast<unsigned>(p.direction), p.type,
                                        p.length, p.decimals, p.optional ? 1u : 0u, fields.data(),
                                        static_cast<unsigned>(fields.size())});
    }
    for (const std::string &key : copy->model.exceptions)
        copy->exceptionViews.push_back(key.c_str());
    copy->parameters = copy->parameterViews.data();
    copy->parameterCount = static_cast<unsigned>(copy->parameterViews.size());
    copy->exceptions = copy->exceptionViews.data();
    copy->exceptionCount = static_cast<unsigned>(copy->exceptionViews.size());
    // The caller owns the result and frees it with RfcFreeInterface.
    return copy.release();
}

}  // namespace rfc32

using namespace rfc32;

extern "C" {

int RfcInstallInterface(const char *function, const RfcFunctionInterface *interface) {
    // Reading at most 31 bytes is enough to tell a 31-character name, which is refused, from a
    // 30-character one.
    const std::size_t length = function ? ::strnlen(function, 31) : 0;
    if (length == 0 || length > 30) {
        return fail(kFailure, kGroupUsage, "RFC_INVALID_NAME",
                    "a function name has 1 to 30 characters");
    }
    const std::string name(entryName(function, 0));
    std::shared_ptr<const wire::FunctionInterface> installed;
    if (interface) {
        auto model = std::make_shared<wire::FunctionInterface>();
        std::string error;
        if (!copyIn(*interface, *model, error)) {
            return fail(kFailure, kGroupUsage, "RFC_INVALID_INTERFACE",
                        "the interface of " + name + " cannot be declared: " + error);
        }
        installed = std::move(model);
    }
    std::lock_guard lock(interfacesMutex);
    // A null interface removes the declaration, so calls of that function are no longer checked
    // against one.
    if (installed)
        interfaces[name] = std::move(installed);
    else
        interfaces.erase(name);
    return kOk;
}

void RfcFreeInterface(RfcFunctionInterface *interface) {
    // Only pointers that copyOut returned belong here, because the cast assumes an InterfaceCopy.
    delete static_cast<InterfaceCopy *>(interface);
}

}  // extern "C"
