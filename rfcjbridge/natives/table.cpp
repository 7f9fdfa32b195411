// Table: row layouts installed through the structure cache, internal tables and their rows, the
// row cache, and the fields of the current row.
#include <jni.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "bridge_errors.h"
#include "field_codec.h"
#include "field_values.h"
#include "jni_support.h"
#include "natives.h"
#include "parameter_values.h"
#include "records.h"

using namespace rfcbridge;

namespace {

constexpr char kCheckRfcHandleOperation[] = "checkRfcHandle(long, int)";

// The offsets word's top bit marks an object field installed as bytes, during installation.
constexpr unsigned kObjectFieldMark = 1u << 31;

// The It detail of each internal-table call, as its failures report it.
constexpr char kItAppLine[] = "ItAppLine()";
constexpr char kItInsLine[] = "ItInsLine()";

// Hands back the record the handle names, checked with the text "{long table = 0}"; each caller
// stops at a null result.
TableRecord *tableOf(JNIEnv *env, jlong handle, const char *operation) {
    return checkedRecord<TableRecord>(env, handle, "{long table = 0}", operation);
}

// The table's internal table, or null after raising "JniTableNullPointerException" with the
// call's It detail.
RfcItabHandle itabOf(JNIEnv *env, const TableRecord &table, const char *itDetail) {
    // A null internal table is answered with the raise and a null handle, so every caller's own
    // null check ends the call.
    if (!table.descriptor.itab) {
        raiseBridgeException(env, ErrorText::JniTableNullPointerException, itDetail);
    }
    return table.descriptor.itab;
}

// An internal-table call made under the receiver's monitor, held for that call only.
template <typename Call>
auto underMonitor(JNIEnv *env, jobject receiver, Call call) {
    // The guard lives until the lambda returns, so the monitor covers the library call and nothing
    // after it, such as forgetTableRow or a raise.
    const auto guard = Monitor::held(env, receiver);
    return call();
}

// Line numbers count from 1. Negative rows become line numbers the library refuses.
unsigned lineOf(jint row) { return static_cast<unsigned>(row) + 1u; }

// The table changed: a current row inside it may have moved or gone, so it is dropped; a
// current work row stays.
void forgetTableRow(TableRecord &table) {
    // The work row is the record's own buffer from Table_checkRfcHandle and stays valid whatever
    // happens to the internal table. A pointer to a line inside the table does not. Setting
    // cachedRow to -1 makes the next getRow or lockRow fetch again.
    if (table.currentRow != table.workRow) table.currentRow = nullptr;
    table.cachedRow = -1;
}

// Copies row data into a line: shorter data is followed by zero bytes, longer data is cut at
// the row length. A null array raises "IllegalArgument2" with "{byte[] row = null}".
bool copyRowData(JNIEnv *env, jbyteArray data, void *line, unsigned rowLength,
                 const char *operation) {
    // This check comes after the caller has appended or inserted the line, so a null array still
    // leaves that line in the table.
    if (!data) {
        raiseIllegalArgument(env, ErrorText::ByteRowNull, operation);
        return false;
    }
    // For example, with a row length of 10, a 4-byte array copies 4 bytes and zeroes 6, and a
    // 15-byte array copies 10 bytes and zeroes none.
    const auto copied = static_cast<unsigned>(
        std::min<jsize>(env->GetArrayLength(data), static_cast<jsize>(rowLength)));
    // The region call is skipped for an empty array, and the whole line is then zero-filled.
    if (copied > 0) env->GetByteArrayRegion(data, 0, static_cast<jsize>(copied), static_cast<jbyte *>(line));
    std::memset(static_cast<char *>(line) + copied, 0, rowLength - copied);
    return true;
}

// Lengths are compared first, so memcmp only runs over equal lengths and needs no terminator in
// either name.
bool sameName(const StructureCacheNode &node, const RfcTableEntry &descriptor) {
    return node.nameLength == descriptor.nameLength &&
           std::memcmp(node.name, descriptor.name, node.nameLength) == 0;
}

// Where a search of the structure cache ended: at the node of the structure, at an empty node,
// or after the last node. Called with the cache lock held.
struct CacheSearch {
    // Only one of match and empty is set. The other pointer shows where the walk stopped. last is
    // the last named node passed, or null when the walk stopped at the head or the list was empty.
    StructureCacheNode *match = nullptr;
    StructureCacheNode *empty = nullptr;
    StructureCacheNode *last = nullptr;
};
// An empty node ends the walk, so the cache is filled front to back and nodes after an empty one
// are never searched. The zeroed head node made by Table_initialize is the first empty one.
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
bool takeFieldArrays(JNIEnv *env, TableRecord &table, RfcTypeHandle &typeHandle) {
    // The table only frees arrays it owns. Arrays shared with a cache node had ownsFields cleared
    // in installStructure and are left alone.
    if (table.ownsFields) releaseFieldArrays(table.fields, table.offsets, table.fieldCount);
    table.fields = nullptr;
    table.offsets = nullptr;
    table.ownsFields = 0;
    const std::lock_guard<std::mutex> lock(structureCacheLock());
    // On a match, the node's fieldCount and object flag replace those given to Table_initialize.
    // Table_setFieldInfo then refuses every index because ownsFields stays 0.
    if (const StructureCacheNode *node = searchCache(table).match) {
        table.fields = node->fields;
        table.offsets = node->offsets;
        table.fieldCount = node->fieldCount;
        table.hasObjectField = node->hasObjectField;
        typeHandle = node->typeHandle;
        return true;
    }
    // A table declared with zero fields still gets one-element arrays, so the null checks below
    // stand for failed allocations only.
    const size_t count = std::max(table.fieldCount, 1u);
    HeapPtr<RfcFieldDescriptor> fields(
        static_cast<RfcFieldDescriptor *>(std::calloc(count, sizeof(RfcFieldDescriptor))));
    HeapPtr<unsigned> offsets(static_cast<unsigned *>(std::calloc(count, sizeof(unsigned))));
    // Neither array reaches the record unless both allocations succeeded.
    if (!fields || !offsets) {
        raiseOutOfMemory(env, kCheckRfcHandleOperation);
        return false;
    }
    table.fields = fields.release();
    table.offsets = offsets.release();
    table.ownsFields = 1;
    // A type handle of 0 goes back to Java through Table_checkRfcHandle. It means the structure is
    // not cached yet, so its fields must be declared and installed.
    typeHandle = 0;
    return true;
}

// Object fields are installed as bytes, marked in their offsets word meanwhile.
void markObjectFields(TableRecord &table, bool installing) {
    if (!table.hasObjectField) return;
    for (unsigned i = 0; i < table.fieldCount; ++i) {
        RfcFieldDescriptor &field = table.fields[i];
        // Between the two calls in installStructure, RfcInstallStructure sees byte fields. The top
        // bit of the offsets word remembers which fields to turn back. Readers mask that bit off,
        // as in rowField.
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
    // A code other than 0 is the library's failure. A code of 0 with cached false means the
    // structure was installed but no cache node could be allocated.
    int code;
    RfcTypeHandle typeHandle;
    bool cached;
};

// Searches the cache and, when the structure is not there, installs and caches it, all under
// the cache lock. A failed installation caches nothing, so a later table installs it again.
Installation installStructure(TableRecord &table) {
    // One lock hold covers the search, the installation and the linking, so two tables of the same
    // structure cannot both install it and add two nodes.
    const std::lock_guard<std::mutex> lock(structureCacheLock());
    const CacheSearch search = searchCache(table);
    // An already cached structure is not installed again. This table keeps its own declared arrays
    // and still owns them.
    if (search.match) return {0, search.match->typeHandle, true};
    Installation result{0, 0, false};
    // The object types are restored right after the call, whatever its result, so the table and
    // any cache node keep RFCTYPE_ABAP4OBJECT.
    markObjectFields(table, true);
    result.code = RfcInstallStructure(table.descriptor.name, table.fields, table.fieldCount,
                                      &result.typeHandle);
    markObjectFields(table, false);
    if (result.code != 0) return result;
    // An empty node is reused. Otherwise a new node is linked after the last named node, or
    // becomes the head when the list is empty.
    StructureCacheNode *node = search.empty;
    if (!node) {
        node = static_cast<StructureCacheNode *>(std::calloc(1, sizeof(StructureCacheNode)));
        // Here the installation succeeded but nothing is cached. Table_rfcInstallStructure stores
        // the type handle and then reports out of memory.
        if (!node) return result;
        (search.last ? search.last->next : table.settings->structureCache) = node;
    }
    // Table_initialize refused names longer than kStructureNameBytes. The name is copied as its
    // bytes, with no terminator.
    std::memcpy(node->name, table.descriptor.name, table.descriptor.nameLength);
    node->nameLength = table.descriptor.nameLength;
    node->hasObjectField = table.hasObjectField;
    node->fields = table.fields;
    node->offsets = table.offsets;
    node->fieldCount = table.fieldCount;
    node->typeHandle = result.typeHandle;
    // From here the cache node owns the arrays. The table still points at them but never frees
    // them.
    table.ownsFields = 0;
    result.cached = true;
    return result;
}

// A field of the current row, after every check that keeps its access inside the row.
struct RowField {
    // The view and decimals of one field. A null view means an exception has already been raised.
    FieldView view;
    int decimals;
    explicit operator bool() const { return view.bytes != nullptr; }
};

// The checks run in a fixed order: handle, field index, the field's place in the row, and then the
// current row. Each failure raises and returns a false RowField.
RowField rowField(JNIEnv *env, jlong handle, jint index, const char *operation) {
    RowField field{{nullptr, 0, 0, nullptr}, 0};
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return field;
    // An out-of-range index, or arrays that do not exist yet, are reported with the field count, 0
    // when there are no arrays.
    const RfcFieldDescriptor *found = jnicore::elementAt(table->fields, table->fieldCount, index);
    if (!found) {
        raiseIllegalArgumentf(env, operation, "{int field = %d, fields = %u}",
                              static_cast<int>(index), table->fields ? table->fieldCount : 0u);
        return field;
    }
    const RfcFieldDescriptor &descriptor = *found;
    const unsigned offset = table->offsets[index] & ~kObjectFieldMark;
    // The test subtracts rather than adds, so offset plus length cannot wrap. For example, with a
    // row of 20 bytes, offset 16 and length 8 give 8 > 4 and are refused, while length 4 fits.
    if (offset > table->descriptor.rowLength ||
        descriptor.length > table->descriptor.rowLength - offset) {
        raiseIllegalArgumentf(env, operation,
                              "{int field = %d: offset %u and length %u leave the row}",
                              static_cast<int>(index), offset, descriptor.length);
        return field;
    }
    // There is no current row before any fetch, or after a table change dropped a line pointer.
    if (!table->currentRow) {
        raiseBridgeException(env, ErrorText::JniTableNullPointerException, "no current row",
                             operation);
        return field;
    }
    // The view points into the current row itself, so setters change the line or work row in
    // place. An undeclared name shows as "?".
    field.view = {reinterpret_cast<char *>(table->currentRow) + offset,
                  static_cast<int>(descriptor.length), static_cast<int>(descriptor.type),
                  descriptor.name ? descriptor.name : "?"};
    field.decimals = static_cast<int>(descriptor.decimals);
    return field;
}

// Copies a setter's source into the field and applies its type's rule.
void store(const RowField &field, const void *source, int sourceLength) {
    fillField(field.view.bytes, field.view.length, field.view.type, source, sourceLength);
}

// The caller chooses the text for a null array: StringFieldNull for setBytes and ByteFieldNull for
// setHex.
void setFieldBytes(JNIEnv *env, jlong table, jint index, jbyteArray value, ErrorText missing,
                   const char *operation) {
    const RowField field = rowField(env, table, index, operation);
    if (!field) return;
    withBytesSource(env, value, missing, operation,
                    [&](const char *bytes, int length) { store(field, bytes, length); });
}

template <typename Value>
void setFieldNumber(JNIEnv *env, jlong table, jint index, Value value, const char *operation) {
    // The value's own bytes are stored, sizeof Value of them, in host byte order.
    const RowField field = rowField(env, table, index, operation);
    if (field) store(field, &value, sizeof value);
}

template <typename Value>
Value getFieldNumber(JNIEnv *env, jlong table, jint index, const char *operation) {
    const RowField field = rowField(env, table, index, operation);
    // When the field checks raise, the result is 0.
    return field ? readNumber<Value>(env, field.view, operation) : 0;
}

// appendEmptyRow and appendRow: a new last line, its data given or left zero.
void *appendLine(JNIEnv *env, jobject receiver, jlong handle, const char *operation) {
    // The line returned is a pointer into the internal table. Table_appendRow copies the row data
    // into it.
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return nullptr;
    RfcItabHandle itab = itabOf(env, *table, kItAppLine);
    if (!itab) return nullptr;
    // The row is forgotten after the call even when it failed, because the table may still have
    // changed.
    void *line = underMonitor(env, receiver, [&] { return ItAppLine(itab); });
    forgetTableRow(*table);
    if (!line) raiseBridgeException(env, ErrorText::JniTableNullPointerException, kItAppLine);
    return line;
}

// insertEmptyRow and insertRow: the new line (or, in structure mode, the work row) becomes the
// current row.
void *insertLine(JNIEnv *env, jobject receiver, TableRecord &table, jint row) {
    // In structure mode (no kInternalTableMode), row is ignored and the work row becomes current.
    // A null work row means Table_checkRfcHandle has not succeeded, and it is reported with the
    // ItInsLine detail.
    void *line = table.workRow;
    if (table.flags & kInternalTableMode) {
        RfcItabHandle itab = itabOf(env, table, kItInsLine);
        if (!itab) return nullptr;
        line = underMonitor(env, receiver, [&] { return ItInsLine(itab, lineOf(row)); });
        forgetTableRow(table);
        // The new line is remembered as the cached row, so a getRow of the same row uses it
        // without ItGetLine.
        if (line) table.cachedRow = row;
    }
    table.currentRow = static_cast<unsigned char *>(line);
    if (!line) raiseBridgeException(env, ErrorText::JniTableNullPointerException, kItInsLine);
    return line;
}

}  // namespace

namespace rfcbridge {

// The steps run in order: settings check, count check, name copy and normalisation, cache head,
// then the record. Each failure returns 0 with nothing kept.
jlong Table_initialize(JNIEnv *env, jobject, const char *operation, jlong settingsHandle,
                       jint flags, jbyteArray name, jint fieldCount) {
    auto *settings = checkedRecord<SettingsRecord>(env, settingsHandle, "{long settings = 0}",
                                                   operation);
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
    // The length normaliseField returns becomes the name length. A result of 0 is refused like a
    // null name.
    const int nameLength = rfc::normaliseField(
        nameCopy.get(), static_cast<int>(std::strlen(nameCopy.get())), '\0');
    if (nameLength == 0) {
        raiseIllegalArgument(env, ErrorText::StringNameNull, operation);
        return 0;
    }
    if (nameLength > static_cast<int>(kStructureNameBytes)) {
        raiseIllegalArgumentf(env, operation, "{byte[] name of %d bytes, at most %u}",
                              nameLength, kStructureNameBytes);
        return 0;
    }
    {
        // The head node is made under the cache lock, so tables sharing one settings record create
        // only one head.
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
    // fieldCount is provisional. takeFieldArrays replaces it with a cached structure's count.
    table->fieldCount = static_cast<unsigned>(fieldCount);
    table->flags = static_cast<unsigned>(flags);
    table->settings = settings;
    table->descriptor.name = nameCopy.release();
    table->descriptor.nameLength = static_cast<unsigned>(nameLength);
    // -1 stands for no cached row. Table_getRow and Table_lockRow always refetch negative rows, so
    // -1 never matches a request.
    table->cachedRow = -1;
    return toHandle(table.release());
}

void Table_delete(JNIEnv *env, jobject receiver, const char *, jlong handle) {
    // The handle is not checked here; a null handle is ignored. The record itself is freed when
    // this owner goes out of scope.
    HeapPtr<TableRecord> table(fromHandle<TableRecord>(handle));
    if (!table) return;
    // Only an internal table this record created is deleted.
    if ((table->flags & kCreatedTable) && table->descriptor.itab) {
        underMonitor(env, receiver, [&] { ItDelete(table->descriptor.itab); });
    }
    // Arrays handed to the structure cache are left for the cache.
    if (table->ownsFields) releaseFieldArrays(table->fields, table->offsets, table->fieldCount);
    std::free(table->descriptor.name);
    std::free(table->workRow);
}

// This must come before Table_setFieldInfo and Table_rfcInstallStructure. It sets up the field
// arrays and a zeroed work row of rowLength bytes, then returns the cached type handle, or 0 when
// the structure still has to be declared.
jint Table_checkRfcHandle(JNIEnv *env, jobject, const char *operation, jlong handle,
                          jint rowLength) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return 0;
    if (rowLength < 1) {
        raiseIllegalArgumentf(env, operation, "{int row length = %d}",
                              static_cast<int>(rowLength));
        return 0;
    }
    RfcTypeHandle typeHandle = 0;
    if (!takeFieldArrays(env, *table, typeHandle)) return 0;
    // The old work row is freed, and currentRow is pointed at the new one straight away so it
    // never keeps the freed buffer. On a failed allocation, both are null.
    std::free(table->workRow);
    table->workRow = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(rowLength), 1));
    table->currentRow = table->workRow;
    table->cachedRow = -1;
    if (!table->workRow) {
        raiseOutOfMemory(env, operation);
        return 0;
    }
    // The row length is stored only on success. Table_setFieldInfo and Table_rfcInstallStructure
    // check against it.
    table->descriptor.rowLength = static_cast<unsigned>(rowLength);
    table->descriptor.type = typeHandle;
    return static_cast<jint>(typeHandle);
}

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
    const long rowLength = table->descriptor.rowLength;
    // The sum is taken in long, so large ints cannot overflow. For example, with a 12-byte row,
    // offset 8 and length 4 fit, while length 5 reaches 13 and is refused.
    if (length < 0 || offset < 0 || decimals < 0 || offset + static_cast<long>(length) > rowLength) {
        raiseIllegalArgumentf(env, operation,
                              "{int offset = %d, length = %d: outside the row of %ld bytes}",
                              static_cast<int>(offset), static_cast<int>(length), rowLength);
        return;
    }
    const TextArgument nameText(env, name,
                                {ErrorText::StringNameNull, operation,
                                 ErrorText::GetStringUTFChars});
    if (!nameText) return;
    char *nameCopy = strdup(nameText.c_str());
    if (!nameCopy) {
        raiseOutOfMemory(env, operation);
        return;
    }
    RfcFieldDescriptor &field = *declared;
    // Declaring the same index again frees the earlier name and replaces the whole descriptor.
    std::free(field.name);
    field = {nameCopy, static_cast<unsigned>(type), static_cast<unsigned>(length),
             static_cast<unsigned>(decimals), 0};
    // The offset is stored without the object mark, which only installStructure sets.
    table->offsets[index] = static_cast<unsigned>(offset);
}

