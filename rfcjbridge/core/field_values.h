// The value rules every field shares, whether it is a parameter entry's value buffer or a field
// of a table row: reading it as text, packed decimal or number, and taking the value a setter
// writes into it. The parameter natives and the table natives differ only in where the field is.
#pragma once

#include <jni.h>

#include <cstring>

#include "bridge_errors.h"
#include "field_codec.h"
#include "jni_support.h"

namespace rfcbridge {

// A field as the rules see it: its bytes, length, RFC type and the name its errors give.
struct FieldView {
    char *bytes;
    int length;
    int type;
    const char *name;
};

// CHAR, DATE and TIME as their text without trailing blanks; NUM normalised behind '0's (on a
// copy: the field is not changed). Any other type raises "JniInvalidDataType" with the name,
// the operation text and the type's name, and gives null.
jbyteArray characterBytes(JNIEnv *env, const FieldView &field, const char *operation);

// The same text copied into `into` when it fits; its length either way (a larger length than the
// array's copied nothing), or -1 after the same exceptions.
jint characterBytesInto(JNIEnv *env, const FieldView &field, jbyteArray into,
                        const char *operation);

// A BCD field as decimal text with `decimals` fraction digits. Another type raises
// "JniInvalidDataType" (name, operation, type name); a field that does not decode raises
// "JniBadBCDNumberFormat" with the name and "0x" followed by its bytes in hexadecimal. Both
// give null.
jstring packedText(JNIEnv *env, const FieldView &field, int decimals, const char *operation);

// The first sizeof(Value) bytes of the field as a host-order number, whatever its type. A field
// shorter than the number raises "JniInvalidDataType" rather than being read past, and gives 0.
void raiseTooShort(JNIEnv *env, const FieldView &field, const char *operation);
template <typename Value>
Value readNumber(JNIEnv *env, const FieldView &field, const char *operation) {
    if (field.length < static_cast<int>(sizeof(Value))) {
        raiseTooShort(env, field, operation);
        return 0;
    }
    Value value;
    std::memcpy(&value, field.bytes, sizeof value);
    return value;
}

// The source of a byte[] setter: null is a missing argument (`missing` joined to the operation
// text), an empty array an empty value. Calls store(bytes, length) when it was taken.
template <typename Store>
void withBytesSource(JNIEnv *env, jbyteArray value, ErrorText missing, const char *operation,
                     Store store) {
    const ValueArgument source(env, value, missing, operation);
    if (source) store(source.data(), static_cast<int>(source.length()));
}

// The source of a setBcdNum: the text made into a packed field of `length` bytes with
// `decimals` fraction digits. A null String is a missing "{String field = null}"; a text that
// does not fit (or a length outside 1 to 16 bytes) raises "JniBadBCDNumberFormat" with `name`
// and the text. Calls store(field, length) when the field was made.
bool packText(JNIEnv *env, const char *text, int length, int decimals, const char *name,
              unsigned char (&field)[rfc::kMaxPackedBytes]);
template <typename Store>
void withPackedSource(JNIEnv *env, jstring value, int length, int decimals, const char *name,
                      const char *operation, Store store) {
    const StringArgument text(env, value, ErrorText::StringFieldNull, operation);
    unsigned char field[rfc::kMaxPackedBytes];
    if (text && packText(env, text.c_str(), length, decimals, name, field)) store(field, length);
}

}  // namespace rfcbridge
