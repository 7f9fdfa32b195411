// Every native method of the bridge's Java classes, one list per class (see native_list.h).
// A new native is one line here and its implementation in the class's source file.
#pragma once

#include <jni.h>

#include "native_list.h"
#include "rfc32.h"

// The fixed-width numbers that parameters and table fields carry, one setter and one getter
// apiece: X(Context, Name, JavaType, RfcType, "java type").
#define RFCBRIDGE_NUMBERS(X, Context)               \
    X(Context, Int, jint, RFCTYPE_INT, "int")       \
    X(Context, Int1, jbyte, RFCTYPE_INT1, "byte")   \
    X(Context, Int2, jshort, RFCTYPE_INT2, "short") \
    X(Context, Double, jdouble, RFCTYPE_FLOAT, "double")

// Each entry has the form X(Class, method, return type, receiver type, parameter list, argument
// list, operation text); the receiver is jobject for an instance native and jclass for a static
// one. The implementation receives the operation text after env and the receiver and passes it on
// to the bridge's error raising. JniSettings.initialize returns the handle of a zeroed settings
// record and makes its receiver the global monitor, which Connection.getLastRfcException and a
// failed RfcServer.declareInterface_n use. delete takes that handle back; its operation text is
// nullptr, and its implementation leaves that parameter unnamed.
#define RFCBRIDGE_JNI_SETTINGS_NATIVES(X)                                             \
    X(JniSettings, initialize, jlong, jobject, (jbyteArray first, jbyteArray second), \
      (first, second), "initialize(byte[], byte[])")                                  \
    X(JniSettings, delete, void, jobject, (jlong handle), (handle), nullptr)

