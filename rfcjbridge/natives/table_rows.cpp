// Table rows: the internal table, its lines, and the row cache (the current row and the index
// of the row it belongs to).
#include <jni.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "bridge_errors.h"
#include "jni_support.h"
#include "native_objects.h"
#include "natives.h"
#include "table_access.h"

using namespace rfcbridge;

namespace {

// The It detail of each internal-table call that several natives make, as its failures report it.
constexpr char kItAppLine[] = "ItAppLine()";
constexpr char kItInsLine[] = "ItInsLine()";

// The table's internal table, or null after raising "JniTableNullPointerException" with the
// call's It detail.
RfcItabHandle itabOf(JNIEnv *env, const NativeTable &table, const char *itDetail) {
    if (!table.descriptor.itab) {
        raiseBridgeException(env, ErrorText::JniTableNullPointerException, itDetail);
    }
    return table.descriptor.itab;
}

// Line numbers count from 1. Negative rows become line numbers the library refuses.
unsigned lineOf(jint row) { return static_cast<unsigned>(row) + 1u; }

// The table changed: a current row inside it may have moved or gone, so it is dropped; a
// current work row stays.
void forgetTableRow(NativeTable &table) {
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

// appendEmptyRow, appendRow and appendRowHeld: a new last line, its data given or left zero.
// `monitor` is the receiver, or null when the Java caller holds it.
void *appendLine(JNIEnv *env, jobject monitor, jlong handle, const char *operation) {
    NativeTable *table = tableOf(env, handle, operation);
    if (!table) return nullptr;
    RfcItabHandle itab = itabOf(env, *table, kItAppLine);
    if (!itab) return nullptr;
    void *line = underMonitor(env, monitor, [&] { return ItAppLine(itab); });
    forgetTableRow(*table);
    if (!line) raiseBridgeException(env, ErrorText::JniTableNullPointerException, kItAppLine);
    return line;
}

// The line is appended before the data is taken: a null array leaves the new line, zero-filled.
void appendRowData(JNIEnv *env, jobject monitor, jlong handle, jbyteArray data,
                   const char *operation) {
    void *line = appendLine(env, monitor, handle, operation);
    if (line) {
        copyRowData(env, data, line, fromHandle<NativeTable>(handle)->descriptor.rowLength,
                    operation);
    }
}

// getRow and readRowHeld: row `row` becomes the current row (a cached row or the work row
// stays); null after raising "JniTableNullPointerException" with the operation text.
const unsigned char *currentRowFor(JNIEnv *env, jobject monitor, NativeTable &table, jint row,
                                   const char *operation) {
    if ((table.flags & kInternalTableMode) && (row != table.cachedRow || row < 0)) {
        RfcItabHandle itab = itabOf(env, table, operation);
        if (!itab) return nullptr;
        void *line = underMonitor(env, monitor, [&] { return ItGetLine(itab, lineOf(row)); });
        table.currentRow = static_cast<unsigned char *>(line);
        table.cachedRow = line ? row : -1;
    }
    if (!table.currentRow) {
        raiseBridgeException(env, ErrorText::JniTableNullPointerException, operation);
    }
    return table.currentRow;
}

void copyRowOut(JNIEnv *env, const NativeTable &table, const unsigned char *row, jbyteArray into) {
    env->SetByteArrayRegion(into, 0, static_cast<jsize>(table.descriptor.rowLength),
                            reinterpret_cast<const jbyte *>(row));
}

// insertEmptyRow and insertRow: the new line (or, in structure mode, the work row) becomes the
// current row.
void *insertLine(JNIEnv *env, jobject receiver, NativeTable &table, jint row) {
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

bool exactArray(JNIEnv *env, jbyteArray array, unsigned length, const char *operation) {
    if (!array) {
        raiseIllegalArgument(env, ErrorText::ByteArgumentNull, operation);
        return false;
    }
    const jsize given = env->GetArrayLength(array);
    if (static_cast<unsigned>(given) != length) {
        raiseIllegalArgumentf(env, operation, "{byte[] of %d bytes, not %u}",
                              static_cast<int>(given), length);
        return false;
    }
    return true;
}

// A second createTable replaces the table the native object made before, which is deleted.
void Table_createTable(JNIEnv *env, jobject receiver, const char *operation, jlong handle) {
    NativeTable *table = tableOf(env, handle, operation);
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
    NativeTable *table = tableOf(env, handle, operation);
    if (!table) return;
    RfcItabHandle itab = itabOf(env, *table, operation);
    if (!itab) return;
    const int code = underMonitor(env, receiver, [&] { return ItFree(itab); });
    forgetTableRow(*table);
    if (code != 0) raiseBridgeException(env, ErrorText::JniTableOtherException, operation);
}

// Without an internal table the count is 0; only a native object whose own table is gone complains.
jint Table_getRowCount(JNIEnv *env, jobject receiver, const char *operation, jlong handle) {
    NativeTable *table = tableOf(env, handle, operation);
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

void Table_appendRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle,
                     jbyteArray data) {
    appendRowData(env, receiver, handle, data, operation);
}

void Table_appendRowHeld(JNIEnv *env, jobject, const char *operation, jlong handle,
                         jbyteArray data) {
    appendRowData(env, nullptr, handle, data, operation);
}

// Rows `from` to `from + count` of `rows`, a row length each, appended in order as appendRowHeld
// appends them. Everything is checked before the first line is appended, and only a refusal of
// those checks is raised: the count of rows appended, fewer than `count` when the internal table
// refused a line (appendRowHeld raises that refusal for the row).
jint Table_appendRowsHeld(JNIEnv *env, jobject, const char *operation, jlong handle,
                          jbyteArray rows, jint from, jint count) {
    NativeTable *table = tableOf(env, handle, operation);
    if (!table) return 0;
    RfcItabHandle itab = itabOf(env, *table, kItAppLine);
    if (!itab) return 0;
    if (!rows) {
        raiseIllegalArgument(env, ErrorText::ByteArgumentNull, operation);
        return 0;
    }
    const std::size_t rowLength = table->descriptor.rowLength;
    const jsize given = env->GetArrayLength(rows);
    if (from < 0 || count < 0 ||
        (static_cast<std::size_t>(from) + static_cast<std::size_t>(count)) * rowLength >
            static_cast<std::size_t>(given)) {
        raiseIllegalArgumentf(env, operation, "{%d rows from row %d, of %zu bytes, in %d bytes}",
                              static_cast<int>(count), static_cast<int>(from), rowLength,
                              static_cast<int>(given));
        return 0;
    }
    // Lines that follow each other in a block take their rows with one copy.
    auto at = static_cast<jsize>(static_cast<std::size_t>(from) * rowLength);
    unsigned char *run = nullptr;
    std::size_t runRows = 0;
    const auto flush = [&] {
        const auto bytes = static_cast<jsize>(runRows * rowLength);
        env->GetByteArrayRegion(rows, at, bytes, reinterpret_cast<jbyte *>(run));
        at += bytes;
    };
    jint appended = 0;
    for (; appended < count; ++appended) {
        auto *line = static_cast<unsigned char *>(ItAppLine(itab));
        if (!line) break;
        if (run && line == run + runRows * rowLength) {
            ++runRows;
            continue;
        }
        if (run) flush();
        run = line;
        runRows = 1;
    }
    if (run) flush();
    forgetTableRow(*table);
    return appended;
}

jint Table_insertEmptyRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle,
                          jint row) {
    NativeTable *table = tableOf(env, handle, operation);
    return table && insertLine(env, receiver, *table, row) ? 0 : -1;
}

jint Table_insertRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle, jint row,
                     jbyteArray data) {
    NativeTable *table = tableOf(env, handle, operation);
    if (!table) return -1;
    void *line = insertLine(env, receiver, *table, row);
    return line && copyRowData(env, data, line, table->descriptor.rowLength, operation) ? 0 : -1;
}

void Table_deleteRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle, jint row) {
    NativeTable *table = tableOf(env, handle, operation);
    if (!table) return;
    RfcItabHandle itab = itabOf(env, *table, operation);
    if (!itab) return;
    const int code = underMonitor(env, receiver, [&] { return ItDelLine(itab, lineOf(row)); });
    forgetTableRow(*table);
    if (code != 0) raiseBridgeException(env, ErrorText::JniTableOtherException, operation);
}

