#include "java_text.h"

#include "java_class_cache.h"
#include "jni_guards.h"
#include "utf8_text.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace frame {

namespace {

struct FreeBlock {
    void operator()(char *block) const { std::free(block); }
};
using Block = std::unique_ptr<char, FreeBlock>;

// Raised where JNI would raise it, so that a short heap reads like a JVM that could not make the
// string.
jstring outOfMemory(JNIEnv *env) {
    // Kept once found: a short heap should not also cost the lookup of its own error.
    static jnicore::CachedClass outOfMemoryError("java/lang/OutOfMemoryError");
    if (jclass error = outOfMemoryError.get(env)) {
        env->ThrowNew(error, "no room for the modified UTF-8 form of a text");
    }
    return nullptr;
}

}  // namespace

jstring newJavaString(JNIEnv *env, const char *text, std::size_t &invalidAt) {
    invalidAt = utf8::kValid;
    if (!text) return nullptr;
    const utf8::InboundScan scan = utf8::scanInbound(text);
    invalidAt = scan.invalidAt;
    if (invalidAt != utf8::kValid) return nullptr;
    if (scan.javaLength == scan.length) return env->NewStringUTF(text);
    // Supplementary characters: their surrogate pairs need a form of their own.
    constexpr std::size_t kShortText = 256;
    char shortForm[kShortText];
    Block longForm(scan.javaLength < kShortText
                       ? nullptr
                       : static_cast<char *>(std::malloc(scan.javaLength + 1)));
    char *form = scan.javaLength < kShortText ? shortForm : longForm.get();
    if (!form) return outOfMemory(env);
    utf8::writeInbound(text, form);
    return env->NewStringUTF(form);
}

char *copyJavaText(JNIEnv *env, jstring text) {
    if (!text) return nullptr;
    const jnicore::StringUtfChars chars(env, text);
    if (!chars.get()) return nullptr;
    const std::size_t length = std::strlen(chars.get());
    Block copy(static_cast<char *>(std::malloc(length + 1)));
    if (!copy) return nullptr;
    if (utf8::writeOutbound(chars.get(), length, copy.get(), length) != utf8::kNoRoom) {
        return copy.release();
    }
    const std::size_t needed = utf8::outboundLength(chars.get(), length);
    copy.reset(static_cast<char *>(std::malloc(needed + 1)));
    if (copy) utf8::writeOutbound(chars.get(), length, copy.get(), needed);
    return copy.release();
}

}  // namespace frame
