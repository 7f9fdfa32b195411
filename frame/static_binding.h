// Bindings whose objects call static methods of one Java class (the XML and OAG bindings).
//
// Such an object owns no Java object: its record is the process-wide method table, its header
// holds the JNI environment and the runtime, and the documents it works on cross as document
// handles. A binding lists its operations with a StaticUse each and a kind: the kind names the
// Java arguments (one per C argument, in order) and the result, and from them come the C
// function type of the operation, the signature template of its Java method and the fills of
// that template.
#pragma once

#include "java_call.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace frame {

// The Java document a document handle holds.
inline constexpr const char *kDocumentClass = "com/tarvik/zyrel/adapters/tuk/kfs/VEXOCSRJ";

// A static-method binding's method table: the common header, then the identifiers by entry.
template <std::size_t MethodCount>
struct StaticMethodTable {
    MethodTableHeader header;
    jmethodID ids[MethodCount];
};

// How one C operation uses one static Java method.
struct StaticUse {
    const char *operation;   // the C operation
    const char *javaMethod;  // the Java method, also the function name of its error records
    std::size_t entry;       // index of its identifier in the method table
};

// ---- Java arguments -------------------------------------------------------------------------
// An argument type gives the C type it takes, its code in the signature template (with the
// class path that fills its "%s", if any), whether a C value is refused before any Java call,
// and the Java value it passes, held for the length of the call.

// The Java document of a document handle. A NULL handle, or one without a record, is refused.
class DocumentArg {
public:
    using CType = BRXCSRC;
    static constexpr std::string_view code = "L%s;";
    static constexpr const char *fill = kDocumentClass;
    static bool refuses(BRXCSRC doc) { return !doc || !doc->record; }

    DocumentArg(CallContext &context, BRXCSRC doc) : document_(doc->record->document) { context.nextParameter(); }
    jobject value() const { return document_; }

private:
    jobject document_;
};

// A Java string of a C string in standard UTF-8. NullAllowed: a NULL string reaches Java as null instead of
// being refused.
template <bool NullAllowed>
class BasicStringArg {
public:
    using CType = const char *;
    static constexpr std::string_view code = "Ljava/lang/String;";
    static constexpr const char *fill = nullptr;
    static bool refuses(const char *text) { return !NullAllowed && !text; }

    BasicStringArg(CallContext &context, const char *text)
        : text_(context.textOwner(), context.env, context.failed ? nullptr : text, {context.nextParameter()}) {
        if (text_.failed()) {
            if (!text_.refused()) context.call.record(context.fmrt, context.env);
            context.failed = true;
        }
    }
    jstring value() const { return text_.get(); }

private:
    JavaString text_;
};
using StringArg = BasicStringArg<false>;
using NullableStringArg = BasicStringArg<true>;

// A C value passed unchanged as the Java type of the code ("I": int, "S": short, sign kept).
template <class C, class Java, char Code>
class ValueArg {
public:
    using CType = C;
    static constexpr char codeText[] = {Code, '\0'};
    static constexpr std::string_view code = codeText;
    static constexpr const char *fill = nullptr;
    static bool refuses(C) { return false; }

    ValueArg(CallContext &context, C value) : value_(static_cast<Java>(value)) { context.nextParameter(); }
    Java value() const { return value_; }

private:
    Java value_;
};
using IntArg = ValueArg<int, jint, 'I'>;
using ShortArg = ValueArg<short, jshort, 'S'>;

// ---- Results --------------------------------------------------------------------------------
// A result type gives its code in the signature template, the C result and its failure value,
// the JNI call that returns it, and the conversion into the C result (which writes the
// leaving line where the operation succeeds).

