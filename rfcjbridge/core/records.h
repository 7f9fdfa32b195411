// The bridge's native records. Java holds each record's address in a long; exactly one native
// method creates a record and exactly one kind of native method frees it.
#pragma once

#include <jni.h>

#include <pthread.h>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <type_traits>

#include "java_handle.h"
#include "rfc32.h"

namespace rfcbridge {

using jnicore::fromHandle;
using jnicore::toHandle;

// An installed structure type, kept by name so that later tables of the same structure reuse
// its type handle and field arrays. The node owns the arrays and the field names in them.
struct StructureCacheNode {
    char name[32];        // the name's bytes, not zero-terminated
    unsigned nameLength;  // 0: an empty node
    unsigned hasObjectField;
    RfcFieldDescriptor *fields;
    unsigned *offsets;
    unsigned fieldCount;  // how many field names the node releases
    RfcTypeHandle typeHandle;
    StructureCacheNode *next;
};

// The name bytes a structure cache node holds: structure names are at most this long.
inline constexpr unsigned kStructureNameBytes = sizeof(StructureCacheNode::name);

// Made once per process by JniSettings.initialize.
struct SettingsRecord {
    jobject globalMonitor;               // global reference to the initialising receiver
    StructureCacheNode *structureCache;  // null until the first table is made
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

// Flags of a table record.
inline constexpr unsigned kInternalTableMode = 1;  // rows are lines of an internal table
inline constexpr unsigned kCreatedTable = 2;       // made by createTable, deleted with the record

// Made by Table.initialize. The descriptor block stands where the RFC library's table entry
// expects it, so RfcTableParameter.setTable copies it whole.
//
// Row cache: field operations act on the current row, which is the work row or a line inside
// the internal table; the cached row index is the row the current row belongs to (-1: none).
// A current row inside the internal table is dropped (made null) by every operation that
// changes the table, and field operations on a null current row are refused until the next
// getRow, lockRow or insert makes one current.
struct TableRecord {
    unsigned fieldCount;
    RfcFieldDescriptor *fields;
    unsigned *offsets;
    RfcTableEntry descriptor;
    unsigned char *workRow;
    unsigned char *currentRow;
    jint cachedRow;
    unsigned flags;
    unsigned hasObjectField;
    SettingsRecord *settings;
    // 1 while the field arrays are the table's own; 0 once the structure cache holds them.
    unsigned ownsFields;
};
static_assert(std::is_standard_layout_v<TableRecord>);
static_assert(offsetof(TableRecord, descriptor) == 3 * sizeof(void *),
              "the descriptor block follows the count and the two field arrays");

// Made by RfcTableParameter.initialize_n. The entry array is what the RFC library reads, up to
// its first entry without a name, so Java makes one entry more than it sets.
struct TableParameterList {
    std::uint32_t count;
    RfcTableEntry *entries;
};

// The RFC server's connection slot. Java holds a slot's address; the mark tells a slot of the
// live slot array (the bridge still checks that the address lies in that array before reading it).
inline constexpr std::uint32_t kServerSlotMark = 0xf0f1f2f3;
struct RfcServerConnection {
    std::uint32_t mark;
    pthread_t thread;  // the thread that accepted the connection in init_n
    RfcHandle handle;  // 0: the slot is free
    JNIEnv *env;       // of the thread in dispatch_n
    jobject object;    // dispatch_n's receiver, a local reference valid while it runs
};

// The function-module registry: blocks of eight entries, the newest block first.
inline constexpr unsigned kModulesPerBlock = 8;
struct RfcFunctionEntry {
    char name[32];  // at most 31 characters and a zero byte
    char *documentation;
};
struct RfcFunctionBlock {
    RfcFunctionEntry entries[kModulesPerBlock];
    std::uint32_t used;
    RfcFunctionBlock *next;
};

// The accept arguments, the latest first.
struct AcceptArgument {
    char *text;
    AcceptArgument *next;
};

// The process's one RFC server.
struct GlobalRfcServer {
    RfcFunctionBlock *functions;
    AcceptArgument *arguments;
    std::uint32_t argumentCount;
    RfcServerConnection *slots;
    std::uint32_t slotCount;
    std::uint32_t functionsInstalled;
    std::uint32_t transactionControl;
    std::uint32_t shutdown;  // read by dispatching threads without the server lock
    // What makes the record safe to share between threads (see rfc_server.cpp):
    unsigned char *slotReserved;  // per slot: an init_n is accepting for it
    std::uint32_t dispatching;    // dispatch_n calls running on the slot array
};

// The global monitor: the latest live settings record's reference, or null.
jobject globalMonitor();
void setGlobalMonitor(jobject monitor);
// Clears the global monitor when it is `monitor`, so that it never names a deleted reference.
void forgetGlobalMonitor(jobject monitor);

// Serialises every search and extension of the structure caches, so that two threads installing
// the same structure through one settings record install it once.
std::mutex &structureCacheLock();

// Releases every node of a structure cache with the arrays and names it owns.
void releaseStructureCache(StructureCacheNode *head);

// Frees `count` field descriptors' names and the two field arrays.
void releaseFieldArrays(RfcFieldDescriptor *fields, unsigned *offsets, unsigned count);

}  // namespace rfcbridge
