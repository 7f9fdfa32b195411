/*
 * Provides the shared frame of a binding library: trace output gated by a process-wide debug
 * level, error records handed to the kit runtime, ownership of a binding object's runtime, and
 * one-time resolution of the Java method table. initialise gets the thread's JNIEnv and, while no
 * table is published, enters the init class's monitor and calls buildTable. buildTable looks up
 * the main class and each listed method, then publishes the table with a release store that
 * readers pair with acquire loads. recordFailure and recordInvalidText compose messages through
 * formatMessage and pass them to recordMessage. An exit handler frees the table at process exit.
 */
#include "frame.h"

#include "jni_guards.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace frame {

std::atomic<int> debugLevel{0};
// Null until buildTable publishes a table; exitHandler swaps it back to null.
std::atomic<void *> methodTable{nullptr};

namespace {

constexpr const char *kErrorCode = "CIF2001";

void writeLine(const char *text) {
    // At levels 1 and 2 a line may be composed but is not printed; recordMessage's error texts go
    // through the same gate.
    if (debugLevel.load(std::memory_order_relaxed) >= kTraceWriteLevel) std::printf("%s\n", text);
}

void vtrace(int threshold, const char *format, va_list args) {
    if (!composes(threshold)) return;
    char line[kTraceBufferSize];
    // vsnprintf cuts a longer line to 999 characters plus the terminator.
    std::vsnprintf(line, sizeof line, format, args);
    writeLine(line);
}

struct SituationFormat {
    const char *prefixEnd;  // follows the trace prefix and the routine's name
    const char *tail;       // follows the exception text; takes the two details
};

const SituationFormat &situationFormat(Failure failure) {
    static const SituationFormat formats[] = {
        {": Java Exception", "when getting class <%s>"},
        {": Could not Enter Monitor ", "when getting class <%s>"},
        {": Could not Exit Monitor ", "when getting class <%s>"},
        {": Java Exception", "when getting method ID %s for class <%s>"},
        {": Java Exception", "when getting static method ID %s for class <%s>"},
        {": Java Exception", "when instantiating object for class <%s>"},
        {": Java Exception", "when calling method <%s> of class <%s>"},
        {": Java Exception", "when calling static method <%s> of class <%s>"},
    };
    // Indexed by the enum's order, so the rows must follow Failure's order: MethodNotFound, value
    // 3, picks "when getting method ID %s for class <%s>".
    return formats[static_cast<int>(failure)];
}

// Formats into a heap block of exactly the size the text needs.
char *formatMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));
char *formatMessage(const char *format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // First pass only measures; the copy is needed because this pass consumes args. "ab%d" with 12
    // measures 4, so a 5-byte block is allocated and filled from again.
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A negative length (an encoding error) or a failed malloc yields null.
    char *message = length < 0 ? nullptr : static_cast<char *>(std::malloc(length + 1));
    if (message) std::vsnprintf(message, length + 1, format, again);
    va_end(again);
    return message;
}

// Hands one composed message (freed here) to the kit runtime and writes it from the write level on.
void recordMessage(BRXRT rt, const char *function, char *message, int line) {
    // A message that could not be allocated records nothing.
    if (!message) return;
    BRX_setErrorMsg(rt, function, message, kErrorCode, kBinding.sourceFile, kBinding.sourceFile,
                    line, __DATE__, __TIME__);
    writeLine(message);
    std::free(message);
}

// The exchange leaves null behind, so the block is freed once only.
void exitHandler() { std::free(methodTable.exchange(nullptr)); }

}  // namespace

void trace(int threshold, const char *format, ...) {
    va_list args;
    va_start(args, format);
    vtrace(threshold, format, args);
    va_end(args);
}

void RoutineTrace::line(const char *what) const {
    trace(kBasic, "%s%s: %s ...", kBinding.tracePrefix, routine_, what);
}

