/*
 * Converts between NULL-terminated C string arrays and Java Vectors of strings for the static
 * bindings. StringVectorArg builds a Vector from a C array before the call, and
 * StringVectorResult::finish turns a returned Vector into a caller-owned array of string copies.
 * Both look up the Vector class and its methods each time they are used. Each failed lookup or
 * call goes through fail, which marks the shared CallContext failed so that later arguments pass
 * null.
 */
#include "string_vector.h"

#include <cstddef>
#include <cstdlib>

namespace frame {

namespace {

constexpr const char *kVectorClass = "java/util/Vector";

// Records one failure of the exchange and marks the call failed; the result is null.
std::nullptr_t fail(CallContext &context, const FailureText &what, int line) {
    // The record carries the current call's operation and function names and the source line given
    // by the caller.
    recordFailure(context.fmrt, context.env, context.call.operation(), context.call.function(),
                  what, line);
    context.failed = true;
    return nullptr;
}

// Frees the first count slots and then the array; slots left NULL by skipped elements go to free,
// which ignores NULL.
void freeStrings(char **strings, jsize count) {
    for (jsize i = 0; i < count; ++i) std::free(strings[i]);
    std::free(strings);
}

}  // namespace

namespace {

// The new Vector of Java strings, or null when a failure was recorded.
jobject newStringVector(CallContext &context, const char **names, int parameter) {
    // Once an earlier argument has failed, no Vector is built and this argument passes null.
    if (context.failed) return nullptr;
    JNIEnv *env = context.env;
    const StringVectorFailures &failures = kStringVectorFailures;
    LocalRef<jclass> vectorClass(env, env->FindClass(kVectorClass));
    if (!vectorClass) return fail(context, failures.vectorClassMissing, __LINE__);
    jmethodID constructor = env->GetMethodID(vectorClass.get(), "<init>", "()V");
    if (!constructor) return fail(context, failures.constructorMissing, __LINE__);
    LocalRef<jobject> vector(env, env->NewObject(vectorClass.get(), constructor));
    if (!vector) return fail(context, failures.vectorNotCreated, __LINE__);
    jmethodID addElement =
        env->GetMethodID(vectorClass.get(), "addElement", "(Ljava/lang/Object;)V");
    if (!addElement) return fail(context, failures.addElementMissing, __LINE__);
    // A NULL names array gives an empty Vector, and the loop stops at the first NULL entry; each
    // string's error records carry the parameter number and its index.
    for (const char **name = names; name && *name; ++name) {
        JavaString text(context.textOwner(), env, *name,
                        {parameter, nullptr, nullptr, static_cast<int>(name - names)});
        if (text.refused()) {
            context.failed = true;
            return nullptr;
        }
        // A string that failed without being refused is not added; the exception check then
        // decides whether building stops.
        if (!text.failed()) env->CallVoidMethod(vector.get(), addElement, text.get());
        if (env->ExceptionCheck()) return fail(context, failures.addingFailed, __LINE__);
    }
    return vector.release();
}

}  // namespace

StringVectorArg::StringVectorArg(CallContext &context, const char **names)
    : vector_(context.env, newStringVector(context, names, context.nextParameter())) {}

StringVectorResult::Result StringVectorResult::finish(CallContext &context, jobject result) {
    JNIEnv *env = context.env;
    const StringVectorFailures &failures = kStringVectorFailures;
    LocalRef<jobject> vector(env, result);
    if (!vector) return nullptr;
    LocalRef<jclass> vectorClass(env, env->FindClass(kVectorClass));
    if (!vectorClass) return fail(context, failures.vectorClassMissing, __LINE__);
    jmethodID size = env->GetMethodID(vectorClass.get(), "size", "()I");
    if (!size) return fail(context, failures.sizeMissing, __LINE__);
    jint count = env->CallIntMethod(vector.get(), size);
    if (env->ExceptionCheck()) return fail(context, failures.sizeFailed, __LINE__);
    jmethodID elementAt = env->GetMethodID(vectorClass.get(), "elementAt", "(I)Ljava/lang/Object;");
    if (!elementAt) return fail(context, failures.elementAtMissing, __LINE__);
    // An empty Vector gives NULL rather than an empty array, and it skips the leaving line.
    if (count <= 0) return nullptr;
    // Reserves count plus one zeroed slots so the array ends in NULL; for example, a count of 3
    // fills slots 0 to 2 and leaves slot 3 NULL.
    auto *strings =
        static_cast<char **>(std::calloc(static_cast<std::size_t>(count) + 1, sizeof(char *)));
    if (!strings) return nullptr;
    LocalRef<jclass> stringClass(env, env->FindClass("java/lang/String"));
    if (!stringClass) {
        fail(context, failures.stringClassMissing, __LINE__);
        std::free(strings);
        return nullptr;
    }
    for (jint i = 0; i < count; ++i) {
        LocalRef<jobject> element(env, env->CallObjectMethod(vector.get(), elementAt, i));
        if (env->ExceptionCheck()) {
            fail(context, failures.elementAtFailed, __LINE__);
            freeStrings(strings, i);
            return nullptr;
        }
        // A null or non-String element leaves its slot NULL, so a caller walking up to the first
        // NULL stops early at that slot.
        if (!element || !env->IsInstanceOf(element.get(), stringClass.get())) continue;
        strings[i] =
            copyJavaString(context.call, context.fmrt, env, static_cast<jstring>(element.get()));
        if (!strings[i]) {
            freeStrings(strings, i);
            return nullptr;
        }
    }
    context.call.leaving();
    return strings;
}

}  // namespace frame