jint Table_rfcInstallStructure(JNIEnv *env, jobject receiver, const char *operation, jlong handle,
                               jint rowLength) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return 0;
    // This needs the arrays from Table_checkRfcHandle and the very row length given there.
    if (!table->fields || rowLength != static_cast<jint>(table->descriptor.rowLength)) {
        raiseIllegalArgumentf(env, operation,
                              "{int row length = %d, checkRfcHandle gave %u}",
                              static_cast<int>(rowLength),
                              table->fields ? table->descriptor.rowLength : 0u);
        return 0;
    }
    const Installation installation = installStructure(*table);
    if (installation.code != 0) {
        raiseRfcError(env, receiver, nullptr, "RfcInstallStructure", installation.code);
        return 0;
    }
    // The type handle is kept even when caching failed, before that failure is raised.
    table->descriptor.type = installation.typeHandle;
    if (!installation.cached) {
        raiseOutOfMemory(env, operation);
        return 0;
    }
    return static_cast<jint>(installation.typeHandle);
}

// A second createTable replaces the table the record made before, which is deleted.
void Table_createTable(JNIEnv *env, jobject receiver, const char *operation, jlong handle) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return;
    // The old table is deleted and the new one created within one monitor hold.
    RfcItabHandle itab = underMonitor(env, receiver, [&] {
        if ((table->flags & kCreatedTable) && table->descriptor.itab) {
            ItDelete(table->descriptor.itab);
        }
        return ItCreate(table->descriptor.name, table->descriptor.rowLength, 0, 0);
    });
    // The record's rows are dropped whether or not creation succeeded, since the old table may be
    // gone.
    forgetTableRow(*table);
    table->descriptor.itab = itab;
    if (!itab) {
        // Without the flag, Table_delete and a later createTable will not delete a table this
        // record does not hold, and Table_getRowCount reports the missing table.
        table->flags &= ~kCreatedTable;
        raiseBridgeException(env, ErrorText::JniTableNullPointerException, operation);
        return;
    }
    table->flags |= kCreatedTable;
}

