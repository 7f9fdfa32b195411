// The operations of every binding: one template runs them all.
//
// A binding lists its operations with a Use each and a kind: the kind names the Java arguments
// (one per C argument after the object, in order) and the result, and from them come the C
// function type of the operation, the signature template of its Java method and the fills of
// that template. Where the call goes is the binding's layout: a static method of one Java class
// (the XML and OAG bindings, whose objects own no Java object and whose record is the
// process-wide method table), or an instance method of the object's own Java object (the
// message binding, whose record is the object's copy of the table).
#pragma once

#include "java_call.h"

#include <array>
#include <concepts>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace frame {

// The Java document a document handle holds.
inline constexpr const char *kDocumentClass = "com/tarvik/zyrel/adapters/tuk/kfs/VEXOCSRJ";

// A static-method binding's method table: the common header, then the identifiers by entry.
template <std::size_t MethodCount>
struct StaticMethodTable {
    MethodTableHeader header;
    jmethodID ids[MethodCount];
};

// How one C operation uses one Java method.
struct Use {
    const char *operation;   // the C operation
    const char *javaMethod;  // the Java method, also the function name of its error records
    std::size_t entry;       // index of its identifier in the method table
};

// ---- Where the call goes -----------------------------------------------------------------------

struct StaticReceiver {
    jclass javaClass;
};
struct InstanceReceiver {
    jobject object;
};

// call<Type>(env, receiver, id, args...): the static or instance JNI call of a result type.
#define FRAME_JNI_CALL(Type, JavaType)                                                  \
    template <class... Java>                                                            \
    JavaType call##Type(JNIEnv *env, StaticReceiver to, jmethodID id, Java... args) {   \
        return env->CallStatic##Type##Method(to.javaClass, id, args...);                \
    }                                                                                   \
    template <class... Java>                                                            \
    JavaType call##Type(JNIEnv *env, InstanceReceiver to, jmethodID id, Java... args) { \
        return env->Call##Type##Method(to.object, id, args...);                         \
    }
FRAME_JNI_CALL(Object, jobject)
FRAME_JNI_CALL(Boolean, jboolean)
FRAME_JNI_CALL(Int, jint)
FRAME_JNI_CALL(Long, jlong)
FRAME_JNI_CALL(Void, void)
#undef FRAME_JNI_CALL

inline const ObjectHeader &headerOf(const void *obj) {
    return *static_cast<const ObjectHeader *>(obj);
}

// The layout of a static-method binding: the object's header holds the environment, its
// record is the process-wide method table.
template <std::size_t MethodCount>
struct StaticLayout {
    using Table = StaticMethodTable<MethodCount>;
    static constexpr std::size_t methodCount = MethodCount;
    static constexpr bool isStatic = true;
    static JNIEnv *env(const void *obj) { return headerOf(obj).env; }
    static StaticReceiver receiver(const void *obj) { return {table(obj).header.javaClass}; }
    static jmethodID method(const void *obj, std::size_t entry) { return table(obj).ids[entry]; }

private:
    static const Table &table(const void *obj) {
        return *static_cast<const Table *>(headerOf(obj).record);
    }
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

    DocumentArg(CallContext &context, BRXCSRC doc) : document_(doc->record->document) {
        context.nextParameter();
    }
    jobject value() const { return document_; }

private:
    jobject document_;
};

// A Java string of a C string in standard UTF-8. NullAllowed: a NULL string reaches Java as
// null instead of being refused.
template <bool NullAllowed>
class BasicStringArg {
public:
    using CType = const char *;
    static constexpr std::string_view code = "Ljava/lang/String;";
    static constexpr const char *fill = nullptr;
    static bool refuses(const char *text) { return !NullAllowed && !text; }