jbyteArray Table_getRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle,
                        jint row) {
    NativeTable *table = tableOf(env, handle, operation);
    const unsigned char *line =
        table ? currentRowFor(env, receiver, *table, row, operation) : nullptr;
    return line ? newByteArray(env, line, static_cast<jsize>(table->descriptor.rowLength))
                : nullptr;
}

// The array is checked before the row is looked up, so a refused array changes nothing.
void Table_readRowHeld(JNIEnv *env, jobject, const char *operation, jlong handle, jint row,
                       jbyteArray into) {
    NativeTable *table = tableOf(env, handle, operation);
    if (!table || !exactArray(env, into, table->descriptor.rowLength, operation)) return;
    if (const unsigned char *line = currentRowFor(env, nullptr, *table, row, operation)) {
        copyRowOut(env, *table, line, into);
    }
}

// Row `row` becomes the current row as for readRowHeld; it and the rows after it, as many as
// there are and `into` holds, are copied into `into`, a whole number of rows long. The count
// of rows copied; 0 when an exception is pending.
jint Table_readRowsHeld(JNIEnv *env, jobject, const char *operation, jlong handle, jint row,
                        jbyteArray into) {
    NativeTable *table = tableOf(env, handle, operation);
    if (!table) return 0;
    const unsigned rowLength = table->descriptor.rowLength;
    if (!into) {
        raiseIllegalArgument(env, ErrorText::ByteArgumentNull, operation);
        return 0;
    }
    const jsize given = env->GetArrayLength(into);
    if (rowLength == 0 || static_cast<unsigned>(given) < rowLength ||
        static_cast<unsigned>(given) % rowLength != 0) {
        raiseIllegalArgumentf(env, operation, "{byte[] of %d bytes, not rows of %u}",
                              static_cast<int>(given), rowLength);
        return 0;
    }
    const unsigned char *first = currentRowFor(env, nullptr, *table, row, operation);
    if (!first) return 0;
    RfcItabHandle itab = table->descriptor.itab;
    unsigned rows = 1;
    if ((table->flags & kInternalTableMode) && itab) {
        const unsigned fill = ItFill(itab);
        const auto from = static_cast<unsigned>(row);
        rows = fill > from ? std::min(fill - from, static_cast<unsigned>(given) / rowLength) : 1;
    }
    // Rows that follow each other in memory go with one copy.
    jsize at = 0;
    const unsigned char *run = first;
    unsigned runRows = 1;
    const auto flush = [&] {
        const auto bytes = static_cast<jsize>(runRows * rowLength);
        env->SetByteArrayRegion(into, at, bytes, reinterpret_cast<const jbyte *>(run));
        at += bytes;
    };
    unsigned copied = 1;
    for (; copied < rows; ++copied) {
        const auto *line =
            static_cast<const unsigned char *>(ItGetLine(itab, lineOf(row) + copied));
        if (!line) break;
        if (line == run + std::size_t{runRows} * rowLength) {
            ++runRows;
        } else {
            flush();
            run = line;
            runRows = 1;
        }
    }
    flush();
    return static_cast<jint>(copied);
}

jint Table_readCurrentRow(JNIEnv *env, jobject, const char *operation, jlong handle,
                          jbyteArray into) {
    NativeTable *table = tableOf(env, handle, operation);
    if (!table || !exactArray(env, into, table->descriptor.rowLength, operation)) return kRaised;
    if (!table->currentRow) return kNoCurrentRow;
    copyRowOut(env, *table, table->currentRow, into);
    return kCopied;
}

void Table_lockRow(JNIEnv *env, jobject receiver, const char *operation, jlong handle, jint row) {
    NativeTable *table = tableOf(env, handle, operation);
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
    NativeTable *table = tableOf(env, handle, operation);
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
    if (auto *table = fromHandle<NativeTable>(handle)) table->cachedRow = -1;
}

}  // namespace rfcbridge