void Table_freeTable(JNIEnv *env, jobject receiver, const char *operation, jlong handle) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return;
    RfcItabHandle itab = itabOf(env, *table, operation);
    if (!itab) return;
    // The row is forgotten even when ItFree fails. The itab handle and the kCreatedTable flag stay
    // as they were.
    const int code = underMonitor(env, receiver, [&] { return ItFree(itab); });
    forgetTableRow(*table);
    if (code != 0) raiseBridgeException(env, ErrorText::JniTableOtherException, operation);
}

// Without an internal table the count is 0; only a record whose own table is gone complains.
jint Table_getRowCount(JNIEnv *env, jobject receiver, const char *operation, jlong handle) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return 0;
    if (!table->descriptor.itab) {
        if (table->flags & kCreatedTable) {
            raiseBridgeException(env, ErrorText::JniTableNullPointerException, operation);
        }
        return 0;
    }
    const unsigned count = underMonitor(env, receiver, [&] { return ItFill(table->descriptor.itab); });
    // Counts above INT_MAX are returned as INT_MAX.
    return static_cast<jint>(std::min<unsigned>(count, INT_MAX));
}

void Table_appendEmptyRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle) {
    appendLine(env, receiver, handle, operation);
}

// The line is appended before the data is taken: a null array leaves the new line, zero-filled.
void Table_appendRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle,
                     jbyteArray data) {
    // The handle was already checked inside appendLine, so fromHandle is enough here.
    void *line = appendLine(env, receiver, handle, operation);
    if (line) {
        copyRowData(env, data, line, fromHandle<TableRecord>(handle)->descriptor.rowLength,
                    operation);
    }
}

