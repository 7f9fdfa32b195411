#include "java_text.h"

#include "java_class_cache.h"
#include "utf8_text.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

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
        env->ThrowNew(error, "no room for the UTF-16 form of a text");
    }
    return nullptr;
}

}  // namespace

jstring newUtf16String(JNIEnv *env, const char *text, utf8::TextScan scanned,
                       std::size_t &invalidAt) {
    const auto [length, ascii] = scanned;
    // These reach Java as UTF-16, which the JVM takes without decoding them again.
    constexpr std::size_t kShortText = 256;
    char16_t shortForm[kShortText];
    std::unique_ptr<char16_t[]> longForm(
        length <= kShortText ? nullptr : new (std::nothrow) char16_t[length]);
    char16_t *form = length <= kShortText ? shortForm : longForm.get();
    if (!form || length > static_cast<std::size_t>(std::numeric_limits<jsize>::max())) {
        return outOfMemory(env);
    }
    const utf8::Utf16Form utf16 = utf8::writeUtf16(text, length, ascii, form);
    invalidAt = utf16.invalidAt;
    if (invalidAt != utf8::kValid) return nullptr;
    return env->NewString(reinterpret_cast<const jchar *>(form), static_cast<jsize>(utf16.units));
}

char *copyJavaText(JNIEnv *env, jstring text) {
    if (!text) return nullptr;
    // JNI's form straight into the caller's copy, which most texts already are in standard form.
    const jsize units = env->GetStringLength(text);
    const auto length = static_cast<std::size_t>(env->GetStringUTFLength(text));
    Block copy(static_cast<char *>(std::malloc(length + 1)));
    if (!copy) return nullptr;
    env->GetStringUTFRegion(text, 0, units, copy.get());
    if (env->ExceptionCheck()) return nullptr;
    copy.get()[length] = '\0';
    const std::size_t standard = utf8::standardLength(copy.get(), length);
    if (standard == length) return copy.release();
    // Rewritten into a copy of its own length, which serves unless it holds an encoded NUL.
    const Block modified = std::move(copy);
    copy.reset(static_cast<char *>(std::malloc(length + 1)));
    if (!copy) return nullptr;
    if (utf8::writeOutbound(modified.get(), length, standard, copy.get(), length) !=
        utf8::kNoRoom) {
        return copy.release();
    }
    const std::size_t needed = utf8::outboundLength(modified.get(), length, standard);
    copy.reset(static_cast<char *>(std::malloc(needed + 1)));
    if (copy) utf8::writeOutbound(modified.get(), length, standard, copy.get(), needed);
    return copy.release();
}

}  // namespace frame
