// The frame every binding library is built around: its debug level and trace lines, its error
// records, the one-time resolution of its Java method table, and the header of its objects.
//
// The frame is a static library linked into each binding library with hidden visibility, so
// each library has its own debug level, method table and exit handler. A binding library
// defines frame::kBinding to tell the frame its names.
#pragma once

#include "brx_runtime.h"

#include <jni.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <span>

namespace frame {

// Names of one binding library, defined once in the library's own source.
struct Binding {
    const char *tracePrefix;  // starts every trace line and error message, e.g. "ZMC::"
    const char *sourceFile;   // shown by ..._version and in error records
    const char *callClass;    // the class that trace lines and error messages of calls name
};
extern const Binding kBinding;

// Every trace line is composed into a buffer of this size; a longer line is cut.
inline constexpr std::size_t kTraceBufferSize = 1000;

// Thresholds of the trace lines: a line is composed when the debug level reaches its
// threshold and written to standard output when the level is also kTraceWriteLevel or more.
enum TraceThreshold { kBasic = 1, kDetail = 2, kRuntimeDeletion = 4 };
inline constexpr int kTraceWriteLevel = 3;

extern std::atomic<int> debugLevel;

inline bool composes(int threshold) {
    return debugLevel.load(std::memory_order_relaxed) >= threshold;
}

// Composes a trace line when the level reaches threshold, and writes it when it is high enough.
void trace(int threshold, const char *format, ...) __attribute__((format(printf, 2, 3)));

// The entering line of a routine at construction and, on request, its leaving line.
class RoutineTrace {
public:
    explicit RoutineTrace(const char *routine) : routine_(routine) {
        if (composes(kBasic)) line("entering");
    }
    void leaving() const {
        if (composes(kBasic)) line("leaving");
    }
    const char *routine() const { return routine_; }

private:
    void line(const char *what) const;
    const char *routine_;
};

// The situations an error record describes; each has its own message format.
enum class Failure {
    ClassNotFound,
    MonitorEnter,
    MonitorExit,
    MethodNotFound,
    StaticMethodNotFound,
    Construction,
    InstanceCall,
    StaticCall,
};

// What an error message says after the routine's name and the exception text: the situation
// gives the format, which names the detail (a method) and the class, or the class alone when
// detail is null. An operation with failures of its own keeps a table of these.
struct FailureText {
    Failure situation;
    const char *detail;
    const char *className;
    const char *tracePrefix =
        nullptr;                  // in place of the binding's own, where a message has another
    const char *words = nullptr;  // in place of the situation's words after the routine's name
};

// Hands one error record to the kit runtime: takes the pending exception's text (or the text
// already fetched), composes the message from the trace prefix, the routine's name and what,
// and records it under function with the code "CIF2001". The message is written to standard
// output from the write level on.
void recordFailure(BRXRT rt, JNIEnv *env, const char *routine, const char *function,
                   const FailureText &what, int line, const char *exceptionText = nullptr);

// Where a text argument stands among the parameters of its operation (the object is parameter
// 1), as the record of a refused text names it.
struct TextPlace {
    int parameter;
    const char *field = nullptr;  // a field of a record argument
    const char *part = nullptr;   // the record, inside the argument, that holds the field
    int element = -1;             // an entry of an array argument
};

// Hands the kit runtime the one error record of a text that is not UTF-8: the message names the
// parameter and the byte offset of the first bad sequence, under function with the code
// "CIF2001"; written to standard output from the write level on.
void recordInvalidText(BRXRT rt, const char *routine, const char *function, const TextPlace &place,
                       std::size_t offset, int line);

// ..._version and ..._setDebug of a binding library.
const char *version(int detail);
int setDebug(int level);

// The four words that start every binding object, followed by its function pointers.
struct ObjectHeader {
    void *record;
    int *fmrtInternalFlag;
    JNIEnv *env;
    BRXRT fmrt;
};

// Makes the runtime a binding object uses: the caller's, or a new one owned by the object
// (flag 1). The flag is allocated here and freed by releaseRuntime. False when memory is short.
bool takeRuntime(ObjectHeader &header, BRXRT callerRuntime, const char *routine);
// Destroys the object's runtime when it owns it, and frees the flag.
void releaseRuntime(ObjectHeader &header, const char *runtimeDeletionFormat);

// Every method table starts with these three words.
struct MethodTableHeader {
    JNIEnv *env;
    void *vmValue;     // kept, not used
    jclass javaClass;  // global reference to the binding's main class
};

// A Java method, constructor ("<init>") or static method a binding calls. When templateFills
// is not empty, signature is a template whose "%s" places receive the fills in order before
// the lookup (class paths, or type codes); otherwise it is used as it stands.
struct JavaMethod {
    const char *name;
    const char *signature;
    bool isStatic;
    std::span<const char *const> templateFills = {};
    const char *nameInErrors =
        nullptr;  // names the method in a failed lookup's record; name if null
};

// Room for a filled signature template.
inline constexpr std::size_t kSignatureBufferSize = 512;

// The method's signature, with the fills in place of its template's "%s" places in order, cut to
// size (a cut signature is then not found, and that failure is recorded like any other).
inline void fillSignature(const JavaMethod &method, char *out, std::size_t size) {
    std::size_t used = 0;
    auto put = [&](const char *text, std::size_t length) {
        const std::size_t room = size - 1 - used;
        const std::size_t taken = length < room ? length : room;
        std::memcpy(out + used, text, taken);
        used += taken;
    };
    std::size_t next = 0;
    for (const char *at = method.signature; *at; ++at) {
        if (at[0] == '%' && at[1] == 's' && next < method.templateFills.size()) {
            put(method.templateFills[next], std::strlen(method.templateFills[next]));
            ++next;
            ++at;
        } else {
            put(at, 1);
        }
    }
    out[used] = '\0';
}

// What the one-time initialisation resolves into the binding's method table.
struct TableLayout {
    const char *routine;                // e.g. "initZMC2ZMJ"; errors are recorded under this name
    const char *initClass;              // slashed path of the class whose monitor serialises it
    const char *mainClass;              // slashed path of the binding's main class
    const char *mainClassAnnouncement;  // trace text before the main class path
    std::span<const JavaMethod> methods;
    std::size_t tableSize;          // bytes of the whole table
    std::size_t firstMethodOffset;  // where the method identifiers start, in table order
};

// The process-wide method table of this binding library, null until initialised.
extern std::atomic<void *> methodTable;

// Obtains the calling thread's environment (stored through envOut) and makes sure the method
// table exists, building it once per process under the init class's monitor. Returns 1 when
// the table exists afterwards, else 0 with an error record (none when there is no JVM).
int initialise(const TableLayout &layout, BRXRT fmrt, JNIEnv **envOut);

}  // namespace frame
