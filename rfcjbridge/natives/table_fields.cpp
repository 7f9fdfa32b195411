// Table fields: the fields of the current row, read and written in place.
#include <jni.h>

#include "bridge_errors.h"
#include "field_codec.h"
#include "field_values.h"
#include "jni_support.h"
#include "native_objects.h"
#include "natives.h"
#include "parameter_values.h"
#include "table_access.h"

using namespace rfcbridge;

namespace {

// A field of the current row, after every check that keeps its access inside the row.
struct RowField {
    FieldView view;
    int decimals;
    // False means the lookup has already raised.
    explicit operator bool() const { return view.bytes != nullptr; }
};

// Where a field lies in the row, after every check that keeps its access inside the row; a
// null table after raising.
struct FieldSpan {
    // A value-initialised span has a null table, which callers read as raised.
    NativeTable *table;
    const RfcFieldDescriptor *descriptor;
    unsigned offset;
};

// Everything rowField checks except the current row. Table_writeField can then report a missing
// row by its result instead of by an exception.
FieldSpan fieldSpan(JNIEnv *env, jlong handle, jint index, const char *operation) {
    NativeTable *table = tableOf(env, handle, operation);
    if (!table) return {};
    const RfcFieldDescriptor *found = jnicore::elementAt(table->fields, table->fieldCount, index);
    if (!found) {
        raiseIllegalArgumentf(env, operation, "{int field = %d, fields = %u}",
                              static_cast<int>(index), table->fields ? table->fieldCount : 0u);
        return {};
    }
    // The object mark is masked off before the offset is used.
    const unsigned offset = table->offsets[index] & ~kObjectFieldMark;
    // The test subtracts, so offset plus length cannot wrap. For example, with a row of 20 bytes,
    // offset 16 and length 8 are refused, while length 4 fits.
    if (offset > table->descriptor.rowLength ||
        found->length > table->descriptor.rowLength - offset) {
        raiseIllegalArgumentf(env, operation,
                              "{int field = %d: offset %u and length %u leave the row}",
                              static_cast<int>(index), offset, found->length);
        return {};
    }
    return {table, found, offset};
}

RowField rowField(JNIEnv *env, jlong handle, jint index, const char *operation) {
    RowField field{{nullptr, 0, 0, nullptr}, 0};
    const FieldSpan span = fieldSpan(env, handle, index, operation);
    if (!span.table) return field;
    // Unlike Table_writeField, the getters and setters raise at once when there is no current row.
    if (!span.table->currentRow) {
        raiseBridgeException(env, ErrorText::JniTableNullPointerException, "no current row",
                             operation);
        return field;
    }
    const RfcFieldDescriptor &descriptor = *span.descriptor;
    // The view points into the current row, so setters change it in place. An undeclared name
    // shows as "?".
    field.view = {reinterpret_cast<char *>(span.table->currentRow) + span.offset,
                  static_cast<int>(descriptor.length), static_cast<int>(descriptor.type),
                  descriptor.name ? descriptor.name : "?"};
    field.decimals = static_cast<int>(descriptor.decimals);
    return field;
}

// Copies a setter's source into the field and applies its type's rule.
void store(const RowField &field, const void *source, int sourceLength) {
    fillField(field.view.bytes, field.view.length, field.view.type, source, sourceLength);
}

void setFieldBytes(JNIEnv *env, jlong table, jint index, jbyteArray value, ErrorText missing,
                   const char *operation) {
    // The caller chooses the text for a null array: StringFieldNull or ByteFieldNull.
    const RowField field = rowField(env, table, index, operation);
    if (!field) return;
    withBytesSource(env, value, missing, operation,
                    [&](const char *bytes, int length) { store(field, bytes, length); });
}

template <typename Value>
void setFieldNumber(JNIEnv *env, jlong table, jint index, Value value, const char *operation) {
    const RowField field = rowField(env, table, index, operation);
    // The value's own bytes are stored, sizeof Value of them, in host byte order.
    if (field) store(field, &value, sizeof value);
}

template <typename Value>
Value getFieldNumber(JNIEnv *env, jlong table, jint index, const char *operation) {
    const RowField field = rowField(env, table, index, operation);
    // When the field checks raise, the result is 0.
    return field ? readNumber<Value>(env, field.view, operation) : 0;
}

}  // namespace

namespace rfcbridge {

jbyteArray Table_getBytes(JNIEnv *env, jobject, const char *operation, jlong table, jint index) {
    const RowField field = rowField(env, table, index, operation);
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
    setFieldBytes(env, table, index, value, ErrorText::StringFieldNull, operation);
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
    // The packed value is built to the field's length and decimals before store copies it in.
    withPackedSource(
        env, value, field.view.length, field.decimals, field.view.name, operation,
        [&](const unsigned char *packed, int length) { store(field, packed, length); });
}

// The field's bytes as Java encoded them, copied as they are: the array is exactly the field.
jint Table_writeField(JNIEnv *env, jobject, const char *operation, jlong table, jint index,
                      jbyteArray value) {
    const FieldSpan span = fieldSpan(env, table, index, operation);
    // A bad handle, index, span or array length raises and returns kRaised. These checks run
    // before the current-row test, so a missing row is only reported for otherwise valid calls.
    if (!span.table || !exactArray(env, value, span.descriptor->length, operation)) {
        return kRaised;
    }
    // No exception is raised here; Java raises it with the text of its own field operation.
    if (!span.table->currentRow) return kNoCurrentRow;
    // One region copy of exactly the field's length. exactArray has already matched it, and no
    // type rule is applied.
    env->GetByteArrayRegion(value, 0, static_cast<jsize>(span.descriptor->length),
                            reinterpret_cast<jbyte *>(span.table->currentRow + span.offset));
    return kCopied;
}

// The fixed-width numbers: one setter and one getter apiece, in host byte order.
#define RFCBRIDGE_TABLE_NUMBERS(Context, Name, JavaType, rfcType, javaType)                    \
    void Table_set##Name(JNIEnv *env, jobject, const char *operation, jlong table, jint index, \
                         JavaType value) {                                                     \
        setFieldNumber(env, table, index, value, operation);                                   \
    }                                                                                          \
    JavaType Table_get##Name(JNIEnv *env, jobject, const char *operation, jlong table,         \
                             jint index) {                                                     \
        return getFieldNumber<JavaType>(env, table, index, operation);                         \
    }

// RFCBRIDGE_NUMBERS expands the macro once per number type, giving each a Table_set and Table_get
// pair.
RFCBRIDGE_NUMBERS(RFCBRIDGE_TABLE_NUMBERS, )

#undef RFCBRIDGE_TABLE_NUMBERS

}  // namespace rfcbridge
