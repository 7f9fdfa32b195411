/*
 * Looks up Java classes and methods through JNI for building and reading segment objects, and
 * turns each failed lookup into one error record. The record's routine and function names come
 * from a Blame, falling back to the SegmentCall's own names. callStringGetter records nothing
 * itself: it returns null and leaves any exception pending.
 */
#include "segment_java.h"

namespace ogbd {

void recordBlamed(const SegmentCall &call, const Blame &blame, frame::Failure situation,
                  const char *detail, const char *className, int line) {
    // A message blamed on a name of its own starts with that name alone.
    const char *routine = blame.who ? "" : call.operation;
    frame::recordFailure(call.fmrt, call.env, routine,
                         blame.function ? blame.function : call.function,
                         {situation, detail, className, blame.who}, line);
}

frame::LocalRef<jclass> findSegmentClass(const SegmentCall &call, const char *path,
                                         const BuildTexts &texts) {
    if (texts.instantiating) {
        frame::trace(frame::kDetail, "%s%s<%s>", texts.instantiating, "Instantiating Java class ",
                     path);
    }
    // A failed lookup yields an empty ref, which the caller must test before use.
    frame::LocalRef<jclass> cls(call.env, call.env->FindClass(path));
    if (!cls)
        recordBlamed(call, texts.classMissing, frame::Failure::ClassNotFound, nullptr, path,
                     __LINE__);
    return cls;
}

jmethodID findMethod(const SegmentCall &call, jclass cls, const char *path, const char *name,
                     const char *signature, const Blame &missing, const char *detail) {
    jmethodID id = call.env->GetMethodID(cls, name, signature);
    if (!id) recordBlamed(call, missing, frame::Failure::MethodNotFound, detail, path, __LINE__);
    return id;
}

char *callStringGetter(JNIEnv *env, const char *getter, jclass cls, jobject object) {
    jmethodID id = env->GetMethodID(cls, getter, "()Ljava/lang/String;");
    // GetMethodID leaves NoSuchMethodError pending here, so callers see it through ExceptionCheck.
    if (!id) return nullptr;
    frame::LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(object, id)));
    // No copy is made after the getter throws.
    if (env->ExceptionCheck()) return nullptr;
    return frame::copyJavaText(env, text.get());
}

}  // namespace ogbd
