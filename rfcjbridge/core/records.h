// The bridge's native records. Java holds each record's address in a long; exactly one native
// method creates a record and exactly one kind of native method frees it.
#pragma once

#include <jni.h>

#include <cstdint>

#include "rfc32.h"

namespace rfcbridge {

// A record address carried in a Java long: the full 64-bit address, converted back unchanged.
inline jlong toHandle(const void *record) {
    return static_cast<jlong>(reinterpret_cast<std::uintptr_t>(record));
}
template <typename Record>
Record *fromHandle(jlong handle) {
    return reinterpret_cast<Record *>(static_cast<std::uintptr_t>(handle));
}

// An installed structure type, kept by name so that later tables of the same structure reuse
// its type handle and field arrays. The node owns the arrays and the field names in them.
struct StructureCacheNode {
    char name[32];             // the name's bytes, not zero-terminated
    unsigned nameLength;       // 0: an empty node
    unsigned hasObjectField;
    RfcFieldDescriptor *fields;
    unsigned *offsets;
    unsigned fieldCount;       // how many field names the node releases
    RfcTypeHandle typeHandle;
    StructureCacheNode *next;
};

// Made once per process by JniSettings.initialize.
struct SettingsRecord {
    jobject globalMonitor;              // global reference to the initialising receiver
    StructureCacheNode *structureCache; // null until the first table is made
};

// Made by Connection.initialize; handle 0 means no open connection.
struct ConnectionRecord {
    RfcHandle handle;
    char transactionId[25];
    unsigned char transactionArea[132];
};

// Made by RfcParameter.initialize_n. The entry array is what the RFC library reads, up to its
// first entry without a name, so Java makes one entry more than it sets. The entry layout has
// no room for the size of a value buffer, so the sizes stand beside it: a later set on the same
// entry reuses a buffer that is large enough.
struct ParameterList {
    jint javaValue;  // kept for Java, never read here
    std::uint32_t count;
    RfcParameterEntry *entries;
    std::uint32_t *valueSizes;
};

// The global monitor: the latest live settings record's reference, or null.
jobject globalMonitor();
void setGlobalMonitor(jobject monitor);
// Clears the global monitor when it is `monitor`, so that it never names a deleted reference.
void forgetGlobalMonitor(jobject monitor);

// Releases every node of a structure cache with the arrays and names it owns.
void releaseStructureCache(StructureCacheNode *head);

}  // namespace rfcbridge
