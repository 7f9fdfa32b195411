/*
 * Fills the entries of parameter lists that Java names by handle and index. parameterSlot turns
 * the handle and index into an entry and its buffer size, prepareEntry gives the entry its name
 * and a zeroed buffer, and fillField writes the value under the RFC type's rule.
 * setImportParameter runs these steps in that order. When an allocation fails, releaseSlot empties
 * the entry, so an entry is either complete or empty.
 */
#include "parameter_values.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "field_codec.h"
#include "jni_support.h"
#include "records.h"

namespace rfcbridge {
namespace {

constexpr char kSetImportOperation[] =
    "setImportParameter(long, int, byte[], int, int, byte[], int)";

// Whether the entry's stored name is `name` without its trailing blanks.
bool holdsName(const RfcParameterEntry &entry, const char *name, int nameLength) {
    // The length test comes first, so the byte at nameLength lies inside the stored copy; for
    // example, a stored "AB" (nameLength 2) matches "AB  " trimmed to 2.
    return entry.name && entry.nameLength == static_cast<unsigned>(nameLength) &&
           std::memcmp(entry.name, name, static_cast<size_t>(nameLength)) == 0 &&
           entry.name[nameLength] == '\0';
}

}  // namespace

ParameterSlot parameterSlot(JNIEnv *env, jlong list, jint index, const char *operation) {
    auto *parameters = checkedRecord<ParameterList>(env, list, "{long list = 0}", operation);
    RfcParameterEntry *entry =
        parameters ? checkedEntry(env, parameters->entries, parameters->count, index, operation)
                   : nullptr;
    if (!entry) return {nullptr, nullptr};
    // valueSizes stands beside entries, so the index checkedEntry accepted also picks this entry's
    // buffer size.
    return {entry, &parameters->valueSizes[index]};
}

bool validLength(JNIEnv *env, jint length, const char *operation) {
    if (length >= 0) return true;
    raiseIllegalArgumentf(env, operation, "{int length = %d}", static_cast<int>(length));
    return false;
}

bool validCount(JNIEnv *env, jint count, const char *operation) {
    if (count >= 0) return true;
    raiseIllegalArgumentf(env, operation, "{int count = %d}", static_cast<int>(count));
    return false;
}

const char *entryName(const RfcParameterEntry &entry) { return entry.name ? entry.name : "?"; }

int trimmedLength(const char *field, int length) {
    // A null field or non-positive length gives 0. "AB  " with length 4 gives strnlen 4, then
    // drops two blanks for 2; "AB\0CD" with length 5 stops at 2.
    int textLength =
        field && length > 0 ? static_cast<int>(strnlen(field, static_cast<size_t>(length))) : 0;
    while (textLength > 0 && field[textLength - 1] == ' ') --textLength;
    return textLength;
}

void releaseSlot(const ParameterSlot &slot) {
    std::free(slot.entry->name);
    std::free(slot.entry->value);
    *slot.entry = RfcParameterEntry{};
    *slot.valueSize = 0;
}

int fillField(char *field, int length, int type, const void *source, int sourceLength) {
    // Only a shorter source needs zeroing. With length 8, a 3-byte source zeroes all 8 bytes and
    // copies 3; a 10-byte source copies its first 8.
    if (sourceLength < length) std::memset(field, 0, static_cast<size_t>(length));
    const int copied = std::min(sourceLength, length);
    if (copied > 0) std::memcpy(field, source, static_cast<size_t>(copied));
    switch (type) {
    case RFCTYPE_DATE:
    case RFCTYPE_TIME:
        if (rfc::isBlankField(field, length)) {
            std::memset(field, '0', static_cast<size_t>(length));
            // The all-'0' value skips the blank padding below.
            break;
        }
        [[fallthrough]];
    case RFCTYPE_CHAR: rfc::normaliseField(field, length, ' '); break;
    case RFCTYPE_NUM: return rfc::normaliseField(field, length, '0');
    default: break;
    }
    return length;
}

bool prepareEntry(JNIEnv *env, const ParameterSlot &slot, const char *name, int type, int length,
                  const char *operation) {
    RfcParameterEntry &entry = *slot.entry;
    const auto fullNameLength = static_cast<int>(std::strlen(name));
    // A repeated set with the same name keeps the stored name and copies nothing.
    if (!holdsName(entry, name, trimmedLength(name, fullNameLength))) {
        HeapPtr<char> nameCopy(strdup(name));
        if (!nameCopy) {
            releaseSlot(slot);
            raiseOutOfMemory(env, operation);
            return false;
        }
        std::free(entry.name);
        entry.nameLength =
            static_cast<unsigned>(rfc::normaliseField(nameCopy.get(), fullNameLength, '\0'));
        entry.name = nameCopy.release();
    }
    // At least one byte, so that an empty value still has a buffer of its own.
    const auto size = static_cast<std::uint32_t>(std::max(length, 1));
    // A large enough buffer is reused and only `size` bytes are zeroed; valueSize keeps the larger
    // capacity, so a 10-byte buffer set to length 4 stays 10.
    if (*slot.valueSize < size) {
        HeapPtr<void> value(std::calloc(size, 1));
        if (!value) {
            releaseSlot(slot);
            raiseOutOfMemory(env, operation);
            return false;
        }
        std::free(entry.value);
        entry.value = value.release();
        *slot.valueSize = size;
    } else {
        std::memset(entry.value, 0, size);
    }
    entry.type = static_cast<unsigned>(type);
    entry.length = static_cast<unsigned>(length);
    return true;
}

void setImportParameter(JNIEnv *env, const ParameterSlot &slot, jbyteArray name, int type,
                        int length, const void *source, int sourceLength) {
    const TextArgument nameText(
        env, name, {ErrorText::StringNameNull, kSetImportOperation, ErrorText::GetStringUTFChars});
    if (!nameText ||
        !prepareEntry(env, slot, nameText.c_str(), type, length, kSetImportOperation)) {
        return;
    }
    // fillField's result replaces the length prepareEntry stored; it can differ only for NUM.
    slot.entry->length = static_cast<unsigned>(
        fillField(static_cast<char *>(slot.entry->value), length, type, source, sourceLength));
}

}  // namespace rfcbridge
