// Texts crossing JNI: C callers read and write standard UTF-8 (utf8_text.h converts). Plain
// ASCII goes to Java as it is; other texts go as UTF-16 written once on the stack (on the heap
// past 256 bytes), which spares the JVM decoding them a second time. JNI writes a text from
// Java of up to 256 units on the stack, a longer one straight into the caller's copy; a text is
// rewritten only when it holds surrogates or an encoded NUL.
#pragma once

#include "utf8_text.h"

#include <jni.h>

#include <cstddef>

namespace frame {

// The Java string of a text that is not plain ASCII, whose first `ascii` bytes are, as
// newJavaString makes it.
jstring newUtf16String(JNIEnv *env, const char *text, std::size_t ascii, std::size_t &invalidAt);

// The Java string of a C text. Null when text is NULL; when text is not UTF-8, with invalidAt
// set to the byte offset of its first bad sequence and no JNI call made; and when the JVM could
// not make the string, with its exception pending. invalidAt is utf8::kValid otherwise.
// Inline, as most texts are plain ASCII and take one scan and one JNI call.
inline jstring newJavaString(JNIEnv *env, const char *text, std::size_t &invalidAt) {
    invalidAt = utf8::kValid;
    if (!text) return nullptr;
    const std::size_t ascii = utf8::asciiLength(text);
    if (text[ascii] == '\0') return env->NewStringUTF(text);
    return newUtf16String(env, text, ascii, invalidAt);
}

// A copy of a Java string in standard UTF-8, allocated with malloc for the caller to free. NULL
// for a null string, and when memory is short (JNI gives a string's characters without failing).
char *copyJavaText(JNIEnv *env, jstring text);

}  // namespace frame