jint Table_insertEmptyRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle,
                          jint row) {
    TableRecord *table = tableOf(env, handle, operation);
    // Returns 0 on success and -1 when an exception is pending.
    return table && insertLine(env, receiver, *table, row) ? 0 : -1;
}

jint Table_insertRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle, jint row,
                     jbyteArray data) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return -1;
    void *line = insertLine(env, receiver, *table, row);
    // In structure mode the data goes into the work row. A null array returns -1 with the line
    // already inserted.
    return line && copyRowData(env, data, line, table->descriptor.rowLength, operation)
               ? 0
               : -1;
}

void Table_deleteRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle, jint row) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return;
    RfcItabHandle itab = itabOf(env, *table, operation);
    if (!itab) return;
    // Row r deletes line r + 1. The row pointers are dropped whatever the code, since lines may
    // have shifted.
    const int code = underMonitor(env, receiver, [&] { return ItDelLine(itab, lineOf(row)); });
    forgetTableRow(*table);
    if (code != 0) raiseBridgeException(env, ErrorText::JniTableOtherException, operation);
}

jbyteArray Table_getRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle,
                        jint row) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return nullptr;
    // In structure mode the work row is always returned. Otherwise a repeat of the cached row
    // reuses the current row. For example, with cachedRow 3, getRow(3) makes no call, while
    // getRow(4) calls ItGetLine(itab, 5).
    if ((table->flags & kInternalTableMode) && (row != table->cachedRow || row < 0)) {
        RfcItabHandle itab = itabOf(env, *table, operation);
        if (!itab) return nullptr;
        void *line = underMonitor(env, receiver, [&] { return ItGetLine(itab, lineOf(row)); });
        // The current row now points into the table's line, so field setters write into the table
        // directly.
        table->currentRow = static_cast<unsigned char *>(line);
        table->cachedRow = line ? row : -1;
    }
    if (!table->currentRow) {
        raiseBridgeException(env, ErrorText::JniTableNullPointerException, operation);
        return nullptr;
    }
    // The caller gets a copy of rowLength bytes, not the line.
    return newByteArray(env, table->currentRow, static_cast<jsize>(table->descriptor.rowLength));
}