// Apart from initialize, every Connection native is an instance native whose first parameter is
// the connection handle. The exporting, importing and tables parameters are jlong handles.
// sendUnit and indirectCalls take arrays of byte arrays and of handles in place of single ones. As
// a traced example, the getInterface entry matches rfcbridge::Connection_getInterface(JNIEnv *,
// jobject, const char *operation, jlong connection, jbyteArray function, jobjectArray names). That
// implementation passes "getInterface(long, byte[], byte[][])" to nativeConnection and
// raiseIllegalArgument, so the text names the Java method in their errors.
#define RFCBRIDGE_CONNECTION_NATIVES(X)                                                            \
    X(Connection, initialize, jlong, jobject, (), (), "initialize()")                              \
    X(Connection, open, jint, jobject, (jlong connection, jbyteArray connect),                     \
      (connection, connect), "open(long, byte[])")                                                 \
    X(Connection, close, void, jobject, (jlong connection), (connection), nullptr)                 \
    X(Connection, drop, void, jobject, (jlong connection), (connection), nullptr)                  \
    X(Connection, abort, void, jobject, (jlong connection, jbyteArray text), (connection, text),   \
      nullptr)                                                                                     \
    X(Connection, call, void, jobject,                                                             \
      (jlong connection, jbyteArray function, jlong exporting, jlong tables),                      \
      (connection, function, exporting, tables), "call(long, byte[], long, long)")                 \
    X(Connection, callReceive, jint, jobject,                                                      \
      (jlong connection, jbyteArray function, jlong exporting, jlong importing, jlong tables),     \
      (connection, function, exporting, importing, tables),                                        \
      "callReceive(long, byte[], long, long, long)")                                               \
    X(Connection, callReceiveClearing, jint, jobject,                                              \
      (jlong connection, jbyteArray function, jlong exporting, jlong importing,                    \
       jlong importingClears, jlong tables),                                                       \
      (connection, function, exporting, importing, importingClears, tables),                       \
      "callReceive(long, byte[], long, long, long)")                                               \
    X(Connection, receive, jint, jobject, (jlong connection, jlong importing, jlong tables),       \
      (connection, importing, tables), "receive(long, long, long)")                                \
    X(Connection, indirectCall, void, jobject,                                                     \
      (jlong connection, jbyteArray function, jlong exporting, jlong tables),                      \
      (connection, function, exporting, tables), "indirectCall(long, byte[], long, long)")         \
    X(Connection, createTransID, jbyteArray, jobject, (jlong connection), (connection),            \
      "createTransID(long)")                                                                       \
    X(Connection, confirmTransID, void, jobject, (jlong connection), (connection),                 \
      "confirmTransID(long)")                                                                      \
    X(Connection, setTransID, void, jobject, (jlong connection, jbyteArray transactionId),         \
      (connection, transactionId), "setTransID(long, byte[])")                                     \
    X(Connection, listen, jint, jobject, (jlong connection), (connection), "listen(long)")         \
    X(Connection, setCodePage, void, jobject, (jlong connection, jbyteArray codePage),             \
      (connection, codePage), "setCodePage(long, int)")                                            \
    X(Connection, setRFCTraceLevel, void, jobject, (jlong connection, jint level),                 \
      (connection, level), nullptr)                                                                \
    X(Connection, txStart, void, jobject, (jlong connection), (connection), "txStart(long)")       \
    X(Connection, txCommit, void, jobject, (jlong connection), (connection), "txCommit(long)")     \
    X(Connection, txPrepare, void, jobject, (jlong connection), (connection), "txPrepare(long)")   \
    X(Connection, txAbort, void, jobject, (jlong connection), (connection), "txAbort(long)")       \
    X(Connection, getLastRfcException, jbyteArray, jobject, (jlong connection), (connection),      \
      "getLastRfcException(long)")                                                                 \
    X(Connection, getInterface, jintArray, jobject,                                                \
      (jlong connection, jbyteArray function, jobjectArray names), (connection, function, names),  \
      "getInterface(long, byte[], byte[][])")                                                      \
    X(Connection, sendUnit, void, jobject,                                                         \
      (jlong connection, jbyteArray queue, jlong sequence, jobjectArray functions,                 \
       jlongArray exporting, jlongArray tables),                                                   \
      (connection, queue, sequence, functions, exporting, tables),                                 \
      "sendUnit(long, byte[], long, byte[][], long[], long[])")                                    \
    X(Connection, indirectCalls, jobjectArray, jobject,                                            \
      (jlong connection, jobjectArray transactionIds, jobjectArray functions,                      \
       jlongArray exporting, jlongArray tables),                                                   \
      (connection, transactionIds, functions, exporting, tables),                                  \
      "indirectCalls(long, byte[][], byte[][], long[], long[])")                                   \
    X(Connection, confirmTransIDs, void, jobject, (jlong connection, jobjectArray transactionIds), \
      (connection, transactionIds), "confirmTransIDs(long, byte[][])")

