#include "java_call.h"

namespace frame {

char *copyJavaString(const JavaCall &call, BRXRT fmrt, JNIEnv *env, jstring text) {
    if (!text) return nullptr;
    UtfChars chars(env, text);
    if (!chars.get()) {
        call.threw(fmrt, env);
        return nullptr;
    }
    return fmstrdup(chars.get());
}

}  // namespace frame
