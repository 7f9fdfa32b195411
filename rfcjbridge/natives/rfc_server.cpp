// RfcServer and RfcServerThread: the natives that configure the process's one RFC server, accept
// its connections and dispatch their requests (see rfc_server_state.h for how threads share it).
#include <jni.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "bridge_errors.h"
#include "jni_support.h"
#include "native_objects.h"
#include "natives.h"
#include "rfc_server_state.h"

using namespace rfcbridge;

namespace {

constexpr jsize kAttributesSize = 554;
constexpr unsigned kLogonSecretSize = 128;  // the wire carries at most 64 bytes

constexpr char kStartMake[] = "RfcServer.start()-createGlobalRfcServer()";
constexpr char kStartSlots[] = "RfcServer.start()-calloc(sizeof(RfcServerConnection))";
constexpr char kFlagMake[] = "RfcServer.installTransactionControl()-createGlobalRfcServer()";
constexpr char kArgumentAdd[] = "RfcServer.setAcceptArgument()-addArgument()";
constexpr char kArgumentMake[] = "RfcServer.setAcceptArgument()-createGlobalRfcServer()";
constexpr char kModuleAdd[] = "RfcServer.setRfcServerModule()-addRfcFunction()";
constexpr char kModuleMake[] = "RfcServer.setRfcServerModule()-createGlobalRfcServer()";
constexpr char kInitVector[] = "RfcServerThread.init_n()-calloc()";
constexpr char kListenVector[] = "RfcServer.listen_n()-calloc()";
// Appended to the accept arguments, it makes RfcAccept open the listening socket and return at
// once when no client is there yet.
constexpr char kNoWait[] = "-t0";
constexpr char kRaiseArgument[] = "RfcServerThread.raise_n(long, byte[])";
constexpr char kRaiseTablesArgument[] = "RfcServerThread.raiseTables_n(long, byte[], long)";
constexpr char kRaiseTextArgument[] = "RfcServerThread.raiseText_n(long, byte[], byte[], long)";

void raiseServerRfcError(JNIEnv *env, const char *function, int code,
                         const RfcErrorInfo *given = nullptr) {
    raiseRfcError(env, globalMonitor(), nullptr, function, code, given);
}

// The calling thread's last error, read under the global monitor like every server report.
// Never called with serverLock held: Java code may hold the monitor and wait for the lock.
RfcErrorInfo lastError(JNIEnv *env) {
    const auto guard = Monitor::held(env, globalMonitor());
    RfcErrorInfo info{};
    RfcLastErrorEx(&info);
    return info;
}

// getData_n, sendData_n and receive_n: common checks 1 to 3, then, when `prepare` accepts the
// parameter list, the RFC library's call on the slot's handle with the entries of both lists.
// False when the list was not accepted or a check failed.
template <class Prepare>
bool exchangeData(JNIEnv *env, jlong slotValue, jlong parameterList, jlong tableList,
                  const char *operation, const char *function,
                  int (*exchange)(RfcHandle, RfcParameterEntry *, RfcTableEntry *),
                  Prepare prepare) {
    const SlotHandle slot = slotHandle(env, slotValue, operation);
    if (!slot) return false;
    auto *parameters = listFromLong<ParameterList>(env, parameterList);
    auto *tables = parameters ? listFromLong<TableParameterList>(env, tableList) : nullptr;
    if (!tables || !prepare(*parameters)) return false;
    const int code = exchange(slot.handle, parameters->entries, tables->entries);
    if (code != 0) raiseServerRfcError(env, function, code);
    return true;
}

bool unchanged(ParameterList &) { return true; }

// An importing list kept from request to request, and `declared`, the type and length of each
// of its entries as it was declared. Recording writes them there from the list as it stands;
// otherwise every entry gets them back with a zero-filled value, as setExport gave it, so that
// a parameter the next request leaves out reads as from a new list. False, the list to be
// replaced, when its entries do not fit `declared`.
bool declaredAgain(JNIEnv *env, ParameterList &list, jintArray declared, bool recording) {
    const jsize values = declared ? env->GetArrayLength(declared) : 0;
    if (values % 2 != 0 || static_cast<std::uint32_t>(values / 2) + 1 != list.count) return false;
    std::vector<jint> shapes(static_cast<std::size_t>(values));
    if (!recording && values > 0) env->GetIntArrayRegion(declared, 0, values, shapes.data());
    for (std::size_t i = 0; i + 1 < list.count; ++i) {
        RfcParameterEntry &entry = list.entries[i];
        if (!entry.name || !entry.value) return false;
        if (recording) {
            shapes[2 * i] = static_cast<jint>(entry.type);
            shapes[2 * i + 1] = static_cast<jint>(entry.length);
            continue;
        }
        const jint length = shapes[2 * i + 1];
        const auto size = static_cast<std::uint32_t>(std::max(length, 1));
        if (length < 0 || list.valueSizes[i] < size) return false;
        entry.type = static_cast<unsigned>(shapes[2 * i]);
        entry.length = static_cast<unsigned>(length);
        std::memset(entry.value, 0, size);
    }
    if (recording && values > 0) env->SetIntArrayRegion(declared, 0, values, shapes.data());
    return true;
}

// The server, made when missing, before an argument's texts are taken; false after raising
// out-of-memory with makeOperation.
bool serverMade(JNIEnv *env, const char *makeOperation) {
    Lock lock(serverLock);
    return serverOrRaise(env, lock, makeOperation) != nullptr;
}

// add(server) under the lock, on the server made again if cleanup_n released it meanwhile;
// out-of-memory with addOperation when add fails.
template <class Add>
void addToServer(JNIEnv *env, const char *makeOperation, const char *addOperation, Add add) {
    Lock lock(serverLock);
    if (!serverOrRaise(env, lock, makeOperation)) return;
    if (!add(*theServer)) {
        lock.unlock();
        raiseOutOfMemory(env, addOperation);
    }
}

// The argument vector of RfcAccept: "rfcserver", the accept arguments latest first, `last`
// when given, null. The texts are copies, so that a cleanup_n while the thread accepts frees
// nothing it reads.
struct AcceptVector {
    char **argv = nullptr;
    std::uint32_t count = 0;
    ~AcceptVector() {
        for (std::uint32_t i = 0; argv && i < count; ++i) std::free(argv[i]);
        std::free(argv);
    }
    bool build(const GlobalRfcServer &server, const char *last = nullptr) {
        argv = static_cast<char **>(std::calloc(server.argumentCount + 3, sizeof(char *)));
        if (!argv) return false;
        if (!(argv[count++] = strdup("rfcserver"))) return false;
        for (const AcceptArgument *a = server.arguments; a; a = a->next) {
            if (!(argv[count++] = strdup(a->text))) return false;
        }
        return !last || (argv[count++] = strdup(last));
    }
    // The port file the layer writes, as it reads the arguments: the last -f in the vector.
    const char *portFile() const {
        const char *file = nullptr;
        for (std::uint32_t i = 1; i < count; ++i) {
            if (std::strncmp(argv[i], "-f", 2) == 0) file = argv[i] + 2;
        }
        return file;
    }
};

// The port the layer wrote to its port file, or 0.
jint publishedPort(const char *file) {
    FILE *stream = file ? std::fopen(file, "r") : nullptr;
    if (!stream) return 0;
    unsigned port = 0;
    const bool read = std::fscanf(stream, "%u", &port) == 1;
    std::fclose(stream);
    return read && port <= 65535 ? static_cast<jint>(port) : 0;
}

// The slot an init_n reserved; it is the same slot after accepting only while no slot array
// was released in between.
struct Reservation {
    std::uint32_t index;
    std::uint64_t generation;
    bool stillValid() const { return theServer && slotArrayGeneration == generation; }
};

// raiseTables_n and raiseText_n: the exception with the call's tables and, for raiseText_n, a
// message for the caller (null: the layer's own).
void raiseWithTables(JNIEnv *env, const char *operation, const char *argument, jlong slotValue,
                     jbyteArray exception, jbyteArray message, jlong tables) {
    const SlotHandle slot = slotHandle(env, slotValue, operation);
    if (!slot) return;
    auto *tableList = listFromLong<TableParameterList>(env, tables);
    if (!tableList) return;
    const TextRule rule{ErrorText::ByteArgumentNull, argument, ErrorText::GetByteArrayElements};
    const TextArgument name(env, exception, rule);
    if (!name) return;
    const std::optional<TextArgument> text =
        message ? std::optional<TextArgument>(std::in_place, env, message, rule) : std::nullopt;
    if (text && !*text) return;
    const int code =
        RfcRaiseText(slot.handle, name.c_str(), text ? text->c_str() : nullptr, tableList->entries);
    if (code != 0) raiseServerRfcError(env, message ? "RfcRaiseText" : "RfcRaiseTables", code);
}

// How long one native call dispatches: until the requests that were ready are served
// (dispatch_n), until the connection ends (serve_n), so that a server thread waits for its
// next request inside the call rather than in a new one after returning to Java, or until a
// call is handed out to Java (next_n), which then serves it without an upcall.
enum class Until { ReadyServed, ConnectionEnds, CallHandedOut };

// next_n's result when a call is handed out, and its `answer` when no call was.
constexpr jint kCallHandedOut = -2;
constexpr jint kNoAnswer = -1;
constexpr jsize kFunctionNameSize = 32;  // RfcReceiveCall's, the name zero-terminated

// What one native call serves (see Until); for next_n, the answer to the call the last next_n
// handed out, and the direct buffer the next one's name goes to.
struct Serving {
    Until until;
    jint answer = kNoAnswer;
    jobject function = nullptr;
};

// The requests of `handle` served as `serving` says, from a wait for the next one; the result
// as dispatchRequests gives it.
int serveRequests(JNIEnv *env, const OpenDispatch &dispatch, jint wait, const Serving &serving,
                  const std::atomic_ref<std::uint32_t> &shutdown) {
    const RfcHandle handle = dispatch.handle;
    bool served = false;
    for (;;) {
        const int code = RfcWaitForRequest(handle, served ? 0 : wait);
        if (code == 7) {
            if (shutdown.load()) return 1;
            if (served) return 7;
            continue;
        }
        if (code != 0) return code;
        const int result = serving.until == Until::CallHandedOut
                               ? RfcReceiveCall(handle, dispatch.functionName)
                               : RfcDispatch(handle);
        if (result != 0) return result;
        if (dispatch.functionName && dispatch.functionName[0] != '\0') return kCallHandedOut;
        // A Java exception from the request ends the dispatch with the exception pending.
        if (env->ExceptionCheck() || shutdown.load()) return 0;
        served = serving.until == Until::ReadyServed;
    }
}

// A dispatch of this thread in a slot: begun under the lock, counted in `dispatching` until it
// ends, which keeps the server object and the slot array alive meanwhile, so both are read
// without the lock.
bool beginDispatch(JNIEnv *env, jobject receiver, const char *operation, jlong slotValue,
                   char *functionName, OpenDispatch &dispatch) {
    Lock lock;
    ServerSlot *slot = lockedSlot(env, lock, slotValue, operation);
    if (!slot) return false;
    ++theServer->dispatching;
    slot->env = env;
    slot->object = receiver;
    dispatch = {slot, slot->handle, dispatchingSlot, functionName};
    dispatchingSlot = slot;
    return true;
}

void endDispatch(const OpenDispatch &dispatch) {
    dispatchingSlot = dispatch.outerSlot;
    Lock lock(serverLock);
    // The handle goes back unless close_n or start_n closed the connection meanwhile.
    if (dispatch.slot->handle != 0) dispatch.slot->handle = dispatch.handle;
    if (--theServer->dispatching == 0) dispatchEnded.notify_all();
}

// dispatch_n, serve_n and next_n: the slot's requests served on the calling thread, whose
// receiver the callbacks call. 1 when the shutdown flag ended a wait, 0 when it was seen after a
// request, 7 after serving the ready requests (ReadyServed only), kCallHandedOut with a call
// open (CallHandedOut only), else the RFC library's code. A call handed out keeps the dispatch
// open for the next next_n or answer_n, which go on with it without the lock.
jint dispatchRequests(JNIEnv *env, jobject receiver, const char *operation, jlong slotValue,
                      jint wait, const Serving &serving) {
    OpenDispatch dispatch{};
    const bool goesOn = openDispatch.slot && toHandle(openDispatch.slot) == slotValue;
    if (goesOn) {
        dispatch = std::exchange(openDispatch, OpenDispatch{});
        dispatch.slot->object = receiver;
    } else if (openDispatch.slot && serving.until == Until::CallHandedOut) {
        // One call is handed out at a time per thread.
        raiseBridgeException(env, ErrorText::JniUnexpectedException,
                             ErrorText::RfcServerInvalidConnection, "getConnectionFromLong()");
        return -1;
    } else if (const jlong size =
                   serving.function ? env->GetDirectBufferCapacity(serving.function) : 0;
               serving.until == Until::CallHandedOut && size != kFunctionNameSize) {
        raiseIllegalArgumentf(env, operation, "{direct buffer of %ld bytes, not %d}",
                              static_cast<long>(size), static_cast<int>(kFunctionNameSize));
        return -1;
    } else if (!beginDispatch(env, receiver, operation, slotValue,
                              serving.function ? static_cast<char *>(
                                                     env->GetDirectBufferAddress(serving.function))
                                               : nullptr,
                              dispatch)) {
        return -1;
    }
    // A call handed out in another slot waits while a dispatch_n or serve_n inside it runs.
    const OpenDispatch around =
        goesOn ? OpenDispatch{} : std::exchange(openDispatch, OpenDispatch{});
    const std::atomic_ref<std::uint32_t> shutdown(theServer->shutdown);
    const bool answering = serving.answer != kNoAnswer;
    int result = answering ? RfcAnswerCall(dispatch.handle, serving.answer) : 0;
    // A shutdown seen after answering a call ends the serving, as after serving one.
    if (result == 0 && !(answering && shutdown.load())) {
        result = serveRequests(env, dispatch, wait, serving, shutdown);
    }
    if (result == kCallHandedOut) {
        openDispatch = dispatch;
    } else {
        endDispatch(dispatch);
        openDispatch = around;
    }
    return result;
}

}  // namespace

