// RfcParameter: parameter lists, their setters and getters.
#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge_errors.h"
#include "field_codec.h"
#include "field_values.h"
#include "jni_support.h"
#include "parameter_values.h"
#include "records.h"

using namespace rfcbridge;

namespace {

constexpr char kInitializeOperation[] = "initialize_n(int, int)";
constexpr char kSetExportOperation[] = "setExport(long, int, int, byte[], int)";
constexpr char kSetBcdNumOperation[] = "setBcdNum(long, int, byte[], int, int, String)";
constexpr char kGetBytesOperation[] = "getBytes(long, int)";
constexpr char kGetBcdNumOperation[] = "getBcdNum(long, int, int)";

int entryLength(const RfcParameterEntry &entry) {
    return entry.value ? static_cast<int>(entry.length) : 0;
}

FieldView entryView(const RfcParameterEntry &entry) {
    return {static_cast<char *>(entry.value), entryLength(entry), static_cast<int>(entry.type),
            entryName(entry)};
}

// The length a receiving entry of this type has without being told, or -1.
int fixedLength(int type) {
    switch (type) {
    case RFCTYPE_DATE: return 8;
    case RFCTYPE_TIME: return 6;
    case RFCTYPE_FLOAT: return 8;
    case RFCTYPE_INT: return 4;
    case RFCTYPE_INT2: return 2;
    case RFCTYPE_INT1: return 1;
    default: return -1;
    }
}

void prepareExport(JNIEnv *env, jlong list, jint index, jint type, jbyteArray name, jint length) {
    const ParameterSlot slot = parameterSlot(env, list, index, kSetExportOperation);
    if (!slot || !validLength(env, length, kSetExportOperation)) return;
    const TextArgument nameText(
        env, name, {ErrorText::StringNameNull, kSetExportOperation, ErrorText::GetStringUTFChars});
    if (nameText) prepareEntry(env, slot, nameText.c_str(), type, length, kSetExportOperation);
}

// setBytes and setHex differ only in how they name a missing value.
void setValueBytes(JNIEnv *env, jlong list, jint index, jbyteArray name, jint type, jint length,
                   jbyteArray value, ErrorText missingValue, const char *operation) {
    const ParameterSlot slot = parameterSlot(env, list, index, operation);
    if (!slot || !validLength(env, length, operation)) return;
    withBytesSource(env, value, missingValue, operation, [&](const char *bytes, int count) {
        setImportParameter(env, slot, name, type, length, bytes, count);
    });
}

template <typename Value>
void setScalar(JNIEnv *env, jlong list, jint index, jbyteArray name, Value value, int type,
               const char *operation) {
    const ParameterSlot slot = parameterSlot(env, list, index, operation);
    if (slot) setImportParameter(env, slot, name, type, sizeof value, &value, sizeof value);
}

template <typename Value>
Value getScalar(JNIEnv *env, jlong list, jint index, const char *operation) {
    const RfcParameterEntry *entry = parameterSlot(env, list, index, operation).entry;
    return entry ? readNumber<Value>(env, entryView(*entry), operation) : 0;
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_initialize_1n(JNIEnv *env, jclass,
                                                                                jint javaValue,
                                                                                jint count) {
    if (!validCount(env, count, kInitializeOperation)) return 0;
    HeapPtr<ParameterList> list(
        static_cast<ParameterList *>(std::calloc(1, sizeof(ParameterList))));
    // At least one element each, so that an empty list still has arrays of its own.
    const auto elements = static_cast<size_t>(count > 0 ? count : 1);
    HeapPtr<RfcParameterEntry> entries(
        static_cast<RfcParameterEntry *>(std::calloc(elements, sizeof(RfcParameterEntry))));
    HeapPtr<std::uint32_t> valueSizes(
        static_cast<std::uint32_t *>(std::calloc(elements, sizeof(std::uint32_t))));
    if (!list || !entries || !valueSizes) {
        raiseOutOfMemory(env, kInitializeOperation);
        return 0;
    }
    list->javaValue = javaValue;
    list->count = static_cast<std::uint32_t>(count);
    list->entries = entries.release();
    list->valueSizes = valueSizes.release();
    return toHandle(list.release());
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_delete(JNIEnv *, jclass,
                                                                        jlong handle) {
    HeapPtr<ParameterList> list(fromHandle<ParameterList>(handle));
    if (!list) return;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        releaseSlot({&list->entries[i], &list->valueSizes[i]});
    }
    std::free(list->entries);
    std::free(list->valueSizes);
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_setExport__JII_3B(
    JNIEnv *env, jclass, jlong list, jint index, jint type, jbyteArray name) {
    const int length = fixedLength(type);
    if (length < 0) {
        raiseBridgeException(env, ErrorText::JniInvalidDataType, "?", "setExport",
                             rfcTypeName(type));
        return;
    }
    prepareExport(env, list, index, type, name, length);
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_setExport__JII_3BI(
    JNIEnv *env, jclass, jlong list, jint index, jint type, jbyteArray name, jint length) {
    prepareExport(env, list, index, type, name, length);
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_setBytes(JNIEnv *env, jclass,
                                                                          jlong list, jint index,
                                                                          jbyteArray name,
                                                                          jint type, jint length,
                                                                          jbyteArray value) {
    setValueBytes(env, list, index, name, type, length, value, ErrorText::StringFieldNull,
                  "setBytes(long, int, byte[], int, int, byte[])");
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_setHex(JNIEnv *env, jclass,
                                                                        jlong list, jint index,
                                                                        jbyteArray name, jint type,
                                                                        jint length,
                                                                        jbyteArray value) {
    setValueBytes(env, list, index, name, type, length, value, ErrorText::ByteFieldNull,
                  "setHex(long, int, byte[], int, int, byte[])");
}

// Packed fields are made in a local buffer of the largest supported length; longer or empty
// lengths are refused like any text that does not fit.
JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_setBcdNum(
    JNIEnv *env, jclass, jlong list, jint index, jbyteArray name, jint length, jint decimals,
    jstring value) {
    const ParameterSlot slot = parameterSlot(env, list, index, kSetBcdNumOperation);
    if (!slot) return;
    withPackedSource(env, value, length, decimals, "?", kSetBcdNumOperation,
                     [&](const unsigned char *field, int fieldLength) {
                         setImportParameter(env, slot, name, RFCTYPE_BCD, fieldLength, field,
                                            fieldLength);
                     });
}

JNIEXPORT jbyteArray JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_getBytes(JNIEnv *env, jclass,
                                                                                jlong list,
                                                                                jint index) {
    const RfcParameterEntry *entry = parameterSlot(env, list, index, kGetBytesOperation).entry;
    return entry ? characterBytes(env, entryView(*entry), kGetBytesOperation) : nullptr;
}

JNIEXPORT jbyteArray JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_getHex(JNIEnv *env, jclass,
                                                                              jlong list,
                                                                              jint index) {
    const RfcParameterEntry *entry = parameterSlot(env, list, index, "getHex(long, int)").entry;
    return entry ? newByteArray(env, entry->value, entryLength(*entry)) : nullptr;
}

JNIEXPORT jstring JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_getBcdNum(JNIEnv *env, jclass,
                                                                              jlong list,
                                                                              jint index,
                                                                              jint decimals) {
    const RfcParameterEntry *entry = parameterSlot(env, list, index, kGetBcdNumOperation).entry;
    return entry ? packedText(env, entryView(*entry), decimals, kGetBcdNumOperation) : nullptr;
}

// The fixed-width numbers: RFC type and Java type of each, one setter and one getter apiece.
#define RFCBRIDGE_SCALARS(X)               \
    X(Int, jint, RFCTYPE_INT, "int")       \
    X(Int1, jbyte, RFCTYPE_INT1, "byte")   \
    X(Int2, jshort, RFCTYPE_INT2, "short") \
    X(Double, jdouble, RFCTYPE_FLOAT, "double")

#define RFCBRIDGE_SCALAR_NATIVES(Name, JavaType, rfcType, javaTypeName)                 \
    JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_set##Name(         \
        JNIEnv *env, jclass, jlong list, jint index, jbyteArray name, JavaType value) { \
        setScalar(env, list, index, name, value, rfcType,                               \
                  "set" #Name "(long, int, byte[], " javaTypeName ")");                 \
    }                                                                                   \
    JNIEXPORT JavaType JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_get##Name(     \
        JNIEnv *env, jclass, jlong list, jint index) {                                  \
        return getScalar<JavaType>(env, list, index, "get" #Name "(long, int)");        \
    }

RFCBRIDGE_SCALARS(RFCBRIDGE_SCALAR_NATIVES)

#undef RFCBRIDGE_SCALAR_NATIVES
#undef RFCBRIDGE_SCALARS

}  // extern "C"