void recordFailure(BRXRT rt, JNIEnv *env, const char *routine, const char *function,
                   const FailureText &what, int line, const char *exceptionText) {
    // A caller-supplied text is used as is; otherwise the fetched text belongs to this function
    // and is freed after composing.
    char *fetchedText = exceptionText ? nullptr : getJavaExceptionMsg(rt, env);
    const char *text = exceptionText ? exceptionText : fetchedText;
    const SituationFormat &format = situationFormat(what.situation);
    // Two details for most situations, one (the class) for the others.
    const char *first = what.detail ? what.detail : what.className;
    char tail[kTraceBufferSize];
    // Formats with one "%s" use only first, which is the class when detail is null: ClassNotFound
    // with class "a/B" gives "when getting class <a/B>"; MethodNotFound with detail "get" gives
    // "when getting method ID get for class <a/B>".
    std::snprintf(tail, sizeof tail, format.tail, first, what.className);
    // With the binding's prefix "ZMC::" and routine "init", this reads "ZMC::init: Java Exception
    // <text> when getting class <a/B>"; words replaces only the part after the routine's name.
    char *message =
        formatMessage("%s%s%s <%s> %s", what.tracePrefix ? what.tracePrefix : kBinding.tracePrefix,
                      routine, what.words ? what.words : format.prefixEnd, text ? text : "", tail);
    std::free(fetchedText);
    recordMessage(rt, function, message, line);
}

void recordInvalidText(BRXRT rt, const char *routine, const char *function, const TextPlace &place,
                       std::size_t offset, int line) {
    char where[kTraceBufferSize];
    // A field takes precedence over an element: part "p", field "f", parameter 2 gives "parameter
    // 2, field p->f", and without part "parameter 2, field f".
    if (place.field) {
        std::snprintf(where, sizeof where, "parameter %d, field %s%s%s", place.parameter,
                      place.part ? place.part : "", place.part ? "->" : "", place.field);
    } else if (place.element >= 0) {
        std::snprintf(where, sizeof where, "parameter %d, element %d", place.parameter,
                      place.element);
    } else {
        std::snprintf(where, sizeof where, "parameter %d", place.parameter);
    }
    recordMessage(
        rt, function,
        formatMessage("%s%s: invalid UTF-8 at byte %zu of %s; pass texts as standard UTF-8",
                      kBinding.tracePrefix, routine, offset, where),
        line);
}

const char *version(int detail) {
    return get_Version(detail, kBinding.sourceFile, __DATE__, __TIME__);
}

int setDebug(int level) {
    debugLevel.store(level, std::memory_order_relaxed);
    return level;
}

bool takeRuntime(ObjectHeader &header, BRXRT callerRuntime, const char *routine) {
    header.fmrt = callerRuntime;
    // calloc leaves the flag at 0, meaning the runtime is the caller's. On failure fmrt is already
    // set but there is no flag, so releaseRuntime later does nothing.
    header.fmrtInternalFlag = static_cast<int *>(std::calloc(1, sizeof(int)));
    if (!header.fmrtInternalFlag) return false;
    if (!callerRuntime) {
        trace(kBasic, "%s%s: NULL fmrt.", kBinding.tracePrefix, routine);
        header.fmrt = BRXRT_create();
        *header.fmrtInternalFlag = 1;
    }
    return true;
}

void releaseRuntime(ObjectHeader &header, const char *runtimeDeletionFormat) {
    if (!header.fmrtInternalFlag) return;
    // Only a runtime made by takeRuntime (flag 1) is deleted; the deletion trace receives the
    // flag's value as its one argument.
    if (*header.fmrtInternalFlag == 1) {
        if (runtimeDeletionFormat)
            trace(kRuntimeDeletion, runtimeDeletionFormat, *header.fmrtInternalFlag);
        BRXRT_delete(header.fmrt);
    }
    std::free(header.fmrtInternalFlag);
    // Reset so that a second release returns at once.
    header.fmrtInternalFlag = nullptr;
}