namespace rfcbridge {

void RfcServer_start_1n(JNIEnv *env, jclass, const char *, jint count) {
    const std::uint32_t slots = count > 0 ? static_cast<std::uint32_t>(count) : 1;
    const std::lock_guard<std::mutex> replacing(replacementLock);
    Lock lock(serverLock);
    GlobalRfcServer *server = theServer;
    if (server) {
        dropSlotArray(*server, lock);
    } else if (!(server = serverOrRaise(env, lock, kStartMake))) {
        return;
    }
    server->slots = static_cast<ServerSlot *>(std::calloc(slots, sizeof(ServerSlot)));
    server->slotReserved = static_cast<unsigned char *>(std::calloc(slots, 1));
    if (!server->slots || !server->slotReserved) {
        releaseServer(lock);
        lock.unlock();
        raiseOutOfMemory(env, kStartSlots);
        return;
    }
    server->slotCount = slots;
    for (std::uint32_t i = 0; i < slots; ++i) server->slots[i].mark = kServerSlotMark;
}

void RfcServer_cleanup_1n(JNIEnv *, jclass, const char *) {
    const std::lock_guard<std::mutex> replacing(replacementLock);
    Lock lock(serverLock);
    releaseServer(lock);
}

void RfcServer_installTransactionControl_1n(JNIEnv *env, jclass, const char *) {
    Lock lock(serverLock);
    if (GlobalRfcServer *server = serverOrRaise(env, lock, kFlagMake))
        server->transactionControl = 1;
}

void RfcServer_setShutdownFlag_1n(JNIEnv *env, jclass, const char *) {
    Lock lock(serverLock);
    if (GlobalRfcServer *server = serverOrRaise(env, lock, kFlagMake)) {
        std::atomic_ref<std::uint32_t>(server->shutdown).store(1);
    }
}

void RfcServer_setAcceptArgument_1n(JNIEnv *env, jclass, const char *operation,
                                    jbyteArray argument) {
    if (!serverMade(env, kArgumentMake)) return;
    const TextArgument text(
        env, argument, {ErrorText::ByteArgumentNull, operation, ErrorText::GetByteArrayElements});
    if (!text) return;
    addToServer(env, kArgumentMake, kArgumentAdd,
                [&](GlobalRfcServer &server) { return addArgument(server, text.c_str()); });
}

// Opens the listening socket now, on the calling thread, rather than at the first init_n: a
// client that is already there is kept for the first init_n.
jint RfcServer_listen_1n(JNIEnv *env, jclass, const char *operation) {
    AcceptVector vector;
    {
        Lock lock(serverLock);
        if (!theServer) {
            lock.unlock();
            raiseBridgeException(env, ErrorText::JniUnexpectedException,
                                 ErrorText::RfcServerNotInitialized, operation);
            return 0;
        }
        if (!vector.build(*theServer, kNoWait)) {
            lock.unlock();
            raiseOutOfMemory(env, kListenVector);
            return 0;
        }
    }
    const RfcHandle handle = RfcAccept(vector.argv);
    if (handle) {
        Lock lock(serverLock);
        if (theServer && !waitingConnection) {
            waitingConnection = handle;
        } else {
            lock.unlock();
            RfcClose(handle);
        }
    } else if (const RfcErrorInfo error = lastError(env);
               std::strcmp(error.key, "RFC_TIMEOUT") != 0) {
        raiseServerRfcError(env, "RfcAccept", 1, &error);
        return 0;
    }
    return publishedPort(vector.portFile());
}

void RfcServer_setRfcServerModule_1n(JNIEnv *env, jclass, const char *operation, jbyteArray name,
                                     jbyteArray documentation) {
    if (!serverMade(env, kModuleMake)) return;
    const TextArgument nameText(
        env, name, {ErrorText::ByteNameNull, operation, ErrorText::GetByteArrayElements});
    if (!nameText) return;
    const TextArgument documentationText(
        env, documentation,
        {ErrorText::ByteArgumentNull, operation, ErrorText::GetByteArrayElements});
    if (!documentationText) return;
    addToServer(env, kModuleMake, kModuleAdd, [&](GlobalRfcServer &server) {
        return addRfcFunction(server, nameText.c_str(), documentationText.c_str());
    });
}

jlong RfcServerThread_init_1n(JNIEnv *env, jobject, const char *operation) {
    Lock lock(serverLock);
    GlobalRfcServer *server = theServer;
    if (!server) {
        lock.unlock();
        raiseBridgeException(env, ErrorText::JniUnexpectedException,
                             ErrorText::RfcServerNotInitialized, operation);
        return 0;
    }
    Reservation reservation{server->slotCount, slotArrayGeneration};
    for (std::uint32_t i = 0; i < server->slotCount; ++i) {
        if (server->slots[i].handle == 0 && !server->slotReserved[i]) {
            reservation.index = i;
            break;
        }
    }
    if (reservation.index == server->slotCount) return 0;
    if (server->transactionControl) {
        RfcInstallTransactionControl(checkTransaction, commitTransaction, rollbackTransaction,
                                     confirmTransaction);
        RfcInstallTransactionBarrier(awaitCommits);
    }
    AcceptVector vector;
    if (!vector.build(*server)) {
        lock.unlock();
        raiseOutOfMemory(env, kInitVector);
        return 0;
    }
    server->slotReserved[reservation.index] = 1;
    const RfcHandle waiting = std::exchange(waitingConnection, 0);
    lock.unlock();

    const RfcHandle handle = waiting ? waiting : RfcAccept(vector.argv);
    const RfcErrorInfo acceptError = handle ? RfcErrorInfo{} : lastError(env);

    lock.lock();
    if (!reservation.stillValid()) {
        // start_n or cleanup_n released the slot array meanwhile, closing its connections.
        if (handle) RfcClose(handle);
        return 0;
    }
    server = theServer;
    server->slotReserved[reservation.index] = 0;
    if (!handle) {
        lock.unlock();
        raiseServerRfcError(env, "RfcAccept", 1, &acceptError);
        return 0;
    }
    if (!server->functionsInstalled) {
        const int code = installFunctions(*server, globalServerFunction);
        if (code != 0) {
            lock.unlock();
            const RfcErrorInfo installError = lastError(env);
            RfcClose(handle);
            raiseServerRfcError(env, "RfcInstallFunction", code, &installError);
            return 0;
        }
        server->functionsInstalled = 1;
    }
    ServerSlot &slot = server->slots[reservation.index];
    slot.thread = pthread_self();
    slot.handle = handle;
    return toHandle(&slot);
}

jint RfcServerThread_dispatch_1n(JNIEnv *env, jobject receiver, const char *operation,
                                 jlong slotValue, jint wait) {
    return dispatchRequests(env, receiver, operation, slotValue, wait, {Until::ReadyServed});
}

jint RfcServerThread_serve_1n(JNIEnv *env, jobject receiver, const char *operation, jlong slotValue,
                              jint wait) {
    return dispatchRequests(env, receiver, operation, slotValue, wait, {Until::ConnectionEnds});
}

jint RfcServerThread_next_1n(JNIEnv *env, jobject receiver, const char *operation, jlong slotValue,
                             jint wait, jobject function, jint answer) {
    return dispatchRequests(env, receiver, operation, slotValue, wait,
                            {Until::CallHandedOut, answer, function});
}

// A call handed out answered alone, when Java does not go on to the next, which ends its
// dispatch: the RFC library's code.
jint RfcServerThread_answer_1n(JNIEnv *env, jobject, const char *operation, jlong slotValue,
                               jint result) {
    if (openDispatch.slot && toHandle(openDispatch.slot) == slotValue) {
        const OpenDispatch dispatch = std::exchange(openDispatch, OpenDispatch{});
        const int code = RfcAnswerCall(dispatch.handle, result);
        endDispatch(dispatch);
        return code;
    }
    const SlotHandle slot = slotHandle(env, slotValue, operation);
    return slot ? RfcAnswerCall(slot.handle, result) : -1;
}

void RfcServerThread_close_1n(JNIEnv *env, jobject, const char *operation, jlong slotValue) {
    Lock lock;
    ServerSlot *slot = lockedSlot(env, lock, slotValue, operation);
    if (!slot) return;
    const RfcHandle handle = slot->handle;
    slot->handle = 0;
    lock.unlock();
    if (handle != 0) RfcClose(handle);
}

void RfcServerThread_getData_1n(JNIEnv *env, jobject, const char *operation, jlong slotValue,
                                jlong importing, jlong tables) {
    exchangeData(env, slotValue, importing, tables, operation, "RfcGetData", RfcGetData, unchanged);
}

// getData_n on an importing list kept from request to request, declared again first.
jboolean RfcServerThread_receive_1n(JNIEnv *env, jobject, const char *operation, jlong slotValue,
                                    jlong importing, jintArray declared, jboolean recording,
                                    jlong tables) {
    return exchangeData(env, slotValue, importing, tables, operation, "RfcGetData", RfcGetData,
                        [&](ParameterList &list) {
                            return declaredAgain(env, list, declared, recording == JNI_TRUE);
                        });
}

void RfcServerThread_sendData_1n(JNIEnv *env, jobject, const char *operation, jlong slotValue,
                                 jlong exporting, jlong tables) {
    exchangeData(env, slotValue, exporting, tables, operation, "RfcSendData", RfcSendData,
                 unchanged);
}

jbyteArray RfcServerThread_getRfcAttributes_1n(JNIEnv *env, jobject, const char *operation,
                                               jlong slotValue) {
    const SlotHandle slot = slotHandle(env, slotValue, operation);
    if (!slot) return nullptr;
    unsigned char attributes[kAttributesSize] = {};
    const int code = RfcGetAttributes(slot.handle, attributes);
    if (code != 0) {
        raiseServerRfcError(env, "RfcGetAttributes", code);
        return nullptr;
    }
    return newByteArray(env, attributes, kAttributesSize);
}

// The secret leaves native memory only as the returned array, which Java wipes after use.
jbyteArray RfcServerThread_takeLogonSecret_1n(JNIEnv *env, jobject, const char *operation,
                                              jlong slotValue) {
    const SlotHandle slot = slotHandle(env, slotValue, operation);
    if (!slot) return nullptr;
    char secret[kLogonSecretSize];
    const int length = RfcTakeLogonSecret(slot.handle, secret, sizeof secret);
    jbyteArray bytes = newByteArray(env, secret, length > 0 ? static_cast<jsize>(length) : 0);
    explicit_bzero(secret, sizeof secret);
    return bytes;
}

void RfcServerThread_raise_1n(JNIEnv *env, jobject, const char *operation, jlong slotValue,
                              jbyteArray exception) {
    const SlotHandle slot = slotHandle(env, slotValue, operation);
    if (!slot) return;
    const TextArgument name(
        env, exception,
        {ErrorText::ByteArgumentNull, kRaiseArgument, ErrorText::GetByteArrayElements});
    if (!name) return;
    const int code = RfcRaise(slot.handle, name.c_str());
    if (code != 0) raiseServerRfcError(env, "RfcRaise", code);
}

void RfcServerThread_raiseTables_1n(JNIEnv *env, jobject, const char *operation, jlong slotValue,
                                    jbyteArray exception, jlong tables) {
    raiseWithTables(env, operation, kRaiseTablesArgument, slotValue, exception, nullptr, tables);
}

void RfcServerThread_raiseText_1n(JNIEnv *env, jobject, const char *operation, jlong slotValue,
                                  jbyteArray exception, jbyteArray message, jlong tables) {
    raiseWithTables(env, operation, kRaiseTextArgument, slotValue, exception, message, tables);
}

}  // namespace rfcbridge
