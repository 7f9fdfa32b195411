// The steps every binding operation takes around its one Java call, and the conversions of
// values between C and Java.
#pragma once

#include "frame.h"
#include "java_text.h"
#include "jni_guards.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace frame {

// C values on their way to Java.
inline jint javaInt(int value) { return value; }
inline jlong javaLong(int value) { return static_cast<jlong>(value); }  // widened with its sign
inline jboolean javaBoolean(int value) {                                // only the low 8 bits count
    return (value & 0xFF) ? JNI_TRUE : JNI_FALSE;
}

// Java values on their way to C.
inline int cBoolean(jboolean value) { return value ? 1 : 0; }
inline int cInt(jint value) { return value; }
inline int cLong(jlong value) {  // the low 32 bits, signed
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// The names one operation's Java call goes by.
struct CallNames {
    const char *operation;   // the C operation: its trace lines and the start of its messages
    const char *javaMethod;  // the Java method, named in the "return from" line and in messages
    const char *function;    // the function name of its error records
};

// One operation's Java call: its trace lines and the test for a Java exception.
class JavaCall {
public:
    // An operation named like the Java method it calls, which also names its error records.
    JavaCall(const char *operation, const char *className, bool isStatic)
        : JavaCall({operation, operation, operation}, className, isStatic) {}
    // className is shown in trace lines and error messages.
    JavaCall(CallNames names, const char *className, bool isStatic)
        : trace_(names.operation), names_(names), className_(className), isStatic_(isStatic) {}

    const char *operation() const { return trace_.routine(); }
    const char *function() const { return names_.function; }

    // The detail line that follows the Java call.
    void returned() const {
        if (!composes(kDetail)) return;
        trace(kDetail, "%s%s: return from calling %sJava method <%s> of class <%s>",
              kBinding.tracePrefix, operation(), isStatic_ ? "static " : "", names_.javaMethod,
              className_);
    }

    // True when Java threw: the exception becomes the operation's one error record.
    bool threw(BRXRT fmrt, JNIEnv *env) const {
        if (!env->ExceptionCheck()) return false;
        record(fmrt, env);
        return true;
    }

    // Records the pending exception as the call's failure; exceptionText, when given, is its
    // text already fetched.
    void record(BRXRT fmrt, JNIEnv *env, const char *exceptionText = nullptr) const {
        recordFailure(fmrt, env, operation(), names_.function,
                      {isStatic_ ? Failure::StaticCall : Failure::InstanceCall, names_.javaMethod,
                       className_},
                      __LINE__, exceptionText);
    }

    void leaving() const { trace_.leaving(); }

private:
    RoutineTrace trace_;
    CallNames names_;
    const char *className_;
    bool isStatic_;
};

// A caller-owned copy of a Java string in standard UTF-8; NULL for a null string. When the JVM
// cannot give the characters, the pending exception is recorded as the call's failure and the
// result is NULL.
char *copyJavaString(const JavaCall &call, BRXRT fmrt, JNIEnv *env, jstring text);

// The operation a text argument belongs to, as the record of a refused text names it.
struct TextOwner {
    BRXRT fmrt;
    const char *routine;   // starts the message after the trace prefix
    const char *function;  // the function name of the record
};

// A Java string made from one text argument for the length of a call; a NULL text gives a null
// reference. A text that is not UTF-8 is refused: no string, and the operation's one error
// record (refused()). When the JVM could not make the string, its exception is left pending
// for the caller to record. failed() tells either.
class JavaString {
public:
    // Inline, so that a plain text costs the operation its scan and its JNI call only. The maker
    // of a refused string writes its record with refuse().
    JavaString(JNIEnv *env, const char *text)
        : ref_(env, newJavaString(env, text, invalidAt_)), failed_(text && !ref_) {}
    // A string that writes the record of its own refusal.
    JavaString(const TextOwner &owner, JNIEnv *env, const char *text, const TextPlace &place)
        : JavaString(env, text) {
        if (refused()) refuse(owner, place);
    }

    jstring get() const { return ref_.get(); }
    bool failed() const { return failed_; }
    bool refused() const { return invalidAt_ != utf8::kValid; }

    // The operation's one error record for a refused string.
    void refuse(const TextOwner &owner, const TextPlace &place) const;

private:
    std::size_t invalidAt_ = utf8::kValid;  // set while ref_ is made
    LocalRef<jstring> ref_;
    bool failed_;
};

// The Java strings of several text arguments, made in order and none after the first that
// failed (failed() and refused() then tell how, as for one JavaString). textOf(i) and placeOf(i)
// give argument i.
template <std::size_t Count>
class JavaStrings {
public:
    template <class TextOf, class PlaceOf>
    JavaStrings(const TextOwner &owner, JNIEnv *env, TextOf textOf, PlaceOf placeOf) {
        for (std::size_t i = 0; i < Count && !failed_; ++i) {
            const JavaString &string = strings_[i].emplace(owner, env, textOf(i), placeOf(i));
            arguments_[i].l = string.get();
            failed_ = string.failed();
            refused_ = string.refused();
        }
    }

    bool failed() const { return failed_; }
    bool refused() const { return refused_; }
    jstring operator[](std::size_t i) const { return static_cast<jstring>(arguments_[i].l); }
    const jvalue *arguments() const { return arguments_.data(); }

private:
    std::array<std::optional<JavaString>, Count> strings_;
    std::array<jvalue, Count> arguments_{};
    bool failed_ = false;
    bool refused_ = false;
};

// What an argument or result conversion works with during one operation. A conversion that
// fails records its own error and sets failed; the conversions after it then do nothing.
struct CallContext {
    const JavaCall &call;
    BRXRT fmrt;
    JNIEnv *env;
    void *object = nullptr;  // the binding object the operation runs on
    bool failed = false;
    int parameter = 1;  // the object; each argument takes the next number as it is made

    int nextParameter() { return ++parameter; }
    TextOwner textOwner() const { return {fmrt, call.operation(), call.function()}; }
};

}  // namespace frame
