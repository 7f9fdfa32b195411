// Texts crossing JNI: C callers read and write standard UTF-8 (utf8_text.h converts). Plain
// ASCII goes to Java as it is; other texts go as UTF-16 written once on the stack (on the heap
// past 256 bytes), which spares the JVM decoding them a second time. JNI writes a text from
// Java straight into the caller's copy, which is rewritten only when it holds surrogates or an
// encoded NUL.
#pragma once

#include "utf8_text.h"

#include <jni.h>

#include <cstddef>

namespace frame {

// The Java string of a text that is not plain ASCII, as newJavaString makes it.
jstring newUtf16String(JNIEnv *env, const char *text, utf8::TextScan scanned,
                       std::size_t &invalidAt);

// The Java string of a C text. Null when text is NULL; when text is not UTF-8, with invalidAt
// set to the byte offset of its first bad sequence and no JNI call made; and when the JVM could
// not make the string, with its exception pending. invalidAt is utf8::kValid otherwise.
// Inline, as most texts are plain ASCII and take one scan and one JNI call.
inline jstring newJavaString(JNIEnv *env, const char *text, std::size_t &invalidAt) {
    invalidAt = utf8::kValid;
    if (!text) return nullptr;
    const utf8::TextScan scanned = utf8::scan(text);
    if (scanned.ascii == scanned.length) return env->NewStringUTF(text);
    return newUtf16String(env, text, scanned, invalidAt);
}

// A copy of a Java string in standard UTF-8, allocated with malloc for the caller to free. NULL
// for a null string; NULL also when the JVM cannot give the characters (its exception is then
// pending) or when memory is short.
char *copyJavaText(JNIEnv *env, jstring text);

}  // namespace frame