void Table_lockRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle, jint row) {
    TableRecord *table = tableOf(env, handle, operation);
    // This does nothing in structure mode or for the cached row.
    if (!table || !(table->flags & kInternalTableMode) || (row == table->cachedRow && row >= 0)) {
        return;
    }
    RfcItabHandle itab = itabOf(env, *table, operation);
    if (!itab) return;
    // The line is copied into the work row, so later field setters change only that copy until
    // Table_updateRow writes it back.
    const int code =
        underMonitor(env, receiver, [&] { return ItCpyLine(itab, lineOf(row), table->workRow); });
    if (code != 0) {
        raiseBridgeException(env, ErrorText::JniTableNullPointerException, operation);
        return;
    }
    table->currentRow = table->workRow;
    table->cachedRow = row;
}

// releaseRow keeps no state and does nothing.
void Table_releaseRow(JNIEnv *, jobject, const char *, jlong, jint) {}

void Table_updateRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle, jint row) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return;
    RfcItabHandle itab = itabOf(env, *table, operation);
    if (!itab) return;
    const unsigned char *source = table->currentRow;
    // With no current row, code 1 is used, so the missing row is raised like a failed ItPutLine.
    const int code = source ? underMonitor(env, receiver,
                                           [&] { return ItPutLine(itab, lineOf(row), source); })
                            : 1;
    if (code != 0) raiseBridgeException(env, ErrorText::JniTableNullPointerException, operation);
}

