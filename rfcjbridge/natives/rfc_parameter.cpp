// RfcParameter: parameter lists, their setters and getters.
#include <jni.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge_errors.h"
#include "field_codec.h"
#include "field_values.h"
#include "jni_support.h"
#include "native_objects.h"
#include "natives.h"
#include "parameter_values.h"

using namespace rfcbridge;

namespace {

// An entry without a value counts as length 0, whatever its length field holds, so every view,
// text and byte copy of such an entry reads nothing.
int entryLength(const RfcParameterEntry &entry) {
    return entry.value ? static_cast<int>(entry.length) : 0;
}

// Bundles the value pointer, the effective length, the type and the name into the one form that
// the codec readers here take: readNumber, characterBytes, characterBytesInto and packedText.
FieldView entryView(const RfcParameterEntry &entry) {
    return {static_cast<char *>(entry.value), entryLength(entry), static_cast<int>(entry.type),
            entryName(entry)};
}

// The length a receiving entry of this type has without being told, or -1.
int fixedLength(int type) {
    // Only the fixed-width types have an implied length, for example 8 for RFCTYPE_DATE and 4 for
    // RFCTYPE_INT. Every other type returns -1, which the setExport without a length refuses.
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

// The checks run in order: slot, then length, then name text. The first check that fails ends the
// call with no entry prepared, so the name bytes are never read for a bad slot or length.
void prepareExport(JNIEnv *env, jlong list, jint index, jint type, jbyteArray name, jint length,
                   const char *operation) {
    const ParameterSlot slot = parameterSlot(env, list, index, operation);
    if (!slot || !validLength(env, length, operation)) return;
    const TextArgument nameText(
        env, name, {ErrorText::StringNameNull, operation, ErrorText::GetStringUTFChars});
    if (nameText) prepareEntry(env, slot, nameText.c_str(), type, length, operation);
}

// setBytes and setHex differ only in how they name a missing value.
void setValueBytes(JNIEnv *env, jlong list, jint index, jbyteArray name, jint type, jint length,
                   jbyteArray value, ErrorText missingValue, const char *operation) {
    // The slot and the length are checked before the value's bytes are taken. The declared length
    // and the byte count travel separately, so setImportParameter sees both the entry's declared
    // length and how many bytes the caller gave.
    const ParameterSlot slot = parameterSlot(env, list, index, operation);
    if (!slot || !validLength(env, length, operation)) return;
    withBytesSource(env, value, missingValue, operation, [&](const char *bytes, int count) {
        setImportParameter(env, slot, name, type, length, bytes, count);
    });
}

// The local copy of the value is the source, and both the declared length and the byte count are
// sizeof value. A jint is therefore declared with length 4 and a jdouble with 8, which matches
// fixedLength for RFCTYPE_INT and RFCTYPE_FLOAT.
template <typename Value>
void setScalar(JNIEnv *env, jlong list, jint index, jbyteArray name, Value value, int type,
               const char *operation) {
    const ParameterSlot slot = parameterSlot(env, list, index, operation);
    if (slot) setImportParameter(env, slot, name, type, sizeof value, &value, sizeof value);
}

// Returns 0 when the slot lookup finds no entry. Otherwise the result is the codec's reading of
// the entry's view, and an entry without a value is read as length 0.
template <typename Value>
Value getScalar(JNIEnv *env, jlong list, jint index, const char *operation) {
    const RfcParameterEntry *entry = parameterSlot(env, list, index, operation).entry;
    return entry ? readNumber<Value>(env, entryView(*entry), operation) : 0;
}

}  // namespace

namespace rfcbridge {

// calloc zeroes the list, the entries and the value sizes, so every entry starts with no name and
// no value. The count is stored as given, even 0, but the arrays always hold at least one element.
// For example, count 0 gives arrays of 1 element and a count of 0.
jlong RfcParameter_initialize_1n(JNIEnv *env, jclass, const char *operation, jint javaValue,
                                 jint count) {
    if (!validCount(env, count, operation)) return 0;
    HeapPtr<ParameterList> list(
        static_cast<ParameterList *>(std::calloc(1, sizeof(ParameterList))));
    // At least one element each, so that an empty list still has arrays of its own.
    const auto elements = static_cast<size_t>(count > 0 ? count : 1);
    HeapPtr<RfcParameterEntry> entries(
        static_cast<RfcParameterEntry *>(std::calloc(elements, sizeof(RfcParameterEntry))));
    HeapPtr<std::uint32_t> valueSizes(
        static_cast<std::uint32_t *>(std::calloc(elements, sizeof(std::uint32_t))));
    // If any one of the three allocations fails, the result is out-of-memory and a handle of 0.
    if (!list || !entries || !valueSizes) {
        raiseOutOfMemory(env, operation);
        return 0;
    }
    list->javaValue = javaValue;
    list->count = static_cast<std::uint32_t>(count);
    // Ownership leaves the HeapPtrs only after every allocation has succeeded. From then on the
    // list owns both arrays, and the returned handle owns the list.
    list->entries = entries.release();
    list->valueSizes = valueSizes.release();
    return toHandle(list.release());
}

void RfcParameter_delete(JNIEnv *env, jclass type, const char *operation, jlong handle) {
    // A handle of 0 is ignored. The entries' values are released through clear before the arrays
    // are freed, because clear walks the arrays. The list itself goes when the HeapPtr leaves
    // scope.
    HeapPtr<ParameterList> list(fromHandle<ParameterList>(handle));
    if (!list) return;
    RfcParameter_clear(env, type, operation, handle);
    std::free(list->entries);
    std::free(list->valueSizes);
}

void RfcParameter_clear(JNIEnv *, jclass, const char *, jlong handle) {
    auto *list = fromHandle<ParameterList>(handle);
    // Releases each entry and its value size in place. The arrays stay, so the list can be
    // declared again. A null handle does nothing.
    for (std::uint32_t i = 0; list && i < list->count; ++i) {
        releaseSlot({&list->entries[i], &list->valueSizes[i]});
    }
}

// Clears the values of the entries whose bits are set (bit i for entry i), as declaring them
// again the same way would; bits past the list's entries are ignored.
void RfcParameter_clearValues(JNIEnv *env, jclass, const char *operation, jlong list,
                              jlong entries) {
    const auto *parameters = checkedNative<ParameterList>(env, list, "{long list = 0}", operation);
    if (!parameters) return;
    const auto bits = static_cast<std::uint64_t>(entries);
    // The mask has only 64 bits, so entries from index 64 on can never be chosen, and the limit
    // keeps the shift below 64. For example, entries 0b101 clears entries 0 and 2.
    const std::uint32_t count = std::min<std::uint32_t>(parameters->count, 64);
    for (std::uint32_t i = 0; i < count; ++i) {
        RfcParameterEntry &entry = parameters->entries[i];
        if ((bits >> i & 1U) != 0 && entry.value) {
            // The whole allocated size is zeroed, not just the declared length. Type and length
            // are kept, and entries without a value are skipped.
            std::memset(entry.value, 0, parameters->valueSizes[i]);
        }
    }
}

void RfcParameter_setExport__JII_3B(JNIEnv *env, jclass, const char *operation, jlong list,
                                    jint index, jint type, jbyteArray name) {
    // Without a length, only a fixed-width type can be declared. Any other type raises
    // JniInvalidDataType before the slot is looked at.
    const int length = fixedLength(type);
    if (length < 0) {
        raiseBridgeException(env, ErrorText::JniInvalidDataType, "?", "setExport",
                             rfcTypeName(type));
        return;
    }
    prepareExport(env, list, index, type, name, length, operation);
}

void RfcParameter_setExport__JII_3BI(JNIEnv *env, jclass, const char *operation, jlong list,
                                     jint index, jint type, jbyteArray name, jint length) {
    prepareExport(env, list, index, type, name, length, operation);
}

void RfcParameter_setBytes(JNIEnv *env, jclass, const char *operation, jlong list, jint index,
                           jbyteArray name, jint type, jint length, jbyteArray value) {
    setValueBytes(env, list, index, name, type, length, value, ErrorText::StringFieldNull,
                  operation);
}

void RfcParameter_setHex(JNIEnv *env, jclass, const char *operation, jlong list, jint index,
                         jbyteArray name, jint type, jint length, jbyteArray value) {
    setValueBytes(env, list, index, name, type, length, value, ErrorText::ByteFieldNull, operation);
}

// Packed fields are made in a local buffer of the largest supported length; longer or empty
// lengths are refused like any text that does not fit.
void RfcParameter_setBcdNum(JNIEnv *env, jclass, const char *operation, jlong list, jint index,
                            jbyteArray name, jint length, jint decimals, jstring value) {
    const ParameterSlot slot = parameterSlot(env, list, index, operation);
    if (!slot) return;
    // withPackedSource builds the packed field from the text, the length and the decimals. The
    // entry is stored as RFCTYPE_BCD with the field's own length as both its declared length and
    // its byte count.
    withPackedSource(env, value, length, decimals, "?", operation,
                     [&](const unsigned char *field, int fieldLength) {
                         setImportParameter(env, slot, name, RFCTYPE_BCD, fieldLength, field,
                                            fieldLength);
                     });
}

jbyteArray RfcParameter_getBytes(JNIEnv *env, jclass, const char *operation, jlong list,
                                 jint index) {
    const RfcParameterEntry *entry = parameterSlot(env, list, index, operation).entry;
    // Returns null when the slot lookup finds no entry. Otherwise the text bytes are read through
    // the entry's view.
    return entry ? characterBytes(env, entryView(*entry), operation) : nullptr;
}

// getBytes into the caller's array, which spares a new array for each value read as text.
jint RfcParameter_getBytesInto(JNIEnv *env, jclass, const char *operation, jlong list, jint index,
                               jbyteArray into) {
    const RfcParameterEntry *entry = parameterSlot(env, list, index, operation).entry;
    // Returns -1 when the slot lookup finds no entry. Otherwise it returns what characterBytesInto
    // gives for the caller's array.
    return entry ? characterBytesInto(env, entryView(*entry), into, operation) : -1;
}

jbyteArray RfcParameter_getHex(JNIEnv *env, jclass, const char *operation, jlong list, jint index) {
    const RfcParameterEntry *entry = parameterSlot(env, list, index, operation).entry;
    // The raw value bytes, copied without conversion. An entry without a value gives an empty
    // array.
    return entry ? newByteArray(env, entry->value, entryLength(*entry)) : nullptr;
}

jstring RfcParameter_getBcdNum(JNIEnv *env, jclass, const char *operation, jlong list, jint index,
                               jint decimals) {
    const RfcParameterEntry *entry = parameterSlot(env, list, index, operation).entry;
    // The entry's packed bytes are turned into text with the caller's number of decimals.
    return entry ? packedText(env, entryView(*entry), decimals, operation) : nullptr;
}

// The entry's value for Java to write and read in place while the entry keeps its type and
// length, which is when the value stays where it is.
jobject RfcParameter_valueView(JNIEnv *env, jclass, const char *operation, jlong list, jint index) {
    const RfcParameterEntry *entry = parameterSlot(env, list, index, operation).entry;
    // No value or a zero length gives null rather than an empty buffer. Otherwise the direct
    // buffer wraps the entry's own memory and is not a copy of it.
    if (!entry || !entry->value || entry->length == 0) return nullptr;
    return env->NewDirectByteBuffer(entry->value, entry->length);
}

// The fixed-width numbers: one setter and one getter apiece.
#define RFCBRIDGE_PARAMETER_NUMBERS(Context, Name, JavaType, rfcType, javaType)             \
    void RfcParameter_set##Name(JNIEnv *env, jclass, const char *operation, jlong list,     \
                                jint index, jbyteArray name, JavaType value) {              \
        setScalar(env, list, index, name, value, rfcType, operation);                       \
    }                                                                                       \
    JavaType RfcParameter_get##Name(JNIEnv *env, jclass, const char *operation, jlong list, \
                                    jint index) {                                           \
        return getScalar<JavaType>(env, list, index, operation);                            \
    }

// Each numeric type that RFCBRIDGE_NUMBERS lists gets the setter and getter pair defined above,
// each built on setScalar and getScalar.
RFCBRIDGE_NUMBERS(RFCBRIDGE_PARAMETER_NUMBERS, )

#undef RFCBRIDGE_PARAMETER_NUMBERS

}  // namespace rfcbridge
