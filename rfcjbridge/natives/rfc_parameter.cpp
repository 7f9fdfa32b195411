// RfcParameter: parameter lists, their setters and getters.
#include <jni.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge_errors.h"
#include "field_codec.h"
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

const char *entryValue(const RfcParameterEntry &entry) {
    return static_cast<const char *>(entry.value);
}
int entryLength(const RfcParameterEntry &entry) {
    return entry.value ? static_cast<int>(entry.length) : 0;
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
    const ValueArgument source(env, value, missingValue, operation);
    if (source) setImportParameter(env, slot, name, type, length, source.data(), source.length());
}

template <typename Value>
void setScalar(JNIEnv *env, jlong list, jint index, jbyteArray name, Value value, int type,
               const char *operation) {
    const ParameterSlot slot = parameterSlot(env, list, index, operation);
    if (slot) setImportParameter(env, slot, name, type, sizeof value, &value, sizeof value);
}

// Reads the first bytes of the value as a host-order number, whatever the entry's type; a value
// shorter than the number (or an entry never set) is refused rather than read past.
template <typename Value>
Value getScalar(JNIEnv *env, jlong list, jint index, const char *operation) {
    const RfcParameterEntry *entry = parameterSlot(env, list, index, operation).entry;
    if (!entry) return 0;
    if (entryLength(*entry) < static_cast<int>(sizeof(Value))) {
        char found[64];
        std::snprintf(found, sizeof found, "%s, length %d",
                      rfcTypeName(static_cast<int>(entry->type)), entryLength(*entry));
        raiseBridgeException(env, ErrorText::JniInvalidDataType, entryName(*entry), operation,
                             found);
        return 0;
    }
    Value value;
    std::memcpy(&value, entry->value, sizeof value);
    return value;
}

