// Table records and their row layouts: the fields a table declares and the structure cache,
// through which every table of one structure shares one installation and one set of field
// arrays.
#include <jni.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "bridge_errors.h"
#include "field_codec.h"
#include "jni_support.h"
#include "natives.h"
#include "parameter_values.h"
#include "records.h"
#include "table_access.h"

using namespace rfcbridge;

namespace {

// Lengths are compared first, so memcmp never reads past the shorter name; names are compared as
// counted bytes, not as zero-terminated text.
bool sameName(const StructureCacheNode &node, const RfcTableEntry &descriptor) {
    return node.nameLength == descriptor.nameLength &&
           std::memcmp(node.name, descriptor.name, node.nameLength) == 0;
}

// Where a search of the structure cache ended: at the node of the structure, at an empty node,
// or after the last node. Called with the cache lock held.
struct CacheSearch {
    StructureCacheNode *match = nullptr;
    StructureCacheNode *empty = nullptr;
    StructureCacheNode *last = nullptr;
};
// The walk stops at the first node with a zero name length, an unused node such as the head node
// Table_initialize allocates, so nodes after it are never searched. `last` is the node before
// where the walk stopped, and stays null when the first node ends it.
CacheSearch searchCache(const TableRecord &table) {
    CacheSearch search;
    for (StructureCacheNode *node = table.settings->structureCache; node; node = node->next) {
        if (node->nameLength == 0) {
            search.empty = node;
            break;
        }
        if (sameName(*node, table.descriptor)) {
            search.match = node;
            break;
        }
        search.last = node;
    }
    return search;
}

// Gives the table field arrays of its own (zero-filled) or the cached ones of its structure;
// the result is the cached type handle, or 0.
bool takeFieldArrays(JNIEnv *env, TableRecord &table, RfcTypeHandle &typeHandle,
                     const char *operation) {
    // Arrays the table owns are freed here. Arrays it only borrows from the cache stay, because
    // other tables of the structure still use them.
    if (table.ownsFields) releaseFieldArrays(table.fields, table.offsets, table.fieldCount);
    table.fields = nullptr;
    table.offsets = nullptr;
    table.ownsFields = 0;
    const std::lock_guard<std::mutex> lock(structureCacheLock());
    // A cached structure also replaces the field count given to Table_initialize and sets a
    // nonzero type handle, so the table's fields are shared and cannot be declared.
    if (const StructureCacheNode *node = searchCache(table).match) {
        table.fields = node->fields;
        table.offsets = node->offsets;
        table.fieldCount = node->fieldCount;
        table.hasObjectField = node->hasObjectField;
        typeHandle = node->typeHandle;
        return true;
    }
    // A table of 0 fields still gets one zeroed element, so calloc is never asked for zero
    // elements. A null result from a zero-element request would be taken for lack of memory.
    const size_t count = std::max(table.fieldCount, 1u);
    // If offsets fails after fields succeeded, HeapPtr frees fields on the early return.
    HeapPtr<RfcFieldDescriptor> fields(
        static_cast<RfcFieldDescriptor *>(std::calloc(count, sizeof(RfcFieldDescriptor))));
    HeapPtr<unsigned> offsets(static_cast<unsigned *>(std::calloc(count, sizeof(unsigned))));
    if (!fields || !offsets) {
        raiseOutOfMemory(env, operation);
        return false;
    }
    table.fields = fields.release();
    table.offsets = offsets.release();
    table.ownsFields = 1;
    typeHandle = 0;
    return true;
}

// Object fields are installed as bytes, marked in their offsets word meanwhile.
void markObjectFields(TableRecord &table, bool installing) {
    // Only fields marked while installing are restored, so a field declared as RFCTYPE_BYTE from
    // the start stays a byte field.
    if (!table.hasObjectField) return;
    for (unsigned i = 0; i < table.fieldCount; ++i) {
        RfcFieldDescriptor &field = table.fields[i];
        if (installing && field.type == RFCTYPE_ABAP4OBJECT) {
            field.type = RFCTYPE_BYTE;
            table.offsets[i] |= kObjectFieldMark;
        } else if (!installing && (table.offsets[i] & kObjectFieldMark)) {
            field.type = RFCTYPE_ABAP4OBJECT;
            table.offsets[i] &= ~kObjectFieldMark;
        }
    }
}

// What RfcInstallStructure gave: the result code and the type handle.
struct Installation {
    // A code of 0 with `cached` false means the structure was installed, but no cache node could
    // be allocated for it.
    int code;
    RfcTypeHandle typeHandle;
    bool cached;
};

// Searches the cache and, when the structure is not there, installs and caches it, all under
// the cache lock. A failed installation caches nothing, so a later table installs it again.
Installation installStructure(TableRecord &table) {
    // Searching, installing and caching happen under one lock. Two threads with tables of one
    // structure therefore cannot both install and cache it.
    const std::lock_guard<std::mutex> lock(structureCacheLock());
    const CacheSearch search = searchCache(table);
    if (search.match) return {0, search.match->typeHandle, true};
    Installation result{0, 0, false};
    // The library sees object fields as bytes. After the call, the arrays hold the object types
    // again, and those are what the cache keeps.
    markObjectFields(table, true);
    result.code = RfcInstallStructure(table.descriptor.name, table.fields, table.fieldCount,
                                      &result.typeHandle);
    markObjectFields(table, false);
    if (result.code != 0) return result;
    // The empty node is reused if the search found one. Otherwise a new node goes after `last`, or
    // becomes the head when the list is empty.
    StructureCacheNode *node = search.empty;
    if (!node) {
        node = static_cast<StructureCacheNode *>(std::calloc(1, sizeof(StructureCacheNode)));
        // Returns code 0 with `cached` false; the table keeps owning its arrays, and
        // Table_rfcInstallStructure raises out of memory.
        if (!node) return result;
        (search.last ? search.last->next : table.settings->structureCache) = node;
    }
    // Table_initialize refuses names longer than kStructureNameBytes.
    std::memcpy(node->name, table.descriptor.name, table.descriptor.nameLength);
    node->nameLength = table.descriptor.nameLength;
    node->hasObjectField = table.hasObjectField;
    node->fields = table.fields;
    node->offsets = table.offsets;
    node->fieldCount = table.fieldCount;
    node->typeHandle = result.typeHandle;
    // The arrays now belong to the cache node, so neither Table_delete nor takeFieldArrays frees
    // them through this table.
    table.ownsFields = 0;
    result.cached = true;
    return result;
}

}  // namespace

