// The RFC server's state, shared by its slots, its upcalls into Java and its natives.
//
// Sharing between server threads. One lock (serverLock) guards the server object: its lists, its
// slot array and every slot word that another thread may read. Under it
//  - init_n reserves a free slot before it accepts (without the lock, since accepting waits for
//    a client) and installs the function modules once, so two threads never take one slot;
//  - dispatch_n and serve_n count themselves in `dispatching` while they run (next_n too, and
//    on until the call it hands out is answered), and start_n and cleanup_n close the accepted
//    connections (which ends every wait on them) and then wait until none runs before they
//    release the slot array, so nothing is freed under a dispatch;
//  - a slot long from Java is accepted only when it is the address of a slot of the live array.
// The lock is never held while Java code runs or while a Java exception is raised.
#pragma once

#include <jni.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "bridge_errors.h"
#include "native_objects.h"

namespace rfcbridge {

extern std::mutex serverLock;
extern std::mutex replacementLock;
extern std::condition_variable dispatchEnded;
extern GlobalRfcServer *theServer;
extern std::uint64_t slotArrayGeneration;
// A client that listen_n met while opening the listening socket, for the next init_n; 0: none.
extern RfcHandle waitingConnection;
// The slot this thread is dispatching in, for the callbacks the RFC library makes inside it.
extern thread_local ServerSlot *dispatchingSlot;
// A dispatch of this thread: its slot (null: none), the slot's handle as it began, the slot
// dispatched in around it, and for next_n the memory of the direct buffer that takes the names
// of the calls handed out (RfcReceiveCall's 32 bytes). Left open while Java serves a call that
// next_n handed out, when the slot's natives on this thread take its handle from here rather
// than under the lock.
struct OpenDispatch {
    ServerSlot *slot;
    RfcHandle handle;
    ServerSlot *outerSlot;
    char *functionName;
};
extern thread_local OpenDispatch openDispatch;

using Lock = std::unique_lock<std::mutex>;

// Slots and the server object (rfc_server_slots.cpp); called with the lock held where they
// take one.
GlobalRfcServer *createGlobalRfcServer();
GlobalRfcServer *serverOrRaise(JNIEnv *env, Lock &lock, const char *operation);
void dropSlotArray(GlobalRfcServer &server, Lock &lock);
void releaseServer(Lock &lock);
bool addArgument(GlobalRfcServer &server, const char *text);
bool addRfcFunction(GlobalRfcServer &server, const char *name, const char *documentation);
int installFunctions(const GlobalRfcServer &server, RfcServerFunction global);
ServerSlot *lockedSlot(JNIEnv *env, Lock &lock, jlong value, const char *operation);

// The handle of a valid slot (common checks 1 and 2), or nothing after raising.
struct SlotHandle {
    bool valid;
    RfcHandle handle;
    explicit operator bool() const { return valid; }
};
SlotHandle slotHandle(JNIEnv *env, jlong value, const char *operation);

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

// The callbacks the RFC library makes while a thread dispatches (rfc_server_upcalls.cpp).
int globalServerFunction(RfcHandle handle);
int checkTransaction(const char *tid);
int commitTransaction(const char *tid);
int rollbackTransaction(const char *tid);
void confirmTransaction(const char *tid);
// The transaction barrier: the slot's RfcServerThread.awaitCommits.
int awaitCommits();

}  // namespace rfcbridge
