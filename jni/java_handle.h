// Native records that Java holds by their address in a long, and the one way a value from
// Java is checked before any memory is touched through it: a handle must name a record (not 0),
// an index must lie inside its array, and an address that is to be an element of a live array
// must be exactly one of its elements.
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>

namespace jnicore {

// A record address carried in a Java long: the full 64-bit address, converted back unchanged.
inline jlong toHandle(const void *record) {
    return static_cast<jlong>(reinterpret_cast<std::uintptr_t>(record));
}
template <typename Record>
Record *fromHandle(jlong handle) {
    // Java holds records as addresses: turning one back is what a handle is for.
    return reinterpret_cast<Record *>(  // NOLINT(performance-no-int-to-ptr)
        static_cast<std::uintptr_t>(handle));
}

// Element `index` of an array of `count`, or null when the index lies outside.
template <typename Element, typename Count>
Element *elementAt(Element *array, Count count, jint index) {
    if (!array || index < 0 ||
        static_cast<std::uint64_t>(index) >= static_cast<std::uint64_t>(count)) {
        return nullptr;
    }
    return &array[index];
}

// The element of an array of `count` whose address `handle` is, or null when it is no element's
// address; nothing is read at an address that is not one.
template <typename Element, typename Count>
Element *elementAddressed(Element *array, Count count, jlong handle) {
    const auto address = static_cast<std::uintptr_t>(handle);
    const auto first = reinterpret_cast<std::uintptr_t>(array);
    const std::uintptr_t size = sizeof(Element);
    if (!first || address < first || address - first >= static_cast<std::uintptr_t>(count) * size ||
        (address - first) % size != 0) {
        return nullptr;
    }
    return &array[(address - first) / size];
}

}  // namespace jnicore