namespace rfcbridge {

// Builds a TableRecord from the settings handle, field count and structure name, and returns its
// handle, or 0 after raising. The settings' structure cache gets its first, empty node here if it
// has none.
jlong Table_initialize(JNIEnv *env, jobject, const char *operation, jlong settingsHandle,
                       jint flags, jbyteArray name, jint fieldCount) {
    auto *settings =
        checkedRecord<SettingsRecord>(env, settingsHandle, "{long settings = 0}", operation);
    if (!settings) return 0;
    if (!validCount(env, fieldCount, operation)) return 0;
    const TextArgument nameText(
        env, name, {ErrorText::StringNameNull, operation, ErrorText::GetStringUTFChars});
    if (!nameText) return 0;
    HeapPtr<char> nameCopy(strdup(nameText.c_str()));
    HeapPtr<TableRecord> table(static_cast<TableRecord *>(std::calloc(1, sizeof(TableRecord))));
    if (!nameCopy || !table) {
        raiseOutOfMemory(env, operation);
        return 0;
    }
    // From here on, the name's length is the one rfc::normaliseField returns for the copy, not the
    // length of the Java text.
    const int nameLength =
        rfc::normaliseField(nameCopy.get(), static_cast<int>(std::strlen(nameCopy.get())), '\0');
    if (nameLength == 0) {
        raiseIllegalArgument(env, ErrorText::StringNameNull, operation);
        return 0;
    }
    if (nameLength > static_cast<int>(kStructureNameBytes)) {
        raiseIllegalArgumentf(env, operation, "{byte[] name of %d bytes, at most %u}", nameLength,
                              kStructureNameBytes);
        return 0;
    }
    {
        // The head node is created under the cache lock, so tables made at once on one settings
        // record create only one.
        const std::lock_guard<std::mutex> lock(structureCacheLock());
        if (!settings->structureCache) {
            settings->structureCache =
                static_cast<StructureCacheNode *>(std::calloc(1, sizeof(StructureCacheNode)));
        }
    }
    if (!settings->structureCache) {
        raiseOutOfMemory(env, operation);
        return 0;
    }
    table->fieldCount = static_cast<unsigned>(fieldCount);
    table->flags = static_cast<unsigned>(flags);
    table->settings = settings;
    table->descriptor.name = nameCopy.release();
    table->descriptor.nameLength = static_cast<unsigned>(nameLength);
    // -1 means no row is cached, the same value forgetTableRow leaves.
    table->cachedRow = -1;
    return toHandle(table.release());
}

// HeapPtr frees the record itself when this returns. The internal table is deleted only if this
// record created it, and under the receiver's monitor.
void Table_delete(JNIEnv *env, jobject receiver, const char *, jlong handle) {
    HeapPtr<TableRecord> table(fromHandle<TableRecord>(handle));
    if (!table) return;
    if ((table->flags & kCreatedTable) && table->descriptor.itab) {
        underMonitor(env, receiver, [&] { ItDelete(table->descriptor.itab); });
    }
    if (table->ownsFields) releaseFieldArrays(table->fields, table->offsets, table->fieldCount);
    std::free(table->descriptor.name);
    std::free(table->workRow);
}

// Must come before Table_setFieldInfo and Table_rfcInstallStructure, which rely on the field
// arrays and row length set here. A nonzero result is the cached type handle and means the fields
// are already declared. A result of 0 means they must be declared and installed.
jint Table_checkRfcHandle(JNIEnv *env, jobject, const char *operation, jlong handle,
                          jint rowLength) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return 0;
    if (rowLength < 1) {
        raiseIllegalArgumentf(env, operation, "{int row length = %d}", static_cast<int>(rowLength));
        return 0;
    }
    RfcTypeHandle typeHandle = 0;
    if (!takeFieldArrays(env, *table, typeHandle, operation)) return 0;
    std::free(table->workRow);
    // The zero-filled work row becomes the current row, and any cached row index is dropped.
    table->workRow = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(rowLength), 1));
    table->currentRow = table->workRow;
    table->cachedRow = -1;
    if (!table->workRow) {
        raiseOutOfMemory(env, operation);
        return 0;
    }
    // The row length changes only once the new work row exists.
    table->descriptor.rowLength = static_cast<unsigned>(rowLength);
    table->descriptor.type = typeHandle;
    return static_cast<jint>(typeHandle);
}