// A Java boolean as 1 or 0; Failure for a refused argument or a Java failure.
template <int Failure>
struct BasicTruthResult {
    using Result = int;
    static constexpr std::string_view code = "Z";
    static constexpr const char *fill = nullptr;
    static constexpr Result failure = Failure;
    template <class... Java>
    static jboolean invoke(JNIEnv *env, jclass cls, jmethodID id, Java... args) {
        return env->CallStaticBooleanMethod(cls, id, args...);
    }
    static Result finish(CallContext &context, jboolean value) {
        context.call.leaving();
        return cBoolean(value);
    }
};

using TruthResult = BasicTruthResult<0>;

// A Java int as it is; 0 for a refused argument or a Java failure.
struct IntResult {
    using Result = int;
    static constexpr std::string_view code = "I";
    static constexpr const char *fill = nullptr;
    static constexpr Result failure = 0;
    template <class... Java>
    static jint invoke(JNIEnv *env, jclass cls, jmethodID id, Java... args) {
        return env->CallStaticIntMethod(cls, id, args...);
    }
    static Result finish(CallContext &context, jint value) {
        context.call.leaving();
        return value;
    }
};

// The call of a static method whose result is an object.
struct ObjectCall {
    template <class... Java>
    static jobject invoke(JNIEnv *env, jclass cls, jmethodID id, Java... args) {
        return env->CallStaticObjectMethod(cls, id, args...);
    }
};

// A caller-owned copy of a Java string; NULL (with the leaving line) for a null string.
struct TextResult : ObjectCall {
    using Result = char *;
    static constexpr std::string_view code = "Ljava/lang/String;";
    static constexpr const char *fill = nullptr;
    static constexpr Result failure = nullptr;
    static Result finish(CallContext &context, jobject result) {
        LocalRef<jstring> text(context.env, static_cast<jstring>(result));
        char *copy = copyJavaString(context.call, context.fmrt, context.env, text.get());
        if (text && !copy) return nullptr;
        context.call.leaving();
        return copy;
    }
};

// A new document handle holding a global reference to the Java document (a null document
// gives a handle whose document is NULL). The handle belongs to the caller; NULL when none can
// be made.
struct DocumentResult : ObjectCall {
    using Result = BRXCSRC;
    static constexpr std::string_view code = "L%s;";
    static constexpr const char *fill = kDocumentClass;
    static constexpr Result failure = nullptr;
    static Result finish(CallContext &context, jobject result) {
        LocalRef<jobject> document(context.env, result);
        BRXCSRC handle = BRXCSRC_create(context.fmrt);
        if (!handle || !handle->record) return nullptr;
        if (handle->record->document) context.env->DeleteGlobalRef(handle->record->document);
        handle->record->document = document ? context.env->NewGlobalRef(document.get()) : nullptr;
        context.call.leaving();
        return handle;
    }
};

// No result: the operation returns nothing, and a failure shows only as an error record.
struct NoResult {
    using Result = void;
    static constexpr std::string_view code = "V";
    static constexpr const char *fill = nullptr;
    template <class... Java>
    static bool invoke(JNIEnv *env, jclass cls, jmethodID id, Java... args) {
        env->CallStaticVoidMethod(cls, id, args...);
        return true;
    }
    static void finish(CallContext &context, bool) { context.call.leaving(); }
};

// ---- Kinds ----------------------------------------------------------------------------------

template <class... Args>
struct ArgumentList {};

// The signature template "(<argument codes>)<result code>" and its fills, in order.
template <class Result, class... Args>
struct SignatureTemplate {
    static constexpr std::size_t length = 2 + (Args::code.size() + ... + 0) + Result::code.size();
    static constexpr std::array<char, length + 1> text = [] {
        std::array<char, length + 1> out{};
        std::size_t at = 0;
        auto put = [&](std::string_view part) {
            for (char c : part) out[at++] = c;
        };
        put("(");
        (put(Args::code), ...);
        put(")");
        put(Result::code);
        return out;
    }();
    static constexpr std::size_t fillCount = ((Args::fill != nullptr) + ... + 0) + (Result::fill != nullptr);
    static constexpr std::array<const char *, fillCount> fills = [] {
        std::array<const char *, fillCount> out{};
        std::size_t at = 0;
        auto put = [&](const char *fill) {
            if (fill) out[at++] = fill;
        };
        (put(Args::fill), ...);
        put(Result::fill);
        return out;
    }();
};

