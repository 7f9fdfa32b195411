// RfcTableParameter: the list of table parameters a call passes to the RFC library, each entry
// a copy of a table record's descriptor block under a name of its own.
#include <jni.h>

#include <cstdlib>
#include <cstring>

#include "bridge_errors.h"
#include "jni_support.h"
#include "natives.h"
#include "parameter_values.h"
#include "records.h"

using namespace rfcbridge;

namespace {

RfcTableEntry *tableEntry(JNIEnv *env, jlong handle, jint index, const char *operation) {
    auto *list = checkedRecord<TableParameterList>(env, handle, "{long list = 0}", operation);
    return list ? checkedEntry(env, list->entries, list->count, index, operation) : nullptr;
}

TableRecord *tableRecord(JNIEnv *env, jlong handle, const char *operation) {
    return checkedRecord<TableRecord>(env, handle, "{long table = 0}", operation);
}

}  // namespace

namespace rfcbridge {

jlong RfcTableParameter_initialize_1n(JNIEnv *env, jclass, const char *operation, jint count) {
    if (!validCount(env, count, operation)) return 0;
    HeapPtr<TableParameterList> list(
        static_cast<TableParameterList *>(std::calloc(1, sizeof(TableParameterList))));
    // At least one entry, so that an empty list still ends with an entry without a name.
    HeapPtr<RfcTableEntry> entries(static_cast<RfcTableEntry *>(
        std::calloc(static_cast<size_t>(count > 0 ? count : 1), sizeof(RfcTableEntry))));
    if (!list || !entries) {
        raiseOutOfMemory(env, operation);
        return 0;
    }
    list->count = static_cast<std::uint32_t>(count);
    list->entries = entries.release();
    return toHandle(list.release());
}

void RfcTableParameter_delete(JNIEnv *, jclass, const char *, jlong handle) {
    HeapPtr<TableParameterList> list(fromHandle<TableParameterList>(handle));
    if (!list) return;
    for (std::uint32_t i = 0; i < list->count; ++i) std::free(list->entries[i].name);
    std::free(list->entries);
}

// The entry's earlier name is released before the block is copied over it.
void RfcTableParameter_setTable(JNIEnv *env, jclass, const char *operation, jlong list, jint index,
                                jbyteArray name, jlong tableHandle) {
    RfcTableEntry *entry = tableEntry(env, list, index, operation);
    const TableRecord *table = entry ? tableRecord(env, tableHandle, operation) : nullptr;
    if (!table) return;
    std::free(entry->name);
    *entry = table->descriptor;
    entry->name = nullptr;
    entry->nameLength = 0;
    const TextArgument nameText(
        env, name, {ErrorText::StringNameNull, operation, ErrorText::GetStringUTFChars});
    if (!nameText) return;
    entry->name = strdup(nameText.c_str());
    if (!entry->name) {
        raiseOutOfMemory(env, operation);
        return;
    }
    entry->nameLength = static_cast<unsigned>(std::strlen(entry->name));
}

// The call may have replaced or changed the internal table, so a current row inside it is
// dropped with the cached row index.
void RfcTableParameter_setTableHandle(JNIEnv *env, jclass, const char *operation, jlong list,
                                      jint index, jlong tableHandle) {
    const RfcTableEntry *entry = tableEntry(env, list, index, operation);
    TableRecord *table = entry ? tableRecord(env, tableHandle, operation) : nullptr;
    if (!table) return;
    table->descriptor.itab = entry->itab;
    if (table->currentRow != table->workRow) table->currentRow = nullptr;
    table->cachedRow = -1;
}

}  // namespace rfcbridge