void Table_clearCache(JNIEnv *, jobject, const char *, jlong handle) {
    // Only the cached row number is reset. The current row stays, and the next getRow or lockRow
    // fetches again.
    if (auto *table = fromHandle<TableRecord>(handle)) table->cachedRow = -1;
}

jbyteArray Table_getBytes(JNIEnv *env, jobject, const char *operation, jlong table, jint index) {
    const RowField field = rowField(env, table, index, operation);
    // The field is read through characterBytes; no array is returned when the field checks raise.
    return field ? characterBytes(env, field.view, operation) : nullptr;
}

jbyteArray Table_getHex(JNIEnv *env, jobject, const char *operation, jlong table, jint index) {
    const RowField field = rowField(env, table, index, operation);
    // The field's raw bytes are returned, exactly its declared length.
    return field ? newByteArray(env, field.view.bytes, field.view.length) : nullptr;
}

jstring Table_getBcdNum(JNIEnv *env, jobject, const char *operation, jlong table, jint index) {
    const RowField field = rowField(env, table, index, operation);
    // The packed field's text uses the declared decimals.
    return field ? packedText(env, field.view, field.decimals, operation) : nullptr;
}

void Table_setBytes(JNIEnv *env, jobject, const char *operation, jlong table, jint index,
                    jbyteArray value) {
    setFieldBytes(env, table, index, value, ErrorText::StringFieldNull,
                  operation);
}