// A numeric text as the NUM rule normalises it, made on a copy so the entry stays as it is.
jbyteArray normalisedNumber(JNIEnv *env, const RfcParameterEntry &entry) {
    const int length = entryLength(entry);
    std::array<char, 64> local;
    HeapPtr<char> large(length > static_cast<int>(local.size())
                            ? static_cast<char *>(std::malloc(static_cast<size_t>(length)))
                            : nullptr);
    char *copy = length > static_cast<int>(local.size()) ? large.get() : local.data();
    if (!copy) {
        raiseOutOfMemory(env, kGetBytesOperation);
        return nullptr;
    }
    if (length > 0) std::memcpy(copy, entryValue(entry), static_cast<size_t>(length));
    return newByteArray(env, copy, rfc::normaliseField(copy, length, '0'));
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_initialize_1n(JNIEnv *env, jclass,
                                                                              jint javaValue,
                                                                              jint count) {
    if (count < 0) {
        char argument[64];
        std::snprintf(argument, sizeof argument, "{int count = %d}", static_cast<int>(count));
        raiseIllegalArgument(env, argument, kInitializeOperation);
        return 0;
    }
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

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_setBytes(
    JNIEnv *env, jclass, jlong list, jint index, jbyteArray name, jint type, jint length,
    jbyteArray value) {
    setValueBytes(env, list, index, name, type, length, value, ErrorText::StringFieldNull,
                  "setBytes(long, int, byte[], int, int, byte[])");
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_setHex(
    JNIEnv *env, jclass, jlong list, jint index, jbyteArray name, jint type, jint length,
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
    const StringArgument text(env, value, ErrorText::StringFieldNull, kSetBcdNumOperation);
    if (!text) return;
    unsigned char field[rfc::kMaxPackedBytes];
    if (length < 1 || length > rfc::kMaxPackedBytes ||
        rfc::encodePacked(text.c_str(), field, length, decimals) != rfc::kPackedOk) {
        raiseBridgeException(env, ErrorText::JniBadBCDNumberFormat, "?", text.c_str());
        return;
    }
    setImportParameter(env, slot, name, RFCTYPE_BCD, length, field, length);
}

JNIEXPORT jbyteArray JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_getBytes(JNIEnv *env,
                                                                               jclass, jlong list,
                                                                               jint index) {
    const RfcParameterEntry *entry = parameterSlot(env, list, index, kGetBytesOperation).entry;
    if (!entry) return nullptr;
    const auto type = static_cast<int>(entry->type);
    switch (type) {
    case RFCTYPE_CHAR:
    case RFCTYPE_DATE:
    case RFCTYPE_TIME:
        return newByteArray(env, entryValue(*entry),
                            trimmedLength(entryValue(*entry), entryLength(*entry)));
    case RFCTYPE_NUM:
        return normalisedNumber(env, *entry);
    default:
        raiseBridgeException(env, ErrorText::JniInvalidDataType, entryName(*entry),
                             kGetBytesOperation, rfcTypeName(type));
        return nullptr;
    }
}

JNIEXPORT jbyteArray JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_getHex(JNIEnv *env, jclass,
                                                                             jlong list,
                                                                             jint index) {
    const RfcParameterEntry *entry = parameterSlot(env, list, index, "getHex(long, int)").entry;
    return entry ? newByteArray(env, entryValue(*entry), entryLength(*entry)) : nullptr;
}

JNIEXPORT jstring JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_getBcdNum(JNIEnv *env, jclass,
                                                                             jlong list,
                                                                             jint index,
                                                                             jint decimals) {
    const RfcParameterEntry *entry = parameterSlot(env, list, index, kGetBcdNumOperation).entry;
    if (!entry) return nullptr;
    if (entry->type != RFCTYPE_BCD) {
        raiseBridgeException(env, ErrorText::JniInvalidDataType, entryName(*entry),
                             kGetBcdNumOperation, rfcTypeName(static_cast<int>(entry->type)));
        return nullptr;
    }
    const auto *field = static_cast<const unsigned char *>(entry->value);
    char text[rfc::kPackedTextSize + 1];
    if (rfc::decodePacked(field, entryLength(*entry), decimals, text, rfc::kPackedTextSize) !=
        rfc::kPackedOk) {
        // "0x" and two digits a byte; a field too long for that leaves "0x" alone.
        char hex[2 + 2 * rfc::kMaxPackedBytes + 1] = "0x";
        rfc::hexText(field, entryLength(*entry), hex + 2, 2 * rfc::kMaxPackedBytes);
        raiseBridgeException(env, ErrorText::JniBadBCDNumberFormat, entryName(*entry), hex);
        return nullptr;
    }
    return newString(env, text);
}

// The fixed-width numbers: RFC type and Java type of each, one setter and one getter apiece.
#define RFCBRIDGE_SCALARS(X)                        \
    X(Int, jint, RFCTYPE_INT, "int")                \
    X(Int1, jbyte, RFCTYPE_INT1, "byte")            \
    X(Int2, jshort, RFCTYPE_INT2, "short")          \
    X(Double, jdouble, RFCTYPE_FLOAT, "double")

#define RFCBRIDGE_SCALAR_NATIVES(Name, JavaType, rfcType, javaTypeName)                          \
    JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_set##Name(                  \
        JNIEnv *env, jclass, jlong list, jint index, jbyteArray name, JavaType value) {          \
        setScalar(env, list, index, name, value, rfcType,                                        \
                  "set" #Name "(long, int, byte[], " javaTypeName ")");                          \
    }                                                                                            \
    JNIEXPORT JavaType JNICALL Java_com_tarvik_sap_bapi_jni_RfcParameter_get##Name(              \
        JNIEnv *env, jclass, jlong list, jint index) {                                           \
        return getScalar<JavaType>(env, list, index, "get" #Name "(long, int)");                 \
    }

RFCBRIDGE_SCALARS(RFCBRIDGE_SCALAR_NATIVES)

#undef RFCBRIDGE_SCALAR_NATIVES
#undef RFCBRIDGE_SCALARS

}  // extern "C"
