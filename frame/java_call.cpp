/*
 * Copies a Java string for the caller, recording any pending exception as the call's failure, and
 * records a refused text argument.
 */
#include "java_call.h"

#include "utf8_text.h"

namespace frame {

char *copyJavaString(const JavaCall &call, BRXRT fmrt, JNIEnv *env, jstring text) {
    if (!text) return nullptr;
    char *copy = copyJavaText(env, text);
    // A NULL copy without a pending exception, such as from a short heap, records nothing here.
    if (!copy) call.threw(fmrt, env);
    return copy;
}

void JavaString::refuse(const TextOwner &owner, const TextPlace &place) const {
    recordInvalidText(owner.fmrt, owner.routine, owner.function, place, invalidAt_, __LINE__);
}

}  // namespace frame
