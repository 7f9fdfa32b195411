// Structure types: RfcInstallStructure checks a layout, keeps a copy of it and names it by a
// type handle. Types are never uninstalled; installing a name again makes a new type.
#include <cstdio>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "call_counts.h"
#include "rfc32_internal.h"
#include "rfc32_tables.h"

namespace {

constexpr int kStructureErrorGroup = 1;

struct InstalledStructure {
    std::string name;
    std::vector<std::string> fieldNames;
    std::vector<RfcFieldDescriptor> fields;
    Rfc32Structure view;
};

std::mutex installedLock;
// Handle h names installed[h - 1]; a deque never moves what it holds, so views stay valid.
std::deque<InstalledStructure> installed;

bool refuse(const char *name, const char *reason, unsigned field) {
    char message[200];
    std::snprintf(message, sizeof message, "RfcInstallStructure '%.32s', field %u: %s",
                  name ? name : "", field, reason);
    rfc32SetLastError(kStructureErrorGroup, "RFC_INVALID_STRUCTURE", message);
    return false;
}

bool validType(unsigned type) {
    // 11 names no type; an object field cannot be part of a structure (callers pass it as bytes).
    return type <= RFCTYPE_WIRE_OBJECT && type != 11 && type != RFCTYPE_ABAP4OBJECT;
}

bool validLayout(const char *name, const RfcFieldDescriptor *fields, unsigned count) {
    if (name == nullptr || *name == '\0') return refuse(name, "the structure has no name", 0);
    if (fields == nullptr || count == 0) return refuse(name, "the structure has no fields", 0);
    for (unsigned i = 0; i < count; ++i) {
        const RfcFieldDescriptor &field = fields[i];
        if (field.name == nullptr || *field.name == '\0') return refuse(name, "no name", i);
        if (!validType(field.type)) return refuse(name, "type not allowed in a structure", i);
        if (field.length == 0) return refuse(name, "length 0", i);
    }
    return true;
}

}  // namespace

extern "C" {

int RfcInstallStructure(const char *name, RfcFieldDescriptor *fields, unsigned count,
                        RfcTypeHandle *typeHandle) {
    rfc32::countCall(rfc32::Counted::RfcInstallStructure);
    if (typeHandle == nullptr) return refuse(name, "no place for the type handle", 0), 1;
    if (!validLayout(name, fields, count)) return 1;
    try {
        // Everything is copied before the lock; moving the vectors keeps their elements, and
        // so the field names' addresses, where they are.
        InstalledStructure structure;
        structure.name = name;
        structure.fields.assign(fields, fields + count);
        structure.fieldNames.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            structure.fieldNames.emplace_back(fields[i].name);
            structure.fields[i].name = structure.fieldNames.back().data();
        }
        const std::lock_guard<std::mutex> lock(installedLock);
        InstalledStructure &kept = installed.emplace_back(std::move(structure));
        kept.view = {kept.name.c_str(), count, kept.fields.data()};
        *typeHandle = static_cast<RfcTypeHandle>(installed.size());
        return 0;
    } catch (const std::bad_alloc &) {
        return refuse(name, "no memory", 0), 1;
    }
}

const Rfc32Structure *rfc32InstalledStructure(RfcTypeHandle handle) {
    const std::lock_guard<std::mutex> lock(installedLock);
    if (handle == 0 || handle > installed.size()) return nullptr;
    return &installed[handle - 1].view;
}

}  // extern "C"