// This list is expanded once for each row of RFCBRIDGE_NUMBERS, with the class list's X passed
// through as Context, so the four number types give eight RfcParameter natives. For the Int1 row
// it yields X(RfcParameter, setInt1, void, jclass, (jlong list, jint index, jbyteArray name, jbyte
// value), (list, index, name, value), "setInt1(long, int, byte[], byte)"). It also yields getInt1
// returning jbyte with the text "getInt1(long, int)". The operation text is built by adjacent
// string literal concatenation, and #Name turns the row's name into its literal.
#define RFCBRIDGE_PARAMETER_NUMBER_NATIVES(X, Name, JavaType, RfcType, javaType)             \
    X(RfcParameter, set##Name, void, jclass,                                                 \
      (jlong list, jint index, jbyteArray name, JavaType value), (list, index, name, value), \
      "set" #Name "(long, int, byte[], " javaType ")")                                       \
    X(RfcParameter, get##Name, JavaType, jclass, (jlong list, jint index), (list, index),    \
      "get" #Name "(long, int)")

// RfcParameter natives are all static, and apart from initialize_n, delete and clear they address
// one entry as a list handle plus an index. The _1 in initialize_1n is the JNI escape for an
// underscore in the Java name initialize_n. setExport__JII_3B and setExport__JII_3BI are the JNI
// long names that tell apart the two Java overloads by their argument signatures, (long, int, int,
// byte[]) and (long, int, int, byte[], int). The number setters and getters come last, from
// RFCBRIDGE_NUMBERS.
#define RFCBRIDGE_RFC_PARAMETER_NATIVES(X)                                                       \
    X(RfcParameter, initialize_1n, jlong, jclass, (jint javaValue, jint count),                  \
      (javaValue, count), "initialize_n(int, int)")                                              \
    X(RfcParameter, delete, void, jclass, (jlong handle), (handle), nullptr)                     \
    X(RfcParameter, clear, void, jclass, (jlong handle), (handle), nullptr)                      \
    X(RfcParameter, clearValues, void, jclass, (jlong list, jlong entries), (list, entries),     \
      "clearValues(long, long)")                                                                 \
    X(RfcParameter, setExport__JII_3B, void, jclass,                                             \
      (jlong list, jint index, jint type, jbyteArray name), (list, index, type, name),           \
      "setExport(long, int, int, byte[], int)")                                                  \
    X(RfcParameter, setExport__JII_3BI, void, jclass,                                            \
      (jlong list, jint index, jint type, jbyteArray name, jint length),                         \
      (list, index, type, name, length), "setExport(long, int, int, byte[], int)")               \
    X(RfcParameter, setBytes, void, jclass,                                                      \
      (jlong list, jint index, jbyteArray name, jint type, jint length, jbyteArray value),       \
      (list, index, name, type, length, value), "setBytes(long, int, byte[], int, int, byte[])") \
    X(RfcParameter, setHex, void, jclass,                                                        \
      (jlong list, jint index, jbyteArray name, jint type, jint length, jbyteArray value),       \
      (list, index, name, type, length, value), "setHex(long, int, byte[], int, int, byte[])")   \
    X(RfcParameter, setBcdNum, void, jclass,                                                     \
      (jlong list, jint index, jbyteArray name, jint length, jint decimals, jstring value),      \
      (list, index, name, length, decimals, value),                                              \
      "setBcdNum(long, int, byte[], int, int, String)")                                          \
    X(RfcParameter, getBytes, jbyteArray, jclass, (jlong list, jint index), (list, index),       \
      "getBytes(long, int)")                                                                     \
    X(RfcParameter, getBytesInto, jint, jclass, (jlong list, jint index, jbyteArray into),       \
      (list, index, into), "getBytes(long, int)")                                                \
    X(RfcParameter, getHex, jbyteArray, jclass, (jlong list, jint index), (list, index),         \
      "getHex(long, int)")                                                                       \
    X(RfcParameter, getBcdNum, jstring, jclass, (jlong list, jint index, jint decimals),         \
      (list, index, decimals), "getBcdNum(long, int, int)")                                      \
    X(RfcParameter, valueView, jobject, jclass, (jlong list, jint index), (list, index),         \
      "valueView(long, int)")                                                                    \
    RFCBRIDGE_NUMBERS(RFCBRIDGE_PARAMETER_NUMBER_NATIVES, X)

// RfcTableParameter natives are static. initialize_n takes a count and returns a list handle,
// which delete takes back. The two setters fill one index of that list with a table handle:
// setTable also passes a name as a byte array, and setTableHandle passes none.
#define RFCBRIDGE_RFC_TABLE_PARAMETER_NATIVES(X)                                                   \
    X(RfcTableParameter, initialize_1n, jlong, jclass, (jint count), (count), "initialize_n(int)") \
    X(RfcTableParameter, delete, void, jclass, (jlong handle), (handle), nullptr)                  \
    X(RfcTableParameter, setTable, void, jclass,                                                   \
      (jlong list, jint index, jbyteArray name, jlong table), (list, index, name, table),          \
      "setTable(long, int, byte[], long)")                                                         \
    X(RfcTableParameter, setTableHandle, void, jclass, (jlong list, jint index, jlong table),      \
      (list, index, table), "setTableHandle(long, int, long)")

// Table number natives are instance natives that address a field by table handle and index, with
// no name. The Int row, for example, gives setInt(jlong table, jint index, jint value) with the
// text "setInt(long, int, int)" and getInt returning jint. RFCBRIDGE_TABLE_NATIVES uses
// RFCBRIDGE_TABLE_ROW_BYTES_NATIVES before that macro is defined, which works because macros are
// expanded only where RFCBRIDGE_NATIVES is finally used at the end of this file.
#define RFCBRIDGE_TABLE_NUMBER_NATIVES(X, Name, JavaType, RfcType, javaType)          \
    X(Table, set##Name, void, jobject, (jlong table, jint index, JavaType value),     \
      (table, index, value), "set" #Name "(long, int, " javaType ")")                 \
    X(Table, get##Name, JavaType, jobject, (jlong table, jint index), (table, index), \
      "get" #Name "(long, int)")

// Row operations name the internal-table call they make.
#define RFCBRIDGE_TABLE_NATIVES(X)                                                                \
    X(Table, initialize, jlong, jobject,                                                          \
      (jlong settings, jint flags, jbyteArray name, jint fieldCount),                             \
      (settings, flags, name, fieldCount), "initialize(long, int, byte[], int)")                  \
    X(Table, delete, void, jobject, (jlong table), (table), nullptr)                              \
    X(Table, checkRfcHandle, jint, jobject, (jlong table, jint rowLength), (table, rowLength),    \
      "checkRfcHandle(long, int)")                                                                \
    X(Table, setFieldInfo, void, jobject,                                                         \
      (jlong table, jint index, jbyteArray name, jint type, jint length, jint decimals,           \
       jint offset),                                                                              \
      (table, index, name, type, length, decimals, offset),                                       \
      "setFieldInfo(long, int, byte[], int, int, int, int)")                                      \
    X(Table, rfcInstallStructure, jint, jobject, (jlong table, jint rowLength),                   \
      (table, rowLength), "insertTable")                                                          \
    X(Table, createTable, void, jobject, (jlong table), (table), "ItCreate()")                    \
    X(Table, freeTable, void, jobject, (jlong table), (table), "ItFree()")                        \
    X(Table, getRowCount, jint, jobject, (jlong table), (table), "ItFill()")                      \
    X(Table, appendEmptyRow, void, jobject, (jlong table), (table), "ItAppLine()")                \
    X(Table, appendRow, void, jobject, (jlong table, jbyteArray data), (table, data),             \
      "appendRow(long, byte[])")                                                                  \
    X(Table, insertEmptyRow, jint, jobject, (jlong table, jint row), (table, row), "ItInsLine()") \
    X(Table, insertRow, jint, jobject, (jlong table, jint row, jbyteArray data),                  \
      (table, row, data), "insertRow(long, int, byte[])")                                         \
    X(Table, deleteRow, void, jobject, (jlong table, jint row), (table, row), "ItDelLine()")      \
    X(Table, getRow, jbyteArray, jobject, (jlong table, jint row), (table, row), "ItGetLine()")   \
    X(Table, lockRow, void, jobject, (jlong table, jint row), (table, row), "ItCpyLine()")        \
    X(Table, releaseRow, void, jobject, (jlong table, jint row), (table, row), nullptr)           \
    X(Table, updateRow, void, jobject, (jlong table, jint row), (table, row), "ItPutLine()")      \
    X(Table, clearCache, void, jobject, (jlong table), (table), nullptr)                          \
    X(Table, getBytes, jbyteArray, jobject, (jlong table, jint index), (table, index),            \
      "getBytes(long, int)")                                                                      \
    X(Table, getHex, jbyteArray, jobject, (jlong table, jint index), (table, index),              \
      "getHex(long, int)")                                                                        \
    X(Table, getBcdNum, jstring, jobject, (jlong table, jint index), (table, index),              \
      "getBcdNum(long, int)")                                                                     \
    X(Table, setBytes, void, jobject, (jlong table, jint index, jbyteArray value),                \
      (table, index, value), "setBytes(long, int, byte[])")                                       \
    X(Table, setHex, void, jobject, (jlong table, jint index, jbyteArray value),                  \
      (table, index, value), "setHex(long, int, byte[])")                                         \
    X(Table, setBcdNum, void, jobject, (jlong table, jint index, jstring value),                  \
      (table, index, value), "setBcdNum(long, int, String)")                                      \
    RFCBRIDGE_NUMBERS(RFCBRIDGE_TABLE_NUMBER_NATIVES, X)                                          \
    RFCBRIDGE_TABLE_ROW_BYTES_NATIVES(X)

// The row bytes behind Table's Java field codec, one region copy each (a run of rows that lie
// one after the other, for readRowsHeld and appendRowsHeld). Their callers are synchronized
// methods, so the internal-table calls take no monitor of their own.
#define RFCBRIDGE_TABLE_ROW_BYTES_NATIVES(X)                                                       \
    X(Table, appendRowHeld, void, jobject, (jlong table, jbyteArray data), (table, data),          \
      "appendRow(long, byte[])")                                                                   \
    X(Table, appendRowsHeld, jint, jobject, (jlong table, jbyteArray rows, jint from, jint count), \
      (table, rows, from, count), "appendRow(long, byte[])")                                       \
    X(Table, readRowHeld, void, jobject, (jlong table, jint row, jbyteArray into),                 \
      (table, row, into), "ItGetLine()")                                                           \
    X(Table, readRowsHeld, jint, jobject, (jlong table, jint row, jbyteArray into),                \
      (table, row, into), "ItGetLine()")                                                           \
    X(Table, readCurrentRow, jint, jobject, (jlong table, jbyteArray into), (table, into),         \
      "readCurrentRow(long, byte[])")                                                              \
    X(Table, writeField, jint, jobject, (jlong table, jint index, jbyteArray value),               \
      (table, index, value), "writeField(long, int, byte[])")

// RfcServer natives are static and take no handle, unlike the Connection and RfcServerThread
// natives. declareInterface_n passes an interface as a function name, a numbers array and a
// zero-ended names array. Its implementation checks that these arrays make exactly one interface
// before calling RfcInstallInterface, and raises IllegalArgumentException with this entry's text
// otherwise.
#define RFCBRIDGE_RFC_SERVER_NATIVES(X)                                                            \
    X(RfcServer, start_1n, void, jclass, (jint count), (count), nullptr)                           \
    X(RfcServer, cleanup_1n, void, jclass, (), (), nullptr)                                        \
    X(RfcServer, installTransactionControl_1n, void, jclass, (), (), nullptr)                      \
    X(RfcServer, setShutdownFlag_1n, void, jclass, (), (), nullptr)                                \
    X(RfcServer, setAcceptArgument_1n, void, jclass, (jbyteArray argument), (argument),            \
      "RfcServer.setAcceptArgument(byte[])")                                                       \
    X(RfcServer, setRfcServerModule_1n, void, jclass, (jbyteArray name, jbyteArray documentation), \
      (name, documentation), "RfcServer.setRfcModule(byte[], byte[])")                             \
    X(RfcServer, listen_1n, jint, jclass, (), (), "RfcServer.listen_n()")                          \
    X(RfcServer, declareInterface_1n, void, jclass,                                                \
      (jbyteArray name, jintArray numbers, jbyteArray names), (name, numbers, names),              \
      "RfcServer.declareInterface_n(byte[], int[], byte[])")

// RfcServerThread natives are instance natives. init_n returns a slot handle, and every other
// entry here takes that slot as its first parameter. wait is passed as a jint to dispatch_n,
// serve_n and next_n. receive_n returns a jboolean and takes the declared numbers as an int array.
// getUnit_n returns a long array and fills the texts object array passed in. receive_n shares
// getData_n's operation text, so errors raised with that text name the same Java method for both.
#define RFCBRIDGE_RFC_SERVER_THREAD_NATIVES(X)                                                     \
    X(RfcServerThread, init_1n, jlong, jobject, (), (), "RfcServerThread.init_n()")                \
    X(RfcServerThread, dispatch_1n, jint, jobject, (jlong slot, jint wait), (slot, wait),          \
      "RfcServerThread.dispatch_n()")                                                              \
    X(RfcServerThread, serve_1n, jint, jobject, (jlong slot, jint wait), (slot, wait),             \
      "RfcServerThread.serve_n()")                                                                 \
    X(RfcServerThread, next_1n, jint, jobject,                                                     \
      (jlong slot, jint wait, jobject function, jint answer), (slot, wait, function, answer),      \
      "RfcServerThread.next_n()")                                                                  \
    X(RfcServerThread, answer_1n, jint, jobject, (jlong slot, jint result), (slot, result),        \
      "RfcServerThread.answer_n()")                                                                \
    X(RfcServerThread, close_1n, void, jobject, (jlong slot), (slot), "RfcServerThread.close_n()") \
    X(RfcServerThread, getData_1n, void, jobject, (jlong slot, jlong importing, jlong tables),     \
      (slot, importing, tables), "RfcServerThread.getData_n()")                                    \
    X(RfcServerThread, receive_1n, jboolean, jobject,                                              \
      (jlong slot, jlong importing, jintArray declared, jboolean recording, jlong tables),         \
      (slot, importing, declared, recording, tables), "RfcServerThread.getData_n()")               \
    X(RfcServerThread, sendData_1n, void, jobject, (jlong slot, jlong exporting, jlong tables),    \
      (slot, exporting, tables), "RfcServerThread.sendData_n()")                                   \
    X(RfcServerThread, getRfcAttributes_1n, jbyteArray, jobject, (jlong slot), (slot),             \
      "RfcServerThread.getRfcAttributes_n()")                                                      \
    X(RfcServerThread, takeLogonSecret_1n, jbyteArray, jobject, (jlong slot), (slot),              \
      "RfcServerThread.takeLogonSecret_n()")                                                       \
    X(RfcServerThread, raise_1n, void, jobject, (jlong slot, jbyteArray exception),                \
      (slot, exception), "RfcServerThread.raise_n()")                                              \
    X(RfcServerThread, raiseTables_1n, void, jobject,                                              \
      (jlong slot, jbyteArray exception, jlong tables), (slot, exception, tables),                 \
      "RfcServerThread.raiseTables_n()")                                                           \
    X(RfcServerThread, raiseText_1n, void, jobject,                                                \
      (jlong slot, jbyteArray exception, jbyteArray message, jlong tables),                        \
      (slot, exception, message, tables), "RfcServerThread.raiseText_n()")                         \
    X(RfcServerThread, getUnit_1n, jlongArray, jobject, (jlong slot, jobjectArray texts),          \
      (slot, texts), "RfcServerThread.getUnit_n()")

// Every class, for whatever is made of all natives at once.
#define RFCBRIDGE_NATIVES(X)                 \
    RFCBRIDGE_JNI_SETTINGS_NATIVES(X)        \
    RFCBRIDGE_CONNECTION_NATIVES(X)          \
    RFCBRIDGE_RFC_PARAMETER_NATIVES(X)       \
    RFCBRIDGE_RFC_TABLE_PARAMETER_NATIVES(X) \
    RFCBRIDGE_TABLE_NATIVES(X)               \
    RFCBRIDGE_RFC_SERVER_NATIVES(X)          \
    RFCBRIDGE_RFC_SERVER_THREAD_NATIVES(X)

namespace rfcbridge {
// This expansion declares every implementation in rfcbridge with the parameters listed above. The
// implementation files include this header and define those functions under the Class_method
// names, for example RfcServer_declareInterface_1n(JNIEnv *, jclass, const char *operation,
// jbyteArray, jintArray, jbyteArray). Adding a native therefore means one entry in its class list
// plus a definition whose parameters match it.
RFCBRIDGE_NATIVES(RFCBRIDGE_DECLARE_NATIVE)
}  // namespace rfcbridge