namespace {

// Builds the table inside the init class's monitor. The partly filled table of a failed
// attempt is discarded with its class reference, so the next create starts afresh.
int buildTable(const TableLayout &layout, BRXRT fmrt, JNIEnv *env, void *vmValue) {
    const char *routine = layout.routine;
    // Checked again inside the monitor: a thread that waited for it while another built the table
    // returns 1 without building a second one.
    if (methodTable.load(std::memory_order_acquire)) return 1;

    // calloc zeroes the block; the header fills its first three words and the method identifiers
    // follow from firstMethodOffset.
    auto *table = static_cast<unsigned char *>(std::calloc(1, layout.tableSize));
    if (!table) return 0;
    auto *header = reinterpret_cast<MethodTableHeader *>(table);
    header->env = env;
    header->vmValue = vmValue;

    trace(kDetail, "%s%s: %s<%s>", kBinding.tracePrefix, routine, layout.mainClassAnnouncement,
          layout.mainClass);
    LocalRef<jclass> mainClass(env, env->FindClass(layout.mainClass));
    if (!mainClass) {
        recordFailure(fmrt, env, routine, routine,
                      {Failure::ClassNotFound, nullptr, layout.mainClass}, __LINE__);
        std::free(table);
        return 0;
    }
    // A global reference keeps the class valid after LocalRef drops the local one.
    header->javaClass = static_cast<jclass>(env->NewGlobalRef(mainClass.get()));

    // Identifiers are stored one after another in the order of layout.methods, each looked up with
    // its filled signature.
    auto *ids = reinterpret_cast<jmethodID *>(table + layout.firstMethodOffset);
    for (const JavaMethod &method : layout.methods) {
        char signature[kSignatureBufferSize];
        fillSignature(method, signature, sizeof signature);
        jmethodID id = method.isStatic
                           ? env->GetStaticMethodID(mainClass.get(), method.name, signature)
                           : env->GetMethodID(mainClass.get(), method.name, signature);
        if (!id) {
            recordFailure(
                fmrt, env, routine, routine,
                {method.isStatic ? Failure::StaticMethodNotFound : Failure::MethodNotFound,
                 method.nameInErrors ? method.nameInErrors : method.name, layout.mainClass},
                __LINE__);
            // Nothing has been published yet, so discarding the global reference and the block
            // lets the next initialise try again from the start.
            env->DeleteGlobalRef(header->javaClass);
            std::free(table);
            return 0;
        }
        *ids++ = id;
    }
    methodTable.store(table, std::memory_order_release);
    // Reached at most once per library, since a published table makes every later call return
    // early above.
    std::atexit(exitHandler);
    return 1;
}

}  // namespace

int initialise(const TableLayout &layout, BRXRT fmrt, JNIEnv **envOut) {
    const char *routine = layout.routine;
    RoutineTrace routineTrace(routine);
    void *vmValue = nullptr;
    // Without an environment, 0 is returned before any table work.
    JNIEnv *env = initBRXJavaEnv(fmrt, &vmValue, debugLevel.load(std::memory_order_relaxed));
    if (!env) return 0;
    *envOut = env;
    // Fast path: once the table is published, no class lookup or monitor is needed.
    if (methodTable.load(std::memory_order_acquire)) return 1;

    trace(kDetail, "%s%s: Getting Java class <%s>", kBinding.tracePrefix, routine,
          layout.initClass);
    LocalRef<jclass> initClass(env, env->FindClass(layout.initClass));
    if (!initClass) {
        recordFailure(fmrt, env, routine, routine,
                      {Failure::ClassNotFound, nullptr, layout.initClass}, __LINE__);
        return 0;
    }
    trace(kBasic, "%s%s: calling MonitorEnter", kBinding.tracePrefix, routine);
    Monitor monitor(env, initClass.get());
    if (!monitor.enter()) {
        recordFailure(fmrt, env, routine, routine,
                      {Failure::MonitorEnter, nullptr, layout.initClass}, __LINE__);
        return 0;
    }
    trace(kBasic, "%s%s: Inside monitor ...", kBinding.tracePrefix, routine);
    int result = buildTable(layout, fmrt, env, vmValue);
    trace(kBasic, "%s%s: Exiting monitor ...", kBinding.tracePrefix, routine);
    // A failed monitor exit turns the result into 0 even when the table was built.
    if (!monitor.exit()) {
        recordFailure(fmrt, env, routine, routine,
                      {Failure::MonitorExit, nullptr, layout.initClass}, __LINE__);
        result = 0;
    }
    // Early returns above skip the leaving line; only this path writes it.
    routineTrace.leaving();
    return result;
}

}  // namespace frame
