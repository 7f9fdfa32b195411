// RfcServer and RfcServerThread: the natives that configure the process's one RFC server, accept
// its connections and dispatch their requests (see rfc_server_state.h for how threads share it).
#include <jni.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "bridge_errors.h"
#include "jni_support.h"
#include "natives.h"
#include "records.h"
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
constexpr char kRaiseArgument[] = "RfcServerThread.raise_n(long, byte[])";
constexpr char kRaiseTablesArgument[] = "RfcServerThread.raiseTables_n(long, byte[], long)";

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
    {
        Lock lock(serverLock);
        if (!serverOrRaise(env, lock, kArgumentMake)) return;
    }
    const TextArgument text(
        env, argument, {ErrorText::ByteArgumentNull, operation, ErrorText::GetByteArrayElements});
    if (!text) return;
    Lock lock(serverLock);
    if (!serverOrRaise(env, lock, kArgumentMake)) return;
    if (!addArgument(*theServer, text.c_str())) {
        lock.unlock();
        raiseOutOfMemory(env, kArgumentAdd);
    }
}

void RfcServer_setRfcServerModule_1n(JNIEnv *env, jclass, const char *operation, jbyteArray name,
                                     jbyteArray documentation) {
    {
        Lock lock(serverLock);
        if (!serverOrRaise(env, lock, kModuleMake)) return;
    }
    const TextArgument nameText(
        env, name, {ErrorText::ByteNameNull, operation, ErrorText::GetByteArrayElements});
    if (!nameText) return;
    const TextArgument documentationText(
        env, documentation,
        {ErrorText::ByteArgumentNull, operation, ErrorText::GetByteArrayElements});
    if (!documentationText) return;
    Lock lock(serverLock);
    if (!serverOrRaise(env, lock, kModuleMake)) return;
    if (!addRfcFunction(*theServer, nameText.c_str(), documentationText.c_str())) {
        lock.unlock();
        raiseOutOfMemory(env, kModuleAdd);
    }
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

jint RfcServerThread_dispatch_1n(JNIEnv *env, jobject receiver, const char *operation,
                                 jlong slotValue, jint wait) {
    Lock lock;
    RfcServerConnection *slot = lockedSlot(env, lock, slotValue, operation);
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

void RfcServerThread_close_1n(JNIEnv *env, jobject, const char *operation, jlong slotValue) {
    Lock lock;
    RfcServerConnection *slot = lockedSlot(env, lock, slotValue, operation);
    if (!slot) return;
    const RfcHandle handle = slot->handle;
    slot->handle = 0;
    lock.unlock();
    if (handle != 0) RfcClose(handle);
}

void RfcServerThread_getData_1n(JNIEnv *env, jobject, const char *operation, jlong slotValue,
                                jlong importing, jlong tables) {
    exchangeData(env, slotValue, importing, tables, operation, "RfcGetData", RfcGetData);
}

void RfcServerThread_sendData_1n(JNIEnv *env, jobject, const char *operation, jlong slotValue,
                                 jlong exporting, jlong tables) {
    exchangeData(env, slotValue, exporting, tables, operation, "RfcSendData", RfcSendData);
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
    const SlotHandle slot = slotHandle(env, slotValue, operation);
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

}  // namespace rfcbridge
