// The RFC server object and connection slots: made, released, found from Java's longs.
#include <jni.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "bridge_errors.h"
#include "jni_support.h"
#include "native_objects.h"
#include "rfc_server_state.h"

using namespace rfcbridge;

namespace {

// getConnectionFromLong: the slot whose address Java holds, only if it is a slot of the live
// array; no memory is read at an address that is not one. Called with the lock held; raising is
// left to the caller, after it has released the lock.
enum class SlotCheck { Valid, NoServer, NotASlot };
SlotCheck findSlot(jlong value, ServerSlot *&slot) {
    if (!theServer) return SlotCheck::NoServer;
    slot = jnicore::elementAddressed(theServer->slots, theServer->slotCount, value);
    return slot && slot->mark == kServerSlotMark ? SlotCheck::Valid : SlotCheck::NotASlot;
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

}  // namespace

namespace rfcbridge {

std::mutex serverLock;
// Held for a whole start_n or cleanup_n, which release the lock above while they wait for the
// dispatching threads: one replacement of the slot array at a time.
std::mutex replacementLock;
std::condition_variable dispatchEnded;  // signalled when a dispatch_n leaves the slot array
GlobalRfcServer *theServer = nullptr;
// Changes whenever a slot array is released, so that an init_n that accepted without the lock
// knows whether its reserved slot still exists.
std::uint64_t slotArrayGeneration = 0;
RfcHandle waitingConnection = 0;
thread_local OpenDispatch openDispatch{};

GlobalRfcServer *createGlobalRfcServer() {
    if (!theServer) {
        theServer = static_cast<GlobalRfcServer *>(std::calloc(1, sizeof(GlobalRfcServer)));
    }
    return theServer;
}

// The server object, made when missing; null after raising out-of-memory with `operation`. The lock
// is released before anything is raised.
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
    if (waitingConnection != 0) RfcClose(std::exchange(waitingConnection, 0));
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

// The slot Java names, with `lock` (taken here) still held; null after releasing the lock and
// raising when the value is no slot of the live array.
ServerSlot *lockedSlot(JNIEnv *env, Lock &lock, jlong value, const char *operation) {
    lock = Lock(serverLock);
    ServerSlot *slot = nullptr;
    const SlotCheck check = findSlot(value, slot);
    if (check == SlotCheck::Valid) return slot;
    lock.unlock();
    raiseSlotCheck(env, check, operation);
    return nullptr;
}

SlotHandle slotHandle(JNIEnv *env, jlong value, const char *operation) {
    if (openDispatch.slot && toHandle(openDispatch.slot) == value) {
        return {true, openDispatch.handle};
    }
    Lock lock;
    const ServerSlot *slot = lockedSlot(env, lock, value, operation);
    return slot ? SlotHandle{true, slot->handle} : SlotHandle{false, 0};
}

}  // namespace rfcbridge