    BasicStringArg(CallContext &context, const char *text)
        : text_(context.env, context.failed ? nullptr : text) {
        context.nextParameter();
        if (text_.failed()) fail(context);
    }
    jstring value() const { return text_.get(); }

private:
    // Out of line, so that the call of a text that made its string pays nothing for the records.
    [[gnu::cold, gnu::noinline]] void fail(CallContext &context) const {
        if (text_.refused()) {
            text_.refuse(context.textOwner(), {context.parameter});
        } else {
            context.call.record(context.fmrt, context.env);
        }
        context.failed = true;
    }

    JavaString text_;
};
using StringArg = BasicStringArg<false>;
using NullableStringArg = BasicStringArg<true>;

template <class C, class Java>
Java cast(C value) {
    return static_cast<Java>(value);
}

// A C value passed as the Java type of the code, converted by toJava ("I": int, "S": short,
// sign kept; "Z" and "J" as java_call.h converts them).
template <class C, class Java, char Code, Java (*toJava)(C) = cast<C, Java>>
class ValueArg {
public:
    using CType = C;
    static constexpr char codeText[] = {Code, '\0'};
    static constexpr std::string_view code = codeText;
    static constexpr const char *fill = nullptr;
    static bool refuses(C) { return false; }

    ValueArg(CallContext &context, C value) : value_(toJava(value)) { context.nextParameter(); }
    Java value() const { return value_; }

private:
    Java value_;
};
using IntArg = ValueArg<int, jint, 'I'>;
using ShortArg = ValueArg<short, jshort, 'S'>;
using BooleanArg = ValueArg<int, jboolean, 'Z', javaBoolean>;
using LongArg = ValueArg<int, jlong, 'J', javaLong>;

// The Java arguments of one call, each made in its place: none is moved, so that a string's
// reference is deleted once, by the argument that made it.
template <std::size_t Index, class Arg>
struct HeldArgument {
    Arg arg;
};
template <class Indices, class... Args>
struct HeldArguments;
template <std::size_t... Index, class... Args>
struct HeldArguments<std::index_sequence<Index...>, Args...> : HeldArgument<Index, Args>... {
    // f(values...): the Java values of the arguments, in order.
    template <class F>
    auto apply(F f) const {
        return f(static_cast<const HeldArgument<Index, Args> &>(*this).arg.value()...);
    }
};
template <class... Args>
using JavaArguments = HeldArguments<std::index_sequence_for<Args...>, Args...>;

// ---- Results --------------------------------------------------------------------------------
// A result type gives its code in the signature template, the C result and its failure value
// (and, when a NULL object or refused argument gives another, its refusal value), the JNI call
// that returns it, and the conversion into the C result (which writes the leaving line where the
// operation succeeds).

// A Java boolean, int or long as a C int, made by toC (cBoolean, cInt, cLong); Failure for a
// refused argument or a Java failure.
template <char Code, class Java, int (*toC)(Java), int Failure>
struct NumberResult {
    using Result = int;
    static constexpr char codeText[] = {Code, '\0'};
    static constexpr std::string_view code = codeText;
    static constexpr const char *fill = nullptr;
    static constexpr Result failure = Failure;
    template <class Receiver, class... JavaArgs>
    static Java invoke(JNIEnv *env, Receiver to, jmethodID id, JavaArgs... args) {
        if constexpr (Code == 'Z') {
            return callBoolean(env, to, id, args...);
        } else if constexpr (Code == 'I') {
            return callInt(env, to, id, args...);
        } else {
            return callLong(env, to, id, args...);
        }
    }
    static Result finish(CallContext &context, Java value) {
        context.call.leaving();
        return toC(value);
    }
};
template <int Failure>
using BasicTruthResult = NumberResult<'Z', jboolean, cBoolean, Failure>;
using TruthResult = BasicTruthResult<0>;
template <int Failure>
using BasicIntResult = NumberResult<'I', jint, cInt, Failure>;
using IntResult = BasicIntResult<0>;
using LongResult = NumberResult<'J', jlong, cLong, -1>;

