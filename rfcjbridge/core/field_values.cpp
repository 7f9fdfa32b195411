/*
 * Applies the shared field rules to a FieldView and either delivers a Java value or leaves a
 * bridge exception pending with a failure value. Character reads share one path: CHAR, DATE and
 * TIME are taken from the field as it is, while NUM is copied and zero-padded so the field itself
 * is not changed. Packed-decimal reads and writes use the rfc codec, and any codec failure is
 * reported as "JniBadBCDNumberFormat".
 */
#include "field_values.h"

#include <array>
#include <cstdio>

#include "parameter_values.h"

namespace rfcbridge {
namespace {

// Operation text of the out-of-memory error raised when the NUM copy cannot be allocated.
constexpr char kCopyOperation[] = "getBytes(long, int)";

// The field's text handed to `deliver(bytes, length)`, whose result is returned; `failed` after
// an exception. NUM is normalised on a copy so the field stays as it is.
template <typename Deliver, typename Result>
Result withCharacterText(JNIEnv *env, const FieldView &field, const char *operation,
                         Deliver &&deliver, Result failed) {
    switch (field.type) {
    case RFCTYPE_CHAR:
    case RFCTYPE_DATE:
    case RFCTYPE_TIME: return deliver(field.bytes, trimmedLength(field.bytes, field.length));
    case RFCTYPE_NUM: break;
    default:
        raiseBridgeException(env, ErrorText::JniInvalidDataType, field.name, operation,
                             rfcTypeName(field.type));
        return failed;
    }
    // Fields of up to 64 bytes are copied to the stack; only longer ones are allocated. A
    // zero-length field fits locally and delivers length 0.
    std::array<char, 64> local;
    const bool fitsLocal = field.length <= static_cast<int>(local.size());
    HeapPtr<char> large(
        fitsLocal ? nullptr : static_cast<char *>(std::malloc(static_cast<size_t>(field.length))));
    char *copy = fitsLocal ? local.data() : large.get();
    if (!copy) {
        raiseOutOfMemory(env, kCopyOperation);
        return failed;
    }
    if (field.length > 0) std::memcpy(copy, field.bytes, static_cast<size_t>(field.length));
    // A NUM "12  " of length 4 loses its trailing blanks and is right-aligned to "0012", giving
    // length 4; an all-blank field becomes "0" with length 1.
    return deliver(copy, rfc::normaliseField(copy, field.length, '0'));
}

}  // namespace

jbyteArray characterBytes(JNIEnv *env, const FieldView &field, const char *operation) {
    return withCharacterText(
        env, field, operation,
        [env](const char *bytes, jsize length) { return newByteArray(env, bytes, length); },
        jbyteArray{nullptr});
}

jint characterBytesInto(JNIEnv *env, const FieldView &field, jbyteArray into,
                        const char *operation) {
    // A null array gives capacity 0, so nothing is copied but the length is still returned.
    const jsize capacity = into ? env->GetArrayLength(into) : 0;
    return withCharacterText(
        env, field, operation,
        [env, into, capacity](const char *bytes, jsize length) -> jint {
            // A text of length 5 for a 3-byte array copies nothing and returns 5, so the caller
            // can tell it did not fit.
            if (length > 0 && length <= capacity)
                env->SetByteArrayRegion(into, 0, length, reinterpret_cast<const jbyte *>(bytes));
            return length;
        },
        jint{-1});
}

jstring packedText(JNIEnv *env, const FieldView &field, int decimals, const char *operation) {
    if (field.type != RFCTYPE_BCD) {
        raiseBridgeException(env, ErrorText::JniInvalidDataType, field.name, operation,
                             rfcTypeName(field.type));
        return nullptr;
    }
    const auto *packed = reinterpret_cast<const unsigned char *>(field.bytes);
    char text[rfc::kPackedTextSize + 1];
    // Any result other than success (bad arguments, a nibble above 9, text too long) is reported
    // as a bad BCD format.
    if (rfc::decodePacked(packed, field.length, decimals, text, rfc::kPackedTextSize) !=
        rfc::kPackedOk) {
        // "0x" and two digits a byte; a field too long for that leaves "0x" alone.
        char hex[2 + 2 * rfc::kMaxPackedBytes + 1] = "0x";
        rfc::hexText(packed, field.length, hex + 2, 2 * rfc::kMaxPackedBytes);
        raiseBridgeException(env, ErrorText::JniBadBCDNumberFormat, field.name, hex);
        return nullptr;
    }
    return newString(env, text);
}

void raiseTooShort(JNIEnv *env, const FieldView &field, const char *operation) {
    char found[64];
    // A four-byte read of an INT2 field of length 2 gives "RFCTYPE_INT2, length 2".
    std::snprintf(found, sizeof found, "%s, length %d", rfcTypeName(field.type), field.length);
    raiseBridgeException(env, ErrorText::JniInvalidDataType, field.name, operation, found);
}

bool packText(JNIEnv *env, const char *text, int length, int decimals, const char *name,
              unsigned char (&field)[rfc::kMaxPackedBytes]) {
    // The length is checked before encoding because the field array holds only 16 bytes, and
    // encodePacked zero-fills all n of them.
    if (length >= 1 && length <= rfc::kMaxPackedBytes &&
        rfc::encodePacked(text, field, length, decimals) == rfc::kPackedOk) {
        return true;
    }
    raiseBridgeException(env, ErrorText::JniBadBCDNumberFormat, name, text);
    return false;
}

}  // namespace rfcbridge
