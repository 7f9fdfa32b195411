#include "java_call.h"

#include "utf8_text.h"

namespace frame {

char *copyJavaString(const JavaCall &call, BRXRT fmrt, JNIEnv *env, jstring text) {
    if (!text) return nullptr;
    char *copy = copyJavaText(env, text);
    if (!copy) call.threw(fmrt, env);
    return copy;
}

namespace {

jstring newArgument(const TextOwner &owner, JNIEnv *env, const char *text, const TextPlace &place,
                    bool &refused) {
    std::size_t invalidAt;
    jstring made = newJavaString(env, text, invalidAt);
    refused = invalidAt != utf8::kValid;
    if (refused)
        recordInvalidText(owner.fmrt, owner.routine, owner.function, place, invalidAt, __LINE__);
    return made;
}

}  // namespace

JavaString::JavaString(const TextOwner &owner, JNIEnv *env, const char *text,
                       const TextPlace &place)
    : ref_(env, newArgument(owner, env, text, place, refused_)), failed_(text && !ref_) {}

}  // namespace frame
