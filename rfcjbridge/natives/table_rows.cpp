// Table rows: the internal table, its lines, and the row cache (the current row and the index
// of the row it belongs to).
#include <jni.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "bridge_errors.h"
#include "jni_support.h"
#include "natives.h"
#include "records.h"
#include "table_access.h"

using namespace rfcbridge;

namespace {

// The It detail of each internal-table call that several natives make, as its failures report it.
constexpr char kItAppLine[] = "ItAppLine()";
constexpr char kItInsLine[] = "ItInsLine()";

// The table's internal table, or null after raising "JniTableNullPointerException" with the
// call's It detail.
RfcItabHandle itabOf(JNIEnv *env, const TableRecord &table, const char *itDetail) {
    if (!table.descriptor.itab) {
        raiseBridgeException(env, ErrorText::JniTableNullPointerException, itDetail);
    }
    return table.descriptor.itab;
}

// Line numbers count from 1. Negative rows become line numbers the library refuses.
unsigned lineOf(jint row) { return static_cast<unsigned>(row) + 1u; }

// The table changed: a current row inside it may have moved or gone, so it is dropped; a
// current work row stays.
void forgetTableRow(TableRecord &table) {
    if (table.currentRow != table.workRow) table.currentRow = nullptr;
    table.cachedRow = -1;
}

// Copies row data into a line: shorter data is followed by zero bytes, longer data is cut at
// the row length. A null array raises "IllegalArgument2" with "{byte[] row = null}".
bool copyRowData(JNIEnv *env, jbyteArray data, void *line, unsigned rowLength,
                 const char *operation) {
    if (!data) {
        raiseIllegalArgument(env, ErrorText::ByteRowNull, operation);
        return false;
    }
    const auto copied = static_cast<unsigned>(
        std::min<jsize>(env->GetArrayLength(data), static_cast<jsize>(rowLength)));
    if (copied > 0)
        env->GetByteArrayRegion(data, 0, static_cast<jsize>(copied), static_cast<jbyte *>(line));
    std::memset(static_cast<char *>(line) + copied, 0, rowLength - copied);
    return true;
}

// appendEmptyRow and appendRow: a new last line, its data given or left zero.
void *appendLine(JNIEnv *env, jobject receiver, jlong handle, const char *operation) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return nullptr;
    RfcItabHandle itab = itabOf(env, *table, kItAppLine);
    if (!itab) return nullptr;
    void *line = underMonitor(env, receiver, [&] { return ItAppLine(itab); });
    forgetTableRow(*table);
    if (!line) raiseBridgeException(env, ErrorText::JniTableNullPointerException, kItAppLine);
    return line;
}

// insertEmptyRow and insertRow: the new line (or, in structure mode, the work row) becomes the
// current row.
void *insertLine(JNIEnv *env, jobject receiver, TableRecord &table, jint row) {
    void *line = table.workRow;
    if (table.flags & kInternalTableMode) {
        RfcItabHandle itab = itabOf(env, table, kItInsLine);
        if (!itab) return nullptr;
        line = underMonitor(env, receiver, [&] { return ItInsLine(itab, lineOf(row)); });
        forgetTableRow(table);
        if (line) table.cachedRow = row;
    }
    table.currentRow = static_cast<unsigned char *>(line);
    if (!line) raiseBridgeException(env, ErrorText::JniTableNullPointerException, kItInsLine);
    return line;
}

}  // namespace

namespace rfcbridge {

// A second createTable replaces the table the record made before, which is deleted.
void Table_createTable(JNIEnv *env, jobject receiver, const char *operation, jlong handle) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return;
    RfcItabHandle itab = underMonitor(env, receiver, [&] {
        if ((table->flags & kCreatedTable) && table->descriptor.itab) {
            ItDelete(table->descriptor.itab);
        }
        return ItCreate(table->descriptor.name, table->descriptor.rowLength, 0, 0);
    });
    forgetTableRow(*table);
    table->descriptor.itab = itab;
    if (!itab) {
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
    const unsigned count =
        underMonitor(env, receiver, [&] { return ItFill(table->descriptor.itab); });
    return static_cast<jint>(std::min<unsigned>(count, INT_MAX));
}

void Table_appendEmptyRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle) {
    appendLine(env, receiver, handle, operation);
}

// The line is appended before the data is taken: a null array leaves the new line, zero-filled.
void Table_appendRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle,
                     jbyteArray data) {
    void *line = appendLine(env, receiver, handle, operation);
    if (line) {
        copyRowData(env, data, line, fromHandle<TableRecord>(handle)->descriptor.rowLength,
                    operation);
    }
}

jint Table_insertEmptyRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle,
                          jint row) {
    TableRecord *table = tableOf(env, handle, operation);
    return table && insertLine(env, receiver, *table, row) ? 0 : -1;
}

jint Table_insertRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle, jint row,
                     jbyteArray data) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return -1;
    void *line = insertLine(env, receiver, *table, row);
    return line && copyRowData(env, data, line, table->descriptor.rowLength, operation) ? 0 : -1;
}

void Table_deleteRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle, jint row) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return;
    RfcItabHandle itab = itabOf(env, *table, operation);
    if (!itab) return;
    const int code = underMonitor(env, receiver, [&] { return ItDelLine(itab, lineOf(row)); });
    forgetTableRow(*table);
    if (code != 0) raiseBridgeException(env, ErrorText::JniTableOtherException, operation);
}

jbyteArray Table_getRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle,
                        jint row) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return nullptr;
    if ((table->flags & kInternalTableMode) && (row != table->cachedRow || row < 0)) {
        RfcItabHandle itab = itabOf(env, *table, operation);
        if (!itab) return nullptr;
        void *line = underMonitor(env, receiver, [&] { return ItGetLine(itab, lineOf(row)); });
        table->currentRow = static_cast<unsigned char *>(line);
        table->cachedRow = line ? row : -1;
    }
    if (!table->currentRow) {
        raiseBridgeException(env, ErrorText::JniTableNullPointerException, operation);
        return nullptr;
    }
    return newByteArray(env, table->currentRow, static_cast<jsize>(table->descriptor.rowLength));
}

void Table_lockRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle, jint row) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table || !(table->flags & kInternalTableMode) || (row == table->cachedRow && row >= 0)) {
        return;
    }
    RfcItabHandle itab = itabOf(env, *table, operation);
    if (!itab) return;
    const int code =
        underMonitor(env, receiver, [&] { return ItCpyLine(itab, lineOf(row), table->workRow); });
    if (code != 0) {
        raiseBridgeException(env, ErrorText::JniTableNullPointerException, operation);
        return;
    }
    table->currentRow = table->workRow;
    table->cachedRow = row;
}

void Table_releaseRow(JNIEnv *, jobject, const char *, jlong, jint) {}

void Table_updateRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle, jint row) {
    TableRecord *table = tableOf(env, handle, operation);
    if (!table) return;
    RfcItabHandle itab = itabOf(env, *table, operation);
    if (!itab) return;
    const unsigned char *source = table->currentRow;
    const int code =
        source ? underMonitor(env, receiver, [&] { return ItPutLine(itab, lineOf(row), source); })
               : 1;
    if (code != 0) raiseBridgeException(env, ErrorText::JniTableNullPointerException, operation);
}

void Table_clearCache(JNIEnv *, jobject, const char *, jlong handle) {
    if (auto *table = fromHandle<TableRecord>(handle)) table->cachedRow = -1;
}

}  // namespace rfcbridge
