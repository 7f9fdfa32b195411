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

// A text up to this long (in bytes on the way to Java, in UTF-16 units on the way back) has its
// JNI form made on the stack.
constexpr std::size_t kShortText = 256;

// A copy in standard form of modified[0, length), whose first `standard` bytes standardLength
// gave. A copy of the text's own length serves unless it holds an encoded NUL.
char *standardCopy(const char *modified, std::size_t length, std::size_t standard) {
    Block copy(static_cast<char *>(std::malloc(length + 1)));
    if (!copy) return nullptr;
    if (utf8::writeOutbound(modified, length, standard, copy.get(), length) != utf8::kNoRoom) {
        return copy.release();
    }
    const std::size_t needed = utf8::outboundLength(modified, length, standard);
    copy.reset(static_cast<char *>(std::malloc(needed + 1)));
    if (copy) utf8::writeOutbound(modified, length, standard, copy.get(), needed);
    return copy.release();
}

}  // namespace

jstring newUtf16String(JNIEnv *env, const char *text, std::size_t ascii, std::size_t &invalidAt) {
    const std::size_t length = ascii + std::strlen(text + ascii);
    // These reach Java as UTF-16, which the JVM takes without decoding them again.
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
    // GetStringUTFRegion throws only for a region outside the string, and the whole string is
    // asked for: none of these calls leaves an exception to check.
    const jsize units = env->GetStringLength(text);
    if (units <= static_cast<jsize>(kShortText)) {
        // No unit takes more than three bytes, so a short text's JNI form fits on the stack
        // without asking the JVM for its length, which would walk the text once more.
        char form[3 * kShortText + 1];
        const auto room = 3 * static_cast<std::size_t>(units) + 1;
        std::memset(form, 0, room);  // JNI need not end the form with a NUL
        env->GetStringUTFRegion(text, 0, units, form);
        const std::size_t length = std::strlen(form);  // JNI's form holds no NUL of its own
        const std::size_t standard = utf8::standardLength(form, length);
        if (standard != length) return standardCopy(form, length, standard);
        Block copy(static_cast<char *>(std::malloc(length + 1)));
        if (copy) std::memcpy(copy.get(), form, length + 1);
        return copy.release();
    }
    // JNI's form straight into the caller's copy, which most texts already are in standard form.
    const auto length = static_cast<std::size_t>(env->GetStringUTFLength(text));
    Block copy(static_cast<char *>(std::malloc(length + 1)));
    if (!copy) return nullptr;
    env->GetStringUTFRegion(text, 0, units, copy.get());
    copy.get()[length] = '\0';
    const std::size_t standard = utf8::standardLength(copy.get(), length);
    if (standard == length) return copy.release();
    return standardCopy(copy.get(), length, standard);
}

}  // namespace frame