// Declares field `index` of a table that owns its field arrays. A table sharing cached fields, or
// an index that elementAt does not give, is refused.
void Table_setFieldInfo(JNIEnv *env, jobject, const char *operation, jlong handle, jint index,
                        jbyteArray name, jint type, jint length, jint decimals, jint offset) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return;
    // Fields of a cached structure are shared by every table of it and are not redeclared.
    RfcFieldDescriptor *declared =
        table->ownsFields ? jnicore::elementAt(table->fields, table->fieldCount, index) : nullptr;
    if (!declared) {
        raiseIllegalArgumentf(env, operation, "{int field = %d, declarable fields = %u}",
                              static_cast<int>(index), table->ownsFields ? table->fieldCount : 0u);
        return;
    }
    if (type == RFCTYPE_ABAP4OBJECT) table->hasObjectField = 1;
    // For a row of 10 bytes, offset 6 with length 4 ends at 10 and is accepted; length 5 would end
    // at 11 and is refused.
    const long rowLength = table->descriptor.rowLength;
    if (length < 0 || offset < 0 || decimals < 0 ||
        offset + static_cast<long>(length) > rowLength) {
        raiseIllegalArgumentf(env, operation,
                              "{int offset = %d, length = %d: outside the row of %ld bytes}",
                              static_cast<int>(offset), static_cast<int>(length), rowLength);
        return;
    }
    const TextArgument nameText(
        env, name, {ErrorText::StringNameNull, operation, ErrorText::GetStringUTFChars});
    if (!nameText) return;
    char *nameCopy = strdup(nameText.c_str());
    if (!nameCopy) {
        raiseOutOfMemory(env, operation);
        return;
    }
    RfcFieldDescriptor &field = *declared;
    // Declaring an index again frees the name it had before. The zero-filled arrays start with
    // null names.
    std::free(field.name);
    field = {nameCopy, static_cast<unsigned>(type), static_cast<unsigned>(length),
             static_cast<unsigned>(decimals), 0};
    table->offsets[index] = static_cast<unsigned>(offset);
}

// Expects the row length that Table_checkRfcHandle set; a table whose field arrays were never set
// is refused. The structure is installed once per cache, and later tables get the cached type
// handle.
jint Table_rfcInstallStructure(JNIEnv *env, jobject receiver, const char *operation, jlong handle,
                               jint rowLength) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return 0;
    if (!table->fields || rowLength != static_cast<jint>(table->descriptor.rowLength)) {
        raiseIllegalArgumentf(env, operation, "{int row length = %d, checkRfcHandle gave %u}",
                              static_cast<int>(rowLength),
                              table->fields ? table->descriptor.rowLength : 0u);
        return 0;
    }
    const Installation installation = installStructure(*table);
    if (installation.code != 0) {
        raiseRfcError(env, receiver, nullptr, "RfcInstallStructure", installation.code);
        return 0;
    }
    // The type handle is kept even when no cache node could be made. The table then still owns its
    // arrays, and out of memory is raised.
    table->descriptor.type = installation.typeHandle;
    if (!installation.cached) {
        raiseOutOfMemory(env, operation);
        return 0;
    }
    return static_cast<jint>(installation.typeHandle);
}

}  // namespace rfcbridge