void Table_setHex(JNIEnv *env, jobject, const char *operation, jlong table, jint index,
                  jbyteArray value) {
    setFieldBytes(env, table, index, value, ErrorText::ByteFieldNull, operation);
}

// A text that does not fit the field leaves the field as it was.
void Table_setBcdNum(JNIEnv *env, jobject, const char *operation, jlong table, jint index,
                     jstring value) {
    const RowField field = rowField(env, table, index, operation);
    if (!field) return;
    // The packed value is built to the field's own length and decimals before store copies it in.
    withPackedSource(env, value, field.view.length, field.decimals, field.view.name,
                     operation, [&](const unsigned char *packed, int length) {
                         store(field, packed, length);
                     });
}

// The fixed-width numbers: one setter and one getter apiece, in host byte order.
#define RFCBRIDGE_TABLE_NUMBERS(Context, Name, JavaType, rfcType, javaType)                       \
    void Table_set##Name(JNIEnv *env, jobject, const char *operation, jlong table, jint index,    \
                         JavaType value) {                                                       \
        setFieldNumber(env, table, index, value, operation);                                     \
    }                                                                                            \
    JavaType Table_get##Name(JNIEnv *env, jobject, const char *operation, jlong table,           \
                             jint index) {                                                       \
        return getFieldNumber<JavaType>(env, table, index, operation);                           \
    }

// RFCBRIDGE_NUMBERS expands the macro once per number type, giving each a Table_set and Table_get
// pair.
RFCBRIDGE_NUMBERS(RFCBRIDGE_TABLE_NUMBERS, )

#undef RFCBRIDGE_TABLE_NUMBERS

}  // namespace rfcbridge
