// Segment records on their way to and from the kit's Java segment classes: a Java segment
// object built from a record, and a record read from a Java segment object through its getters.
// The classes, constructors and getters are looked up on every call.
#pragma once

#include "frame.h"
#include "java_call.h"
#include "jni_guards.h"
#include "segment_records.h"

#include <array>
#include <cstddef>

namespace ogbd {

// Who a failure is blamed on in its error record: the text before ": Java Exception" in the
// message, and the function name of the record.
struct Blame {
    const char *who;
    const char *function;
};

// The texts of building one segment object: the prefix of the "Instantiating Java class" line
// (none when null), and whom a missing class, a missing constructor or a constructor that gave
// no object is blamed on.
struct BuildTexts {
    const char *instantiating;
    Blame classMissing;
    Blame constructorMissing;
    Blame construction;
};

// What building or reading segment objects works with during one operation.
struct SegmentCall {
    BRXRT fmrt;
    JNIEnv *env;
    const char *operation;  // the C operation, which names itself in messages
    const char *function;   // the function name of its records where no Blame says otherwise

    frame::TextOwner textOwner() const { return {fmrt, operation, function}; }
};

// Records the failure of situation (pending exception or not) as blame says.
void recordBlamed(const SegmentCall &call, const Blame &blame, frame::Failure situation,
                  const char *detail, const char *className, int line);

// The class at path, or null after an error record blamed as texts.classMissing says. Writes
// the "Instantiating Java class" line first when texts has one.
frame::LocalRef<jclass> findSegmentClass(const SegmentCall &call, const char *path,
                                         const BuildTexts &texts);

// An instance method or constructor of cls, or null after an error record blamed as missing says
// (detail names it in the message).
jmethodID findMethod(const SegmentCall &call, jclass cls, const char *path, const char *name,
                     const char *signature, const Blame &missing, const char *detail);

// A standard UTF-8 copy of what the named getter "()Ljava/lang/String;" of object returns: NULL for
// a null string, or when the getter is missing or threw (its exception is then left pending for the
// caller to record).
char *callStringGetter(JNIEnv *env, const char *getter, jclass cls, jobject object);

// "(" one String per field ")V": the segment constructor that takes every field.
template <std::size_t Fields>
inline constexpr auto kStringConstructor = [] {
    constexpr std::string_view string = "Ljava/lang/String;";
    std::array<char, 1 + Fields * string.size() + 2 + 1> out{};
    std::size_t at = 0;
    out[at++] = '(';
    for (std::size_t i = 0; i < Fields; ++i) {
        for (char c : string) out[at++] = c;
    }
    out[at++] = ')';
    out[at++] = 'V';
    return out;
}();

// A new Java segment object made from the record's fields in order (NULL fields as null), or
// null after one error record. A field that is not UTF-8 is refused before the object is made;
// its record names the field of the argument at place.
template <class Record>
frame::LocalRef<jobject> buildSegment(const SegmentCall &call, const Record &record,
                                      const BuildTexts &texts, const frame::TextPlace &place) {
    JNIEnv *env = call.env;
    constexpr const char *path = Segment<Record>::javaClass;
    frame::LocalRef<jclass> cls = findSegmentClass(call, path, texts);
    if (!cls) return frame::LocalRef<jobject>(env, nullptr);
    jmethodID constructor =
        findMethod(call, cls.get(), path, "<init>", kStringConstructor<kFieldCount<Record>>.data(),
                   texts.constructorMissing, "<init>");
    if (!constructor) return frame::LocalRef<jobject>(env, nullptr);

    constexpr const auto &fields = Segment<Record>::fields;
    const frame::JavaStrings<kFieldCount<Record>> strings(
        call.textOwner(), env, [&](std::size_t i) { return record.*fields[i].member; },
        [&](std::size_t i) {
            return frame::TextPlace{place.parameter, fields[i].name, place.part};
        });
    if (strings.refused()) return frame::LocalRef<jobject>(env, nullptr);
    frame::LocalRef<jobject> segment(
        env,
        strings.failed() ? nullptr : env->NewObjectA(cls.get(), constructor, strings.arguments()));
    if (!segment)
        recordBlamed(call, texts.construction, frame::Failure::Construction, nullptr, path,
                     __LINE__);
    return segment;
}

// A new record read field by field from a Java segment object of class cls. A getter that
// fails leaves its field NULL and one error record ("<operation> Java Exception ... when calling
// method <getter>"); the others are still read. NULL only when memory is short.
template <class Record>
Record *readSegment(const SegmentCall &call, jclass cls, jobject segment) {
    Record *record = allocateRecord<Record>();
    if (!record) return nullptr;
    for (const Field<Record> &field : Segment<Record>::fields) {
        record->*field.member = callStringGetter(call.env, field.getter, cls, segment);
        if (call.env->ExceptionCheck()) {
            frame::recordFailure(call.fmrt, call.env, call.operation, call.function,
                                 {frame::Failure::InstanceCall, field.getter,
                                  Segment<Record>::javaClass, nullptr, " Java Exception"},
                                 __LINE__);
        }
    }
    return record;
}

// readSegment on the object's own class; NULL after one error record when the class cannot be
// had ("<operation>: Java Exception ... when getting class <path>").
template <class Record>
Record *readSegmentObject(const SegmentCall &call, jobject segment) {
    frame::LocalRef<jclass> cls(call.env, call.env->GetObjectClass(segment));
    if (!cls) {
        recordBlamed(call, {nullptr, call.function}, frame::Failure::ClassNotFound, nullptr,
                     Segment<Record>::javaClass, __LINE__);
        return nullptr;
    }
    return readSegment<Record>(call, cls.get(), segment);
}

}  // namespace ogbd