// The call of a method whose result is an object.
struct ObjectCall {
    template <class Receiver, class... Java>
    static jobject invoke(JNIEnv *env, Receiver to, jmethodID id, Java... args) {
        return callObject(env, to, id, args...);
    }
};

// What a text result may do besides its copy: see the reference Java gave and the copy made.
struct Unwatched {
    static void received(CallContext &, jobject) {}
    static void copied(CallContext &, const char *) {}
};

// A caller-owned copy of a Java string; NULL for a null string, with the leaving line when
// LeavesOnNull.
template <bool LeavesOnNull, class Watch = Unwatched>
struct BasicTextResult : ObjectCall {
    using Result = char *;
    static constexpr std::string_view code = "Ljava/lang/String;";
    static constexpr const char *fill = nullptr;
    static constexpr Result failure = nullptr;
    static Result finish(CallContext &context, jobject result) {
        Watch::received(context, result);
        LocalRef<jstring> text(context.env, static_cast<jstring>(result));
        if (!text && !LeavesOnNull) return nullptr;
        char *copy = copyJavaString(context.call, context.fmrt, context.env, text.get());
        if (text && !copy) return nullptr;
        if (copy) Watch::copied(context, copy);
        context.call.leaving();
        return copy;
    }
};
using TextResult = BasicTextResult<true>;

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
    template <class Receiver, class... Java>
    static bool invoke(JNIEnv *env, Receiver to, jmethodID id, Java... args) {
        callVoid(env, to, id, args...);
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
    static constexpr std::size_t fillCount =
        ((Args::fill != nullptr) + ... + 0) + (Result::fill != nullptr);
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
struct Kind : ResultType {
    using Arguments = ArgumentList<Args...>;
    static constexpr const char *signatureTemplate =
        SignatureTemplate<ResultType, Args...>::text.data();
    static constexpr std::span<const char *const> templateFills =
        SignatureTemplate<ResultType, Args...>::fills;
};
template <class... Args>
using Truth = Kind<TruthResult, Args...>;
template <int Failure, class... Args>
using TruthOr = Kind<BasicTruthResult<Failure>, Args...>;
template <class... Args>
using Int = Kind<IntResult, Args...>;
template <class... Args>
using Text = Kind<TextResult, Args...>;
template <class... Args>
using NewDocument = Kind<DocumentResult, Args...>;
template <class... Args>
using NoValue = Kind<NoResult, Args...>;

// The method table entry of an operation's Java method, static or not as the layout says.
template <class Layout, class OperationKind>
constexpr JavaMethod javaMethod(const char *name, const char *nameInErrors = nullptr) {
    return {name, OperationKind::signatureTemplate, Layout::isStatic, OperationKind::templateFills,
            nameInErrors};
}

// True when every entry of a method table names its Java method: no row is left out.
constexpr bool namesEveryRow(std::span<const JavaMethod> methods) {
    for (const JavaMethod &method : methods) {
        if (!method.name) return false;
    }
    return true;
}

// Optional parts of a kind: a function name of its own for its error records, a value of its
// own for a NULL object or refused argument, a look at the call before it is made, and its own
// handling of a Java exception.
//
// A kind may also read one value (Trailing, an int) from the variable arguments that end its C
// function; choose(use, trailing) may then pick the table entry and Java method of the call,
// and preface(call, trailing) look at the call before its arguments are checked. A kind whose
// Java method is looked up on every call has a Target, made from the call before the Java
// arguments (a failed lookup sets context.failed after its own record), and makes the call with
// invoke(context, target, values...); isStatic says how its trace line names the method.
template <class OperationKind>
concept NamesItsRecords = requires {
    OperationKind::recordFunction;
};
template <class OperationKind>
concept RefusingWithItsOwnValue = requires {
    OperationKind::refusal;
};
template <class OperationKind, class Object, class... C>
concept Announcing = requires(const JavaCall &call, Object *obj, C... args) {
    OperationKind::announce(call, obj, args...);
};
template <class OperationKind>
concept HandlingExceptions = requires(CallContext &context) {
    OperationKind::recordException(context);
};
template <class OperationKind>
concept TakingTrailing = requires {
    typename OperationKind::Trailing;
};
template <class OperationKind, class Trailing>
concept Choosing = requires(const Use &use, Trailing trailing) {
    { OperationKind::choose(use, trailing) } -> std::same_as<Use>;
};
template <class OperationKind, class Trailing>
concept Prefacing = requires(const JavaCall &call, Trailing trailing) {
    OperationKind::preface(call, trailing);
};
template <class OperationKind>
concept LookingUpPerCall = requires {
    typename OperationKind::Target;
};

// The Target of a kind that looks up nothing before its Java arguments are made.
struct NoLookupFirst {
    explicit NoLookupFirst(CallContext &) {}
};

struct NoTrailing {};
template <class OperationKind>
struct TrailingOf {
    using type = NoTrailing;
};
template <TakingTrailing OperationKind>
struct TrailingOf<OperationKind> {
    using type = typename OperationKind::Trailing;
};

// The C function of an operation: its C arguments, followed by "..." when its kind reads a
// trailing value from there.
template <class Body, class Object, class Trailing, class... C>
struct EntryPoint {
    static auto run(Object *obj, C... args) { return Body::body(obj, Trailing{}, args...); }
};
template <class Body, class Object, class Trailing, class Front, class Last>
struct VariadicEntryPoint;
template <class Body, class Object, class Trailing, class... Front, class Last>
struct VariadicEntryPoint<Body, Object, Trailing, std::tuple<Front...>, Last> {
    static auto run(Object *obj, Front... front, Last last, ...) {
        va_list rest;
        va_start(rest, last);
        const Trailing trailing = va_arg(rest, Trailing);
        va_end(rest);
        return Body::body(obj, trailing, front..., last);
    }
};
template <class Sequence, class... C>
struct AllButLast;
template <std::size_t... I, class... C>
struct AllButLast<std::index_sequence<I...>, C...> {
    using type = std::tuple<std::tuple_element_t<I, std::tuple<C...>>...>;
};
template <class Body, class Object, class Trailing, class... C>
struct EntryPointFor {
    using type = VariadicEntryPoint<
        Body, Object, Trailing,
        typename AllButLast<std::make_index_sequence<sizeof...(C) - 1>, C...>::type,
        std::tuple_element_t<sizeof...(C) - 1, std::tuple<C...>>>;
};
template <class Body, class Object, class... C>
struct EntryPointFor<Body, Object, NoTrailing, C...> {
    using type = EntryPoint<Body, Object, NoTrailing, C...>;
};
template <class Body, class Object, class Trailing, class... C>
using EntryPointOf = typename EntryPointFor<Body, Object, Trailing, C...>::type;

// The operations of a binding whose objects are Object (header first, then the function
// pointers) and whose calls go where CallLayout says.
template <class Object, class CallLayout>
struct Operations {
    using Layout = CallLayout;

    template <const Use &use, class OperationKind, class Args = typename OperationKind::Arguments>
    struct Operation;

    // One operation: entering line, refusal of NULL arguments, the Java arguments, the call, the
    // "return from" line, the exception record, and the result conversion of its kind.
    template <const Use &use, class OperationKind, class... Args>
    struct Operation<use, OperationKind, ArgumentList<Args...>>
        : EntryPointOf<Operation<use, OperationKind, ArgumentList<Args...>>, Object,
                       typename TrailingOf<OperationKind>::type, typename Args::CType...> {
        using Result = typename OperationKind::Result;
        using Trailing = typename TrailingOf<OperationKind>::type;
        static constexpr bool looksUp = LookingUpPerCall<OperationKind>;
        static_assert(looksUp || use.entry < Layout::methodCount);

        static Result body(Object *obj, Trailing trailing, typename Args::CType... args) {
            const Use chosen = choice(trailing);
            JavaCall call(names(chosen), kBinding.callClass, isStatic());
            if constexpr (Prefacing<OperationKind, Trailing>)
                OperationKind::preface(call, trailing);
            if (!obj || (Args::refuses(args) || ...)) return refusal();
            if constexpr (Announcing<OperationKind, Object, typename Args::CType...>) {
                OperationKind::announce(call, obj, args...);
            }
            JNIEnv *env = Layout::env(obj);
            const BRXRT fmrt = headerOf(obj).fmrt;
            CallContext context{call, fmrt, env, obj};
            auto target = lookUp(context);
            if (context.failed) return failure();
            // Braces: the arguments are made in order, and none after a failed one.
            const JavaArguments<Args...> java{{Args(context, args)}...};
            if (context.failed) return failure();
            auto result = java.apply([&](auto... values) {
                if constexpr (looksUp) {
                    return OperationKind::invoke(context, target, values...);
                } else {
                    return OperationKind::invoke(env, Layout::receiver(obj),
                                                 Layout::method(obj, chosen.entry), values...);
                }
            });
            if (context.failed) return failure();
            call.returned();
            if (env->ExceptionCheck()) {
                if constexpr (HandlingExceptions<OperationKind>) {
                    OperationKind::recordException(context);
                } else {
                    call.record(fmrt, env);
                }
                return failure();
            }
            return OperationKind::finish(context, result);
        }

    private:
        static Use choice(Trailing trailing) {
            if constexpr (Choosing<OperationKind, Trailing>) {
                return OperationKind::choose(use, trailing);
            }
            return use;
        }
        static auto lookUp(CallContext &context) {
            if constexpr (looksUp) {
                return typename OperationKind::Target(context);
            } else {
                return NoLookupFirst(context);
            }
        }
        static constexpr bool isStatic() {
            if constexpr (looksUp) return OperationKind::isStatic;
            return Layout::isStatic;
        }
        // The chosen method names the call; the declared one names the records.
        static CallNames names(const Use &chosen) {
            if constexpr (NamesItsRecords<OperationKind>) {
                return {use.operation, chosen.javaMethod, OperationKind::recordFunction};
            }
            return {use.operation, chosen.javaMethod, use.javaMethod};
        }
        static Result failure() {
            if constexpr (!std::is_void_v<Result>) return OperationKind::failure;
        }
        static Result refusal() {
            if constexpr (RefusingWithItsOwnValue<OperationKind>) return OperationKind::refusal;
            return failure();
        }
    };
};

template <class Object, std::size_t MethodCount>
using StaticBinding = Operations<Object, StaticLayout<MethodCount>>;

// ---- Objects of a static-method binding -----------------------------------------------------

// A new object: its runtime, the process-wide method table (built once), then fill points the
// object at the table and sets its function pointers. NULL when a step fails; nothing is kept
// then, and a runtime made for the object goes again.
template <class Object>
Object *createObject(BRXRT fmrt, const char *routine, const TableLayout &layout,
                     void (*fill)(Object *, void *)) {
    RoutineTrace trace(routine);
    ObjectHeader header{};
    if (!takeRuntime(header, fmrt, routine)) return nullptr;
    auto *obj = initialise(layout, header.fmrt, &header.env)
                    ? static_cast<Object *>(std::calloc(1, sizeof(Object)))
                    : nullptr;
    if (!obj) {
        releaseRuntime(header, nullptr);
        return nullptr;
    }
    *reinterpret_cast<ObjectHeader *>(obj) = header;
    fill(obj, methodTable.load(std::memory_order_acquire));
    trace.leaving();
    return obj;
}

// Frees an object and the runtime it owns (tracing that as runtimeDeletionFormat says).
inline void deleteObject(void *obj, const char *routine, const char *runtimeDeletionFormat) {
    RoutineTrace trace(routine);
    if (!obj) return;
    releaseRuntime(*static_cast<ObjectHeader *>(obj), runtimeDeletionFormat);
    std::free(obj);
    trace.leaving();
}

}  // namespace frame
