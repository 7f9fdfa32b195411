// RfcServer and RfcServerThread: the process's one RFC server, its connection slots, dispatch
// of requests to Java and transaction control.
//
// Sharing between server threads. One lock (serverLock) guards the server record: its lists, its
// slot array and every slot word that another thread may read. Under it
//  - init_n reserves a free slot before it accepts (without the lock, since accepting waits for
//    a client) and installs the function modules once, so two threads never take one slot;
//  - dispatch_n counts itself in `dispatching` while it runs, and start_n and cleanup_n close
//    the accepted connections (which ends every wait on them) and then wait until no dispatch_n
//    runs before they release the slot array, so nothing is freed under a running dispatch;
//  - a slot long from Java is accepted only when it is the address of a slot of the live array.
// The lock is never held while Java code runs or while a Java exception is raised.
#include <jni.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "bridge_errors.h"
#include "jni_support.h"
#include "records.h"

using namespace rfcbridge;

namespace {

constexpr jsize kAttributesSize = 554;

constexpr char kStartMake[] = "RfcServer.start()-createGlobalRfcServer()";
constexpr char kStartSlots[] = "RfcServer.start()-calloc(sizeof(RfcServerConnection))";
constexpr char kFlagMake[] = "RfcServer.installTransactionControl()-createGlobalRfcServer()";
constexpr char kArgumentOperation[] = "RfcServer.setAcceptArgument(byte[])";
constexpr char kArgumentAdd[] = "RfcServer.setAcceptArgument()-addArgument()";
constexpr char kArgumentMake[] = "RfcServer.setAcceptArgument()-createGlobalRfcServer()";
constexpr char kModuleOperation[] = "RfcServer.setRfcModule(byte[], byte[])";
constexpr char kModuleAdd[] = "RfcServer.setRfcServerModule()-addRfcFunction()";
constexpr char kModuleMake[] = "RfcServer.setRfcServerModule()-createGlobalRfcServer()";
constexpr char kInitOperation[] = "RfcServerThread.init_n()";
constexpr char kInitVector[] = "RfcServerThread.init_n()-calloc()";
constexpr char kDispatchOperation[] = "RfcServerThread.dispatch_n()";
constexpr char kCloseOperation[] = "RfcServerThread.close_n()";
constexpr char kGetDataOperation[] = "RfcServerThread.getData_n()";
constexpr char kSendDataOperation[] = "RfcServerThread.sendData_n()";
constexpr char kAttributesOperation[] = "RfcServerThread.getRfcAttributes_n()";
constexpr char kLogonSecretOperation[] = "RfcServerThread.takeLogonSecret_n()";
constexpr unsigned kLogonSecretSize = 128;  // the wire carries at most 64 bytes
constexpr char kRaiseOperation[] = "RfcServerThread.raise_n()";
constexpr char kRaiseArgument[] = "RfcServerThread.raise_n(long, byte[])";
constexpr char kRaiseTablesOperation[] = "RfcServerThread.raiseTables_n()";
constexpr char kRaiseTablesArgument[] = "RfcServerThread.raiseTables_n(long, byte[], long)";
constexpr char kRaiseTextOperation[] = "RfcServerThread.raiseText_n()";
constexpr char kRaiseTextArgument[] = "RfcServerThread.raiseText_n(long, byte[], byte[], long)";

std::mutex serverLock;
// Held for a whole start_n or cleanup_n, which release the lock above while they wait for the
// dispatching threads: one replacement of the slot array at a time.
std::mutex replacementLock;
std::condition_variable dispatchEnded;  // signalled when a dispatch_n leaves the slot array
GlobalRfcServer *theServer = nullptr;
// Changes whenever a slot array is released, so that an init_n that accepted without the lock
// knows whether its reserved slot still exists.
std::uint64_t slotArrayGeneration = 0;

// The slot this thread is dispatching in, for the callbacks the RFC library makes inside it.
thread_local RfcServerConnection *dispatchingSlot = nullptr;

using Lock = std::unique_lock<std::mutex>;

GlobalRfcServer *createGlobalRfcServer() {
    if (!theServer) {
        theServer = static_cast<GlobalRfcServer *>(std::calloc(1, sizeof(GlobalRfcServer)));
    }
    return theServer;
}

// The record, made when missing; null after raising out-of-memory with `operation`. The lock is
// released before anything is raised.
GlobalRfcServer *serverOrRaise(JNIEnv *env, Lock &lock, const char *operation) {
    GlobalRfcServer *server = createGlobalRfcServer();
    if (!server) {
        lock.unlock();
        raiseOutOfMemory(env, operation);
    }
    return server;
}

void closeSlots(GlobalRfcServer &server) {
    for (std::uint32_t i = 0; i < server.slotCount; ++i) {
        if (server.slots[i].handle != 0) {
            RfcClose(server.slots[i].handle);
            server.slots[i].handle = 0;
        }
    }
}

// Closes every accepted connection, waits until no dispatch_n uses the slot array, then
// releases it. Closing ends the waits of the dispatching threads, so they leave soon; a
// connection accepted while waiting is closed too.
void dropSlotArray(GlobalRfcServer &server, Lock &lock) {
    closeSlots(server);
    dispatchEnded.wait(lock, [&] { return server.dispatching == 0; });
    closeSlots(server);
    if (server.slots) std::memset(server.slots, 0, server.slotCount * sizeof *server.slots);
    std::free(server.slots);
    std::free(server.slotReserved);
    server.slots = nullptr;
    server.slotReserved = nullptr;
    server.slotCount = 0;
    ++slotArrayGeneration;
}

void releaseServer(Lock &lock) {
    GlobalRfcServer *server = theServer;
    if (!server) return;
    dropSlotArray(*server, lock);
    for (RfcFunctionBlock *block = server->functions; block;) {
        RfcFunctionBlock *next = block->next;
        for (std::uint32_t i = 0; i < block->used; ++i) std::free(block->entries[i].documentation);
        std::free(block);
        block = next;
    }
    for (AcceptArgument *argument = server->arguments; argument;) {
        AcceptArgument *next = argument->next;
        std::free(argument->text);
        std::free(argument);
        argument = next;
    }
    std::free(server);
    theServer = nullptr;
}

bool addArgument(GlobalRfcServer &server, const char *text) {
    HeapPtr<AcceptArgument> node(
        static_cast<AcceptArgument *>(std::calloc(1, sizeof(AcceptArgument))));
    if (!node || !(node->text = strdup(text))) return false;
    node->next = server.arguments;
    server.arguments = node.release();
    ++server.argumentCount;
    return true;
}

bool addRfcFunction(GlobalRfcServer &server, const char *name, const char *documentation) {
    HeapPtr<char> copy(strdup(documentation));
    if (!copy) return false;
    if (!server.functions || server.functions->used == kModulesPerBlock) {
        auto *block = static_cast<RfcFunctionBlock *>(std::calloc(1, sizeof(RfcFunctionBlock)));
        if (!block) return false;
        block->next = server.functions;
        server.functions = block;
    }
    RfcFunctionEntry &entry = server.functions->entries[server.functions->used++];
    std::strncpy(entry.name, name, sizeof entry.name - 1);
    entry.documentation = copy.release();
    return true;
}

// Installs the global server function, then every registered module, newest block first; the
// first failing code, or 0.
int installFunctions(const GlobalRfcServer &server, RfcServerFunction global) {
    RfcInstallFunction(RFC_GLOBAL_SERVER_NAME, global, "");
    for (const RfcFunctionBlock *block = server.functions; block; block = block->next) {
        for (std::uint32_t i = 0; i < block->used; ++i) {
            const int code = RfcInstallFunction(block->entries[i].name, nullptr,
                                                block->entries[i].documentation);
            if (code != 0) return code;
        }
    }
    return 0;
}

// getConnectionFromLong: the slot whose address Java holds, only if it is a slot of the live
// array; no memory is read at an address that is not one. Called with the lock held; raising is
// left to the caller, after it has released the lock.
enum class SlotCheck { Valid, NoServer, NotASlot };
SlotCheck findSlot(jlong value, RfcServerConnection *&slot) {
    if (!theServer) return SlotCheck::NoServer;
    const auto address = static_cast<std::uintptr_t>(value);
    const auto first = reinterpret_cast<std::uintptr_t>(theServer->slots);
    const std::uintptr_t size = sizeof(RfcServerConnection);
    if (!first || address < first || address - first >= theServer->slotCount * size ||
        (address - first) % size != 0) {
        return SlotCheck::NotASlot;
    }
    // Java holds slots as addresses; this one was just found inside the live slot array.
    slot = reinterpret_cast<RfcServerConnection *>(address);  // NOLINT(performance-no-int-to-ptr)
    return slot->mark == kServerSlotMark ? SlotCheck::Valid : SlotCheck::NotASlot;
}

void raiseSlotCheck(JNIEnv *env, SlotCheck check, const char *operation) {
    if (check == SlotCheck::NoServer) {
        raiseBridgeException(env, ErrorText::JniUnexpectedException,
                             ErrorText::RfcServerNotInitialized, operation);
    } else {
        raiseBridgeException(env, ErrorText::JniUnexpectedException,
                             ErrorText::RfcServerInvalidConnection, "getConnectionFromLong()");
    }
}

// The slot Java names, with `lock` (taken here) still held; null after releasing the lock and
// raising when the value is no slot of the live array.
RfcServerConnection *lockedSlot(JNIEnv *env, Lock &lock, jlong value, const char *operation) {
    lock = Lock(serverLock);
    RfcServerConnection *slot = nullptr;
    const SlotCheck check = findSlot(value, slot);
    if (check == SlotCheck::Valid) return slot;
    lock.unlock();
    raiseSlotCheck(env, check, operation);
    return nullptr;
}

// The handle of a valid slot (common checks 1 and 2), or nothing after raising.
struct SlotHandle {
    bool valid;
    RfcHandle handle;
    explicit operator bool() const { return valid; }
};
SlotHandle slotHandle(JNIEnv *env, jlong value, const char *operation) {
    Lock lock;
    const RfcServerConnection *slot = lockedSlot(env, lock, value, operation);
    return slot ? SlotHandle{true, slot->handle} : SlotHandle{false, 0};
}

// getPointerFromLong: a list address from Java; 0 raises "RFC_SERVER_INVALID_POINTER".
template <typename List>
List *listFromLong(JNIEnv *env, jlong value) {
    auto *list = fromHandle<List>(value);
    if (!list) {
        raiseBridgeException(env, ErrorText::JniUnexpectedException,
                             ErrorText::RfcServerInvalidPointer, "getPointerFromLong()");
    }
    return list;
}

void raiseServerRfcError(JNIEnv *env, const char *function, int code,
                         const RfcErrorInfo *given = nullptr) {
    raiseRfcError(env, globalMonitor(), nullptr, function, code, given);
}

// The calling thread's last error, read under the global monitor like every server report.
// Never called with serverLock held: Java code may hold the monitor and wait for the lock.
RfcErrorInfo lastError(JNIEnv *env) {
    MonitorGuard guard(env, globalMonitor());
    RfcErrorInfo info{};
    RfcLastErrorEx(&info);
    return info;
}

// getData_n and sendData_n: common checks 1 to 3, then the RFC library's call on the slot's
// handle with the entries of both lists.
void exchangeData(JNIEnv *env, jlong slotValue, jlong parameterList, jlong tableList,
                  const char *operation, const char *function,
                  int (*exchange)(RfcHandle, RfcParameterEntry *, RfcTableEntry *)) {
    const SlotHandle slot = slotHandle(env, slotValue, operation);
    if (!slot) return;
    auto *parameters = listFromLong<ParameterList>(env, parameterList);
    auto *tables = parameters ? listFromLong<TableParameterList>(env, tableList) : nullptr;
    if (!tables) return;
    const int code = exchange(slot.handle, parameters->entries, tables->entries);
    if (code != 0) raiseServerRfcError(env, function, code);
}

// The slot of the calling thread while it dispatches: the callbacks run on that thread inside
// RfcDispatch. None outside dispatch_n, or when the slot was accepted by another thread.
RfcServerConnection *callingThreadSlot() {
    RfcServerConnection *slot = dispatchingSlot;
    return slot && pthread_equal(slot->thread, pthread_self()) ? slot : nullptr;
}

// The receiver's method `name` called with `text` as a byte array. Every local reference is
// released before it returns, since one dispatch_n serves any number of requests. False, after
// raising `failure` with `routine`, when the class, method or array is not obtained.
template <typename Call>
bool callReceiver(const RfcServerConnection &slot, const char *name, const char *signature,
                  const char *text, ErrorText failure, const char *routine, Call call) {
    JNIEnv *env = slot.env;
    const LocalRef<jclass> type(env, env->GetObjectClass(slot.object));
    const jmethodID method = type ? env->GetMethodID(type.get(), name, signature) : nullptr;
    const LocalRef<jbyteArray> bytes(
        env, method ? env->NewByteArray(static_cast<jsize>(std::strlen(text))) : nullptr);
    if (!bytes) {
        raiseBridgeException(env, ErrorText::JniUnexpectedException, failure, routine);
        return false;
    }
    env->SetByteArrayRegion(bytes.get(), 0, env->GetArrayLength(bytes.get()),
                            reinterpret_cast<const jbyte *>(text));
    call(env, method, bytes.get());
    return true;
}

// The global server function: every request reaches Java's execute through it.
int globalServerFunction(RfcHandle handle) {
    RfcServerConnection *slot = callingThreadSlot();
    if (!slot) return 1;
    // Once Java has thrown, no further Java call is made in this dispatch.
    if (slot->env->ExceptionCheck()) return 1;
    char name[32] = "";
    const int code = RfcGetName(handle, name);
    if (code != 0) return code;
    if (slot->handle != handle) {
        const std::lock_guard<std::mutex> lock(serverLock);
        slot->handle = handle;
    }
    const bool called = callReceiver(
        *slot, "execute", "([B)V", name, ErrorText::RfcServerJniCallFunction,
        "callJniFunctionForServerModule()", [&](JNIEnv *env, jmethodID method, jbyteArray bytes) {
            env->CallVoidMethod(slot->object, method, bytes);
        });
    // A module that threw has not answered: the caller is told it failed, and the exception
    // stays pending for the Java caller of dispatch_n.
    return called && !slot->env->ExceptionCheck() ? 0 : 1;
}

int transactionCallback(const char *method, const char *tid) {
    RfcServerConnection *slot = callingThreadSlot();
    if (!slot || slot->env->ExceptionCheck()) return -1;
    jint result = -1;
    callReceiver(*slot, method, "([B)I", tid, ErrorText::RfcServerJniTrControl,
                 "callJniFunctionForTransactionControl()",
                 [&](JNIEnv *env, jmethodID id, jbyteArray bytes) {
                     result = env->CallIntMethod(slot->object, id, bytes);
                 });
    // A method that threw gave no answer: the transaction is not run or not committed.
    return slot->env->ExceptionCheck() ? -1 : result;
}

int checkTransaction(const char *tid) { return transactionCallback("checkTransactionId", tid); }
int commitTransaction(const char *tid) { return transactionCallback("commit", tid); }
int rollbackTransaction(const char *tid) { return transactionCallback("rollback", tid); }

void confirmTransaction(const char *tid) {
    RfcServerConnection *slot = callingThreadSlot();
    if (!slot || slot->env->ExceptionCheck()) return;
    callReceiver(*slot, "confirmTransactionId", "([B)V", tid, ErrorText::RfcServerJniTrControl,
                 "callJniFunctionForTransactionControl()",
                 [&](JNIEnv *env, jmethodID id, jbyteArray bytes) {
                     env->CallVoidMethod(slot->object, id, bytes);
                 });
}

// The argument vector of RfcAccept: "rfcserver", the accept arguments latest first, null. The
// texts are copies, so that a cleanup_n while the thread accepts frees nothing it reads.
struct AcceptVector {
    char **argv = nullptr;
    std::uint32_t count = 0;
    ~AcceptVector() {
        for (std::uint32_t i = 0; argv && i < count; ++i) std::free(argv[i]);
        std::free(argv);
    }
    bool build(const GlobalRfcServer &server) {
        argv = static_cast<char **>(std::calloc(server.argumentCount + 2, sizeof(char *)));
        if (!argv) return false;
        if (!(argv[count++] = strdup("rfcserver"))) return false;
        for (const AcceptArgument *a = server.arguments; a; a = a->next) {
            if (!(argv[count++] = strdup(a->text))) return false;
        }
        return true;
    }
};

// The slot an init_n reserved; it is the same slot after accepting only while no slot array
// was released in between.
struct Reservation {
    std::uint32_t index;
    std::uint64_t generation;
    bool stillValid() const { return theServer && slotArrayGeneration == generation; }
};

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_rfcserver_RfcServer_start_1n(JNIEnv *env, jclass,
                                                                             jint count) {
    const std::uint32_t slots = count > 0 ? static_cast<std::uint32_t>(count) : 1;
    const std::lock_guard<std::mutex> replacing(replacementLock);
    Lock lock(serverLock);
    GlobalRfcServer *server = theServer;
    if (server) {
        dropSlotArray(*server, lock);
    } else if (!(server = serverOrRaise(env, lock, kStartMake))) {
        return;
    }
    server->slots =
        static_cast<RfcServerConnection *>(std::calloc(slots, sizeof(RfcServerConnection)));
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

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_rfcserver_RfcServer_cleanup_1n(JNIEnv *, jclass) {
    const std::lock_guard<std::mutex> replacing(replacementLock);
    Lock lock(serverLock);
    releaseServer(lock);
}

JNIEXPORT void JNICALL
Java_com_tarvik_sap_bapi_rfcserver_RfcServer_installTransactionControl_1n(JNIEnv *env, jclass) {
    Lock lock(serverLock);
    if (GlobalRfcServer *server = serverOrRaise(env, lock, kFlagMake))
        server->transactionControl = 1;
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_rfcserver_RfcServer_setShutdownFlag_1n(JNIEnv *env,
                                                                                       jclass) {
    Lock lock(serverLock);
    if (GlobalRfcServer *server = serverOrRaise(env, lock, kFlagMake)) {
        std::atomic_ref<std::uint32_t>(server->shutdown).store(1);
    }
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_rfcserver_RfcServer_setAcceptArgument_1n(
    JNIEnv *env, jclass, jbyteArray argument) {
    {
        Lock lock(serverLock);
        if (!serverOrRaise(env, lock, kArgumentMake)) return;
    }
    const TextArgument text(
        env, argument,
        {ErrorText::ByteArgumentNull, kArgumentOperation, ErrorText::GetByteArrayElements});
    if (!text) return;
    Lock lock(serverLock);
    if (!serverOrRaise(env, lock, kArgumentMake)) return;
    if (!addArgument(*theServer, text.c_str())) {
        lock.unlock();
        raiseOutOfMemory(env, kArgumentAdd);
    }
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_rfcserver_RfcServer_setRfcServerModule_1n(
    JNIEnv *env, jclass, jbyteArray name, jbyteArray documentation) {
    {
        Lock lock(serverLock);
        if (!serverOrRaise(env, lock, kModuleMake)) return;
    }
    const TextArgument nameText(
        env, name, {ErrorText::ByteNameNull, kModuleOperation, ErrorText::GetByteArrayElements});
    if (!nameText) return;
    const TextArgument documentationText(
        env, documentation,
        {ErrorText::ByteArgumentNull, kModuleOperation, ErrorText::GetByteArrayElements});
    if (!documentationText) return;
    Lock lock(serverLock);
    if (!serverOrRaise(env, lock, kModuleMake)) return;
    if (!addRfcFunction(*theServer, nameText.c_str(), documentationText.c_str())) {
        lock.unlock();
        raiseOutOfMemory(env, kModuleAdd);
    }
}

JNIEXPORT jlong JNICALL Java_com_tarvik_sap_bapi_rfcserver_RfcServerThread_init_1n(JNIEnv *env,
                                                                                   jobject) {
    Lock lock(serverLock);
    GlobalRfcServer *server = theServer;
    if (!server) {
        lock.unlock();
        raiseBridgeException(env, ErrorText::JniUnexpectedException,
                             ErrorText::RfcServerNotInitialized, kInitOperation);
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
    }
    AcceptVector vector;
    if (!vector.build(*server)) {
        lock.unlock();
        raiseOutOfMemory(env, kInitVector);
        return 0;
    }
    server->slotReserved[reservation.index] = 1;
    lock.unlock();

    const RfcHandle handle = RfcAccept(vector.argv);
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
    RfcServerConnection &slot = server->slots[reservation.index];
    slot.thread = pthread_self();
    slot.handle = handle;
    return toHandle(&slot);
}

JNIEXPORT jint JNICALL Java_com_tarvik_sap_bapi_rfcserver_RfcServerThread_dispatch_1n(
    JNIEnv *env, jobject receiver, jlong slotValue, jint wait) {
    Lock lock;
    RfcServerConnection *slot = lockedSlot(env, lock, slotValue, kDispatchOperation);
    if (!slot) return -1;
    // Counted in `dispatching`, this call keeps the record and the slot array alive until it
    // ends, so both are read without the lock meanwhile.
    GlobalRfcServer &server = *theServer;
    ++server.dispatching;
    slot->env = env;
    slot->object = receiver;
    const RfcHandle handle = slot->handle;
    lock.unlock();

    const std::atomic_ref<std::uint32_t> shutdown(server.shutdown);
    RfcServerConnection *const outerSlot = dispatchingSlot;
    dispatchingSlot = slot;
    bool served = false;
    int result;
    for (;;) {
        const int code = RfcWaitForRequest(handle, served ? 0 : wait);
        if (code == 7) {
            if (shutdown.load()) {
                result = 1;
                break;
            }
            if (served) {
                result = 7;
                break;
            }
            continue;
        }
        if (code != 0) {
            result = code;
            break;
        }
        result = RfcDispatch(handle);
        // A Java exception from the request ends the dispatch with the exception pending.
        if (result != 0 || env->ExceptionCheck()) break;
        if (shutdown.load()) break;
        served = true;
    }
    dispatchingSlot = outerSlot;

    lock.lock();
    // The handle goes back unless close_n or start_n closed the connection meanwhile.
    if (slot->handle != 0) slot->handle = handle;
    if (--server.dispatching == 0) dispatchEnded.notify_all();
    return result;
}

JNIEXPORT void JNICALL
Java_com_tarvik_sap_bapi_rfcserver_RfcServerThread_close_1n(JNIEnv *env, jobject, jlong slotValue) {
    Lock lock;
    RfcServerConnection *slot = lockedSlot(env, lock, slotValue, kCloseOperation);
    if (!slot) return;
    const RfcHandle handle = slot->handle;
    slot->handle = 0;
    lock.unlock();
    if (handle != 0) RfcClose(handle);
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_rfcserver_RfcServerThread_getData_1n(
    JNIEnv *env, jobject, jlong slotValue, jlong importing, jlong tables) {
    exchangeData(env, slotValue, importing, tables, kGetDataOperation, "RfcGetData", RfcGetData);
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_rfcserver_RfcServerThread_sendData_1n(
    JNIEnv *env, jobject, jlong slotValue, jlong exporting, jlong tables) {
    exchangeData(env, slotValue, exporting, tables, kSendDataOperation, "RfcSendData", RfcSendData);
}

JNIEXPORT jbyteArray JNICALL Java_com_tarvik_sap_bapi_rfcserver_RfcServerThread_getRfcAttributes_1n(
    JNIEnv *env, jobject, jlong slotValue) {
    const SlotHandle slot = slotHandle(env, slotValue, kAttributesOperation);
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
JNIEXPORT jbyteArray JNICALL Java_com_tarvik_sap_bapi_rfcserver_RfcServerThread_takeLogonSecret_1n(
    JNIEnv *env, jobject, jlong slotValue) {
    const SlotHandle slot = slotHandle(env, slotValue, kLogonSecretOperation);
    if (!slot) return nullptr;
    char secret[kLogonSecretSize];
    const int length = RfcTakeLogonSecret(slot.handle, secret, sizeof secret);
    jbyteArray bytes = newByteArray(env, secret, length > 0 ? static_cast<jsize>(length) : 0);
    explicit_bzero(secret, sizeof secret);
    return bytes;
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_rfcserver_RfcServerThread_raise_1n(
    JNIEnv *env, jobject, jlong slotValue, jbyteArray exception) {
    const SlotHandle slot = slotHandle(env, slotValue, kRaiseOperation);
    if (!slot) return;
    const TextArgument name(
        env, exception,
        {ErrorText::ByteArgumentNull, kRaiseArgument, ErrorText::GetByteArrayElements});
    if (!name) return;
    const int code = RfcRaise(slot.handle, name.c_str());
    if (code != 0) raiseServerRfcError(env, "RfcRaise", code);
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_rfcserver_RfcServerThread_raiseTables_1n(
    JNIEnv *env, jobject, jlong slotValue, jbyteArray exception, jlong tables) {
    const SlotHandle slot = slotHandle(env, slotValue, kRaiseTablesOperation);
    if (!slot) return;
    auto *tableList = listFromLong<TableParameterList>(env, tables);
    if (!tableList) return;
    const TextArgument name(
        env, exception,
        {ErrorText::ByteArgumentNull, kRaiseTablesArgument, ErrorText::GetByteArrayElements});
    if (!name) return;
    const int code = RfcRaiseTables(slot.handle, name.c_str(), tableList->entries);
    if (code != 0) raiseServerRfcError(env, "RfcRaiseTables", code);
}

// raiseTables_n with a message for the caller; a null message leaves the layer's own.
JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_rfcserver_RfcServerThread_raiseText_1n(
    JNIEnv *env, jobject, jlong slotValue, jbyteArray exception, jbyteArray message, jlong tables) {
    const SlotHandle slot = slotHandle(env, slotValue, kRaiseTextOperation);
    if (!slot) return;
    auto *tableList = listFromLong<TableParameterList>(env, tables);
    if (!tableList) return;
    const TextArgument name(
        env, exception,
        {ErrorText::ByteArgumentNull, kRaiseTextArgument, ErrorText::GetByteArrayElements});
    if (!name) return;
    const std::optional<TextArgument> text =
        message
            ? std::optional<TextArgument>(std::in_place, env, message,
                                          TextRule{ErrorText::ByteArgumentNull, kRaiseTextArgument,
                                                   ErrorText::GetByteArrayElements})
            : std::nullopt;
    if (text && !*text) return;
    const int code =
        RfcRaiseText(slot.handle, name.c_str(), text ? text->c_str() : nullptr, tableList->entries);
    if (code != 0) raiseServerRfcError(env, "RfcRaiseText", code);
}

}  // extern "C"
