/*
 * Turns Java arguments into C views and C results into Java arrays and strings. Each constructor
 * raises its own Java exception, so a caller only tests the object and returns when it is false.
 * The pointers an argument object hands out come from the elements or characters it holds as
 * members, and last only as long as the object.
 */
#include "jni_support.h"

#include <cstring>

namespace rfcbridge {

TextArgument::TextArgument(JNIEnv *env, jbyteArray array, const TextRule &rule)
    : elements_(env, array), copy_(nullptr) {
    // Null and empty both count as missing here, unlike ValueArgument, which accepts an empty
    // array.
    if (elements_.absent()) {
        raiseIllegalArgument(env, rule.missing, rule.operation);
        return;
    }
    if (elements_.unavailable()) {
        raiseBridgeException(env, ErrorText::JniAPINullPointerException, rule.unavailable);
        return;
    }
    const auto length = static_cast<size_t>(elements_.length());
    // When the array holds a zero byte, its elements already are a terminated text and no copy is
    // made; for example {'A','B',0,'C'} gives "AB" directly.
    if (std::memchr(elements_.data(), '\0', length)) {
        text_ = elements_.data();
        return;
    }
    // Without a zero byte the copy needs one byte more for the terminator: a 3-byte array becomes
    // a 4-byte copy.
    copy_.reset(static_cast<char *>(std::malloc(length + 1)));
    if (!copy_) {
        raiseOutOfMemory(env, rule.operation);
        return;
    }
    std::memcpy(copy_.get(), elements_.data(), length);
    copy_.get()[length] = '\0';
    text_ = copy_.get();
}

ValueArgument::ValueArgument(JNIEnv *env, jbyteArray array, ErrorText missing,
                             const char *operation)
    : elements_(env, array), ok_(false) {
    if (elements_.isNull()) {
        raiseIllegalArgument(env, missing, operation);
    } else if (elements_.unavailable()) {
        raiseBridgeException(env, ErrorText::JniAPINullPointerException,
                             ErrorText::GetByteArrayElements);
    } else {
        ok_ = true;
    }
}

StringArgument::StringArgument(JNIEnv *env, jstring string, ErrorText missing,
                               const char *operation)
    : chars_(env, string) {
    if (!string) {
        raiseIllegalArgument(env, missing, operation);
    } else if (!chars_) {
        raiseBridgeException(env, ErrorText::JniAPINullPointerException,
                             ErrorText::GetStringUTFChars);
    }
}

jbyteArray newByteArray(JNIEnv *env, const void *bytes, jsize length) {
    jbyteArray array = env->NewByteArray(length);
    if (!array) {
        raiseBridgeException(env, ErrorText::JniAPINullPointerException, ErrorText::NewByteArray);
        return nullptr;
    }
    // An empty array needs no region copy, so `bytes` may be null when `length` is 0.
    if (length > 0) env->SetByteArrayRegion(array, 0, length, static_cast<const jbyte *>(bytes));
    return array;
}

jstring newString(JNIEnv *env, const char *text) {
    jstring string = env->NewStringUTF(text);
    if (!string) {
        raiseBridgeException(env, ErrorText::JniAPINullPointerException, ErrorText::NewStringUTF);
    }
    return string;
}

}  // namespace rfcbridge