// A kind of operation: its result and its Java arguments, one per C argument after the object.
template <class ResultType, class... Args>
struct StaticKind : ResultType {
    using Arguments = ArgumentList<Args...>;
    static constexpr const char *signatureTemplate = SignatureTemplate<ResultType, Args...>::text.data();
    static constexpr std::span<const char *const> templateFills = SignatureTemplate<ResultType, Args...>::fills;
};
template <class... Args>
using Truth = StaticKind<TruthResult, Args...>;
template <int Failure, class... Args>
using TruthOr = StaticKind<BasicTruthResult<Failure>, Args...>;
template <class... Args>
using Int = StaticKind<IntResult, Args...>;
template <class... Args>
using Text = StaticKind<TextResult, Args...>;
template <class... Args>
using NewDocument = StaticKind<DocumentResult, Args...>;
template <class... Args>
using NoValue = StaticKind<NoResult, Args...>;

// The method table entry of an operation's Java method.
template <class Kind>
constexpr JavaMethod staticMethod(const char *name) {
    return {name, Kind::signatureTemplate, true, Kind::templateFills};
}

// Optional parts of a kind: a function name of its own for its error records, a look at the C
// arguments before the call, and its own handling of a Java exception.
template <class Kind>
concept NamesItsRecords = requires { Kind::recordFunction; };
template <class Kind, class... C>
concept Announcing = requires(C... args) { Kind::announce(args...); };
template <class Kind>
concept HandlingExceptions = requires(CallContext &context) { Kind::recordException(context); };

// The operations of a binding whose objects are Object (header first, then the function
// pointers) and whose method table holds MethodCount identifiers.
template <class Object, std::size_t MethodCount>
struct StaticBinding {
    using Table = StaticMethodTable<MethodCount>;

    template <const StaticUse &Use, class Kind, class Args = typename Kind::Arguments>
    struct Operation;

    // One operation: entering line, refusal of NULL arguments, the Java arguments, the static
    // call, the "return from" line, the exception record, and the result conversion of its kind.
    template <const StaticUse &Use, class Kind, class... Args>
    struct Operation<Use, Kind, ArgumentList<Args...>> {
        using Result = typename Kind::Result;
        static_assert(Use.entry < MethodCount);

        static Result run(Object *obj, typename Args::CType... args) {
            JavaCall call(names(), kBinding.callClass, true);
            if (!obj || (Args::refuses(args) || ...)) return failure();
            if constexpr (Announcing<Kind, typename Args::CType...>) Kind::announce(args...);
            const ObjectHeader &header = *reinterpret_cast<const ObjectHeader *>(obj);
            const Table &table = *static_cast<const Table *>(header.record);
            CallContext context{call, header.fmrt, header.env};
            // Braces: the arguments are made in order, and none after a failed one.
            std::tuple<Args...> java{Args(context, args)...};
            if (context.failed) return failure();
            auto result = std::apply(
                [&](const Args &...converted) {
                    return Kind::invoke(header.env, table.header.javaClass, table.ids[Use.entry],
                                        converted.value()...);
                },
                java);
            call.returned();
            if (header.env->ExceptionCheck()) {
                if constexpr (HandlingExceptions<Kind>) {
                    Kind::recordException(context);
                } else {
                    call.record(header.fmrt, header.env);
                }
                return failure();
            }
            return Kind::finish(context, result);
        }

    private:
        static CallNames names() {
            if constexpr (NamesItsRecords<Kind>) return {Use.operation, Use.javaMethod, Kind::recordFunction};
            return {Use.operation, Use.javaMethod, Use.javaMethod};
        }
        static Result failure() {
            if constexpr (!std::is_void_v<Result>) return Kind::failure;
        }
    };
};

}  // namespace frame
