// Texts crossing JNI: C callers read and write standard UTF-8, JNI's string functions modified
// UTF-8 (utf8_text.h tells the difference). Plain ASCII and BMP texts cross with no copy beyond
// the one JNI and the caller's result already make.
#pragma once

#include <jni.h>

#include <cstddef>

namespace frame {

// The Java string of a C text. Null when text is NULL; when text is not UTF-8, with invalidAt
// set to the byte offset of its first bad sequence and no JNI call made; and when the JVM could
// not make the string, with its exception pending. invalidAt is utf8::kValid otherwise.
jstring newJavaString(JNIEnv *env, const char *text, std::size_t &invalidAt);

// A copy of a Java string in standard UTF-8, allocated with malloc for the caller to free. NULL
// for a null string; NULL also when the JVM cannot give the characters (its exception is then
// pending) or when memory is short.
char *copyJavaText(JNIEnv *env, jstring text);

}  // namespace frame
