// Parameter entries and the value rules shared by the parameter natives and the table fields.
#pragma once

#include <jni.h>

#include <cstdint>

#include "rfc32.h"

namespace rfcbridge {

// An entry of a parameter list and the size of its value buffer.
struct ParameterSlot {
    RfcParameterEntry *entry;  // null when the list or index was refused
    std::uint32_t *valueSize;
    explicit operator bool() const { return entry != nullptr; }
};

// The entry `index` of the parameter list `list`. A 0 list or an index outside the list's
// entries raises "IllegalArgument2" naming them, joined to the operation text, and gives an
// empty slot: a Java mistake must not write or read outside the entry array.
ParameterSlot parameterSlot(JNIEnv *env, jlong list, jint index, const char *operation);

// False, after raising "IllegalArgument2" joined to the operation text, for a negative length.
bool validLength(JNIEnv *env, jint length, const char *operation);
// The same for the entry count of a new list.
bool validCount(JNIEnv *env, jint count, const char *operation);

// A name for exception details: the entry's name, or "?" for an entry never set.
const char *entryName(const RfcParameterEntry &entry);

// The length of the text in `field` (up to its first zero byte, at most `length` bytes) without
// its trailing blanks.
int trimmedLength(const char *field, int length);

// Frees the entry's name and value buffer and leaves it empty, as it was when the list was made.
void releaseSlot(const ParameterSlot &slot);

// Copies `source` into the field of `length` bytes (zero bytes after a shorter source), then
// applies the rule of the RFC type: CHAR is padded with blanks; DATE and TIME become all '0'
// when blank, else padded with blanks; NUM is right-aligned behind '0's. Returns the length the
// value keeps: the NUM rule's result, else `length`.
int fillField(char *field, int length, int type, const void *source, int sourceLength);

// Gives the entry the name (trailing blanks cut), the type and a zero-filled value buffer of
// `length` bytes; the entry's name and buffer are kept when they serve. An allocation failure
// raises out-of-memory with the operation text and leaves the entry empty.
bool prepareEntry(JNIEnv *env, const ParameterSlot &slot, const char *name, int type, int length,
                  const char *operation);

// The setter behind every RfcParameter set method but setExport: takes the name array, then
// stores the name, the type and the value filled from `source` by fillField.
void setImportParameter(JNIEnv *env, const ParameterSlot &slot, jbyteArray name, int type,
                        int length, const void *source, int sourceLength);

}  // namespace rfcbridge
