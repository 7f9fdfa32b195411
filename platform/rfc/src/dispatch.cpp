// Dispatching requests: the installed function modules and transaction control, waiting for
// a request, serving calls (each transaction ID at most once) and confirmations.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "interfaces.h"
#include "server.h"
#include "trace.h"

using namespace rfc32;

namespace {

constexpr std::size_t kMaxFunctionName = 30;
// Answers held for one barrier at most: a client sends no more calls back to back.
constexpr std::size_t kMaxHeldAnswers = 64;

struct ServerState {
    std::mutex mutex;
    std::map<std::string, RfcServerFunction, std::less<>> functions;
    RfcTransactionCallback check = nullptr, commit = nullptr, rollback = nullptr;
    RfcTransactionConfirm confirm = nullptr;
    RfcTransactionBarrier barrier = nullptr;
    // Transaction IDs being executed (true) or committed and not yet confirmed (false): each
    // runs at most once. A resend waits on `transactionEnded` while its ID runs.
    std::map<std::string, bool, std::less<>> transactions;
    std::condition_variable transactionEnded;
};

// Never destroyed: server threads may still dispatch while the process exits.
ServerState &state() {
    static ServerState *instance = new ServerState;
    return *instance;
}

// The function that serves `name`, and whether it is the global server function serving a name
// installed without a function of its own.
struct Served {
    RfcServerFunction function = nullptr;
    bool global = false;
};

Served servedBy(std::string_view name) {
    ServerState &server = state();
    std::lock_guard lock(server.mutex);
    const auto found = server.functions.find(name);
    if (found == server.functions.end()) return {};
    if (found->second) return {found->second, false};
    const auto global = server.functions.find(std::string_view(RFC_GLOBAL_SERVER_NAME));
    return global == server.functions.end() ? Served{} : Served{global->second, true};
}

RfcServerFunction functionFor(std::string_view name) { return servedBy(name).function; }

enum class Claim {
    Run,      // this call runs the transaction
    Done,     // it was committed before: answered OK without running
    Running,  // its first run did not end within the wait
    Failed,   // its first run, which this call waited for, failed and was rolled back
    Refused,  // the check callback could not tell
};

// Waits while the transaction runs elsewhere, at most `seconds`; the lock is held on return.
void awaitTransaction(std::unique_lock<std::mutex> &lock, const std::string &tid, int seconds) {
    ServerState &server = state();
    server.transactionEnded.wait_for(lock, std::chrono::seconds(seconds), [&] {
        const auto found = server.transactions.find(tid);
        return found == server.transactions.end() || !found->second;
    });
}

// Claims a transaction ID for execution. A resend of a running transaction is answered by
// that run's outcome, so that the client never hears OK for a run that then rolls back.
Claim claimTransaction(const std::string &tid, int waitSeconds) {
    ServerState &server = state();
    std::unique_lock lock(server.mutex);
    if (auto found = server.transactions.find(tid); found != server.transactions.end()) {
        if (!found->second) return Claim::Done;
        awaitTransaction(lock, tid, waitSeconds);
        found = server.transactions.find(tid);
        if (found == server.transactions.end()) return Claim::Failed;
        return found->second ? Claim::Running : Claim::Done;
    }
    server.transactions.emplace(tid, true);
    const RfcTransactionCallback check = server.check;
    lock.unlock();
    // check: 0 runs the transaction, above 0 it was committed before, below 0 it cannot tell.
    const int checked = check ? check(tid.c_str()) : 0;
    if (checked == 0) return Claim::Run;
    lock.lock();
    if (checked > 0)
        server.transactions[tid] = false;
    else
        server.transactions.erase(tid);
    server.transactionEnded.notify_all();
    return checked > 0 ? Claim::Done : Claim::Refused;
}

// Ends a run: a committed ID is kept until the client confirms it, a failed one released.
void endTransaction(const std::string &tid, bool committed) {
    ServerState &server = state();
    std::lock_guard lock(server.mutex);
    if (committed)
        server.transactions[tid] = false;
    else
        server.transactions.erase(tid);
    server.transactionEnded.notify_all();
}

// Records the outcome of a run through the callbacks: a commit that cannot be recorded rolls
// the work back and fails the call, so that the ID may be sent again.
void finishTransaction(Connection &c, const std::string &tid) {
    ServerState &server = state();
    bool committed = c.replyStatus == wire::ReplyStatus::Ok;
    if (committed && server.commit && server.commit(tid.c_str()) != 0) {
        committed = false;
        replyFailure(c, "RFC_COMMIT_FAILED",
                     "transaction " + tid +
                         " could not be recorded as committed; its work was "
                         "rolled back and it may be sent again");
    }
    if (!committed && server.rollback) server.rollback(tid.c_str());
    // A commit behind a barrier counts once the barrier made it durable.
    if (committed && c.barrier)
        c.heldCommits.push_back(tid);
    else
        endTransaction(tid, committed);
}

// Ends the transactions committed behind the held answers: durable, or forgotten, so that a
// resend asks the check callback.
void endHeldCommits(Connection &c, bool durable) {
    for (const std::string &tid : c.heldCommits) endTransaction(tid, durable);
    c.heldCommits.clear();
}

// Sends the answer built in the connection's output to a transactional request, or holds it
// for the barrier.
int answerTransaction(Connection &c) {
    if (!c.barrier) return sendFrame(c);
    // A server's answers carry no spliced bytes: the frame is whole in its buffer.
    c.heldAnswers.emplace_back().bytes.swap(c.output.bytes);
    return kOk;
}

// The barrier, then the held answers in one write; when it fails, none of them is sent.
int releaseAnswers(Connection &c) {
    if (c.heldAnswers.empty()) return kOk;
    const int result = c.barrier();
    if (result != 0) {
        const std::string reason = "the transaction barrier failed with code " +
                                   std::to_string(result) + "; the answers to " +
                                   std::to_string(c.heldAnswers.size()) +
                                   " transactional requests were not sent";
        logRefusal("rfc32: closed the connection from " + c.attributes.partnerAddress + ": " +
                   reason);
        c.heldAnswers.clear();
        endHeldCommits(c, false);
        sendAbort(c, reason);
        return lose(c, kBroken, "RFC_BARRIER_FAILED", reason);
    }
    endHeldCommits(c, true);
    const int code = sendFrames(c, c.heldAnswers.data(), c.heldAnswers.size());
    c.heldAnswers.clear();
    return code;
}

// The answer to a transactional call that is not run here; false when it is to be run.
bool answerWithoutRunning(Connection &c, const std::string &tid) {
    // Sent twice in one batch: the first run's answer goes before this one, behind one barrier.
    if (std::find(c.heldCommits.begin(), c.heldCommits.end(), tid) != c.heldCommits.end())
        return true;
    switch (claimTransaction(tid, c.transactionWait)) {
    case Claim::Run: return false;
    case Claim::Done: break;
    case Claim::Running:
        replyFailure(c, "RFC_TRANSACTION_RUNNING",
                     "transaction " + tid +
                         " is still running on another connection; send it "
                         "again later");
        break;
    case Claim::Failed:
        replyFailure(c, "RFC_TRANSACTION_FAILED",
                     "transaction " + tid +
                         " failed on another connection and was rolled back; "
                         "it may be sent again");
        break;
    case Claim::Refused:
        replyFailure(c, "RFC_TRANSACTION_CHECK",
                     "the server cannot tell whether transaction " + tid +
                         " ran before; send "
                         "it again later");
        break;
    }
    return true;
}

// Starts a request's answer: OK with no parameters or tables until something else is written.
void resetAnswer(Connection &c) {
    c.replyStatus = wire::ReplyStatus::Ok;
    c.replyKey.clear();
    c.replyMessage.clear();
    emptyBody(c);
}

// The installed function that is to run the call in `c.call`, once it fits the function's
// declared interface; otherwise the refusal is left in the connection's reply.
Served admitCall(Connection &c) {
    const std::string_view function(c.call.function);
    const Served served = servedBy(function);
    const auto interface = declaredInterface(std::string(function));
    std::string refusal = interface ? checkCall(*interface, c.call) : std::string();
    if (!served.function) {
        replyFailure(c, "FUNCTION_NOT_FOUND",
                     "function module " + std::string(function) + " is not installed");
        return {};
    }
    if (!refusal.empty()) {
        replyFailure(c, "RFC_INVALID_CALL", refusal);
        return {};
    }
    return served;
}

// A function's result becomes the reply's failure when the function answered nothing else.
void endCall(Connection &c, int result) {
    c.dispatching = false;
    if (result != kOk && c.replyStatus == wire::ReplyStatus::Ok) {
        replyFailure(c, "RFC_SERVER_FAILURE",
                     "function module " + std::string(c.call.function) + " ended with code " +
                         std::to_string(result));
    }
}

// Runs the call in `c.call` through the function admitCall gave, if any; the answer is left in
// the connection's reply.
void runCall(Connection &c, const Served &served) {
    if (!served.function) return;
    c.dispatching = true;
    endCall(c, served.function(c.handle));
}

// Sends the answer to the call in `c.call`, or holds it for the barrier when it is
// transactional.
int answerCall(Connection &c) {
    const std::string_view tid(c.call.transactionId);
    if (!tid.empty() && c.replyStatus == wire::ReplyStatus::Ok) emptyBody(c);
    finishReply(c);
    const int code = tid.empty() ? sendFrame(c) : answerTransaction(c);
    releaseLargeBuffers(c);
    return code;
}

// A call served here, or, when `handOut` is given, a plain call of the global server function
// left open for the caller to serve and answer (RfcReceiveCall): its name is copied there.
int serveCall(Connection &c, char *handOut) {
    c.request.swap(c.payload);
    std::string error;
    if (!wire::decodeCall(c.request.data(), c.request.size(), c.call, error,
                          c.rowsApart ? &*c.rowsApart : nullptr)) {
        return protocolError(c, error);
    }
    attachApartRows(c, c.call.tables);
    const std::string tid(c.call.transactionId);
    if (tid.empty()) {
        if (const int released = releaseAnswers(c); released != kOk) return released;
    }
    resetAnswer(c);
    if (tid.empty() && handOut) {
        const Served served = admitCall(c);
        if (served.global) {
            const std::string_view function = c.call.function.substr(0, 31);  // as RfcGetName
            std::memcpy(handOut, function.data(), function.size());
            handOut[function.size()] = '\0';
            c.dispatching = true;
            c.callOpen = true;
            return kOk;
        }
        runCall(c, served);
    } else if (tid.empty() || !answerWithoutRunning(c, tid)) {
        runCall(c, admitCall(c));
        if (!tid.empty()) finishTransaction(c, tid);
    }
    return answerCall(c);
}

// Marks the unit as served for as long as the scope lasts, so that RfcGetUnit answers in its
// calls and transaction callbacks only.
struct ServingUnit {
    Connection &c;
    explicit ServingUnit(Connection &connection) : c(connection) {
        c.servingUnit = true;
        c.unitCall = c.unitFailedCall = 0;
    }
    ~ServingUnit() {
        c.servingUnit = false;
        c.call = {};
    }
};

// A unit: its calls in order under one transaction, stopping at the first that fails, whose
// number the reply gives; then commit, or rollback when a call failed.
int serveUnit(Connection &c) {
    c.request.swap(c.payload);
    std::string error;
    if (!wire::decodeUnit(c.request.data(), c.request.size(), c.unit, error)) {
        // The sender learns why, rather than meeting a bare close after building a large unit.
        sendAbort(c, "unit refused: " + error);
        return protocolError(c, error);
    }
    const std::string tid(c.unit.transactionId);
    resetAnswer(c);
    {
        const ServingUnit serving(c);
        if (!answerWithoutRunning(c, tid)) {
            for (wire::Call &call : c.unit.calls) {
                c.call = std::move(call);
                ++c.unitCall;
                emptyBody(c);
                runCall(c, admitCall(c));
                if (c.replyStatus != wire::ReplyStatus::Ok) {
                    c.unitFailedCall = c.unitCall;
                    break;
                }
            }
            finishTransaction(c, tid);
        }
    }
    wire::Writer out(c.output);
    out.begin(wire::FrameType::UnitReply);
    out.u8(static_cast<std::uint8_t>(c.replyStatus));
    out.u32(c.unitFailedCall);
    out.text(std::string_view(c.replyKey).substr(0, wire::kMaxKey));
    out.text(std::string_view(c.replyMessage).substr(0, wire::kMaxMessage));
    out.finish(UINT32_MAX);  // a reply of a few texts goes whatever the maximum
    c.unit.calls.clear();
    const int code = answerTransaction(c);
    releaseLargeBuffers(c);
    return code;
}

// The client will not send the transaction again: its ID is forgotten. A confirm of a
// transaction still running (which a client does not send) leaves it to end first.
bool forgetTransaction(const std::string &tid, int waitSeconds) {
    ServerState &server = state();
    std::unique_lock lock(server.mutex);
    awaitTransaction(lock, tid, waitSeconds);
    const auto found = server.transactions.find(tid);
    if (found != server.transactions.end() && found->second) return false;
    if (found != server.transactions.end()) server.transactions.erase(found);
    return true;
}

int serveInterfaceRequest(Connection &c) {
    std::string_view name;
    std::string error;
    if (!wire::decodeName(c.payload.data(), c.payload.size(), name, error)) {
        return protocolError(c, error);
    }
    const std::string function(name);
    const auto interface = declaredInterface(function);
    wire::Writer out(c.output);
    out.begin(wire::FrameType::InterfaceReply);
    if (interface) {
        out.u8(static_cast<std::uint8_t>(wire::InterfaceStatus::Found));
        wire::writeInterface(out, *interface);
    } else if (!functionFor(function)) {
        out.u8(static_cast<std::uint8_t>(wire::InterfaceStatus::UnknownFunction));
        out.text("function module " + function + " is not installed");
    } else {
        out.u8(static_cast<std::uint8_t>(wire::InterfaceStatus::NotSupported));
        out.text("function module " + function + " is served without a declared interface");
    }
    if (!out.finish(c.maxPayload)) {
        out.begin(wire::FrameType::InterfaceReply);
        out.u8(static_cast<std::uint8_t>(wire::InterfaceStatus::NotSupported));
        out.text("the interface of " + function + " is longer than the server's maximum frame");
        out.finish(UINT32_MAX);
    }
    return sendFrame(c);
}

int serveConfirm(Connection &c) {
    std::string_view tid;
    std::string error;
    if (!wire::decodeText(c.payload.data(), c.payload.size(), 1, wire::kMaxTransactionId, tid,
                          error)) {
        return protocolError(c, error);
    }
    const std::string text(tid);
    if (forgetTransaction(text, c.transactionWait)) {
        if (RfcTransactionConfirm confirm = state().confirm) confirm(text.c_str());
    }
    wire::Writer out(c.output);
    out.begin(wire::FrameType::ConfirmReply);
    out.finish(c.maxPayload);
    return sendFrame(c);
}

// Receives one request and serves it; with `handOut`, a plain call of the global server
// function is left open (RfcReceiveCall).
int serveRequest(Connection &c, char *handOut) {
    wire::Header header;
    // A call's large tables are received into the connection's own tables, which the function
    // module's take over in place.
    const RowsDestination intoOwnTables = [&](std::size_t index, std::string_view name,
                                              std::uint32_t rowLength) {
        return apartTable(c, index, name, rowLength);
    };
    const int code = receiveFrame(c, header, -1, &intoOwnTables);
    if (code != kOk) return code;
    // The idle time counts from the end of the last request (of a connection that has one).
    const auto served = [&](int result) {
        if (c.idleWait > 0) c.idleSince = std::chrono::steady_clock::now();
        return result;
    };
    // The answers held for transactional requests go before the answer to one that is not.
    const auto servedAfterHeld = [&](int (*serve)(Connection &)) {
        const int released = releaseAnswers(c);
        return released != kOk ? released : served(serve(c));
    };
    switch (header.type) {
    case wire::FrameType::Call: {
        // An open call's idle time starts at its answer.
        const int result = serveCall(c, handOut);
        return c.callOpen ? result : served(result);
    }
    case wire::FrameType::UnitRequest: return served(serveUnit(c));
    case wire::FrameType::Confirm: return servedAfterHeld(serveConfirm);
    case wire::FrameType::InterfaceRequest: return servedAfterHeld(serveInterfaceRequest);
    case wire::FrameType::Close:
        return lose(c, kClosed, "RFC_CLOSED", "the partner closed the connection");
    case wire::FrameType::Abort: {
        std::string_view reason;
        std::string error;
        wire::decodeText(c.payload.data(), c.payload.size(), 0, wire::kMaxMessage, reason, error);
        return lose(c, kClosed, "RFC_ABORTED", reason.empty() ? "the partner aborted" : reason);
    }
    default: return protocolError(c, "a request was expected");
    }
}

// RfcDispatch, or with `handOut` RfcReceiveCall: the next request read and served, and the
// requests a client sent back to back behind it before their answers go, behind one barrier.
int dispatchRequest(RfcHandle h, char *handOut) {
    const ConnectionPtr c = serverConnection(h);
    if (!c) return kFailure;
    if (c->callOpen) {
        return fail(kFailure, kGroupUsage, "RFC_CALL_OPEN", "the open call is not answered yet");
    }
    {
        ServerState &server = state();
        std::lock_guard lock(server.mutex);
        c->barrier = server.barrier;
    }
    const Serving serving(c);
    int code = serveRequest(*c, handOut);
    // A call handed out was preceded by the release of every held answer.
    while (code == kOk && !c->heldAnswers.empty()) {
        code = c->heldAnswers.size() < kMaxHeldAnswers && frameArrived(*c)
                   ? serveRequest(*c, handOut)
                   : releaseAnswers(*c);
    }
    // Lost with answers held: their commits were not made durable here.
    c->heldAnswers.clear();
    endHeldCommits(*c, false);
    return code;
}

}  // namespace

extern "C" {

int RfcInstallFunction(const char *name, RfcServerFunction function, const char *) {
    const std::size_t length = name ? ::strnlen(name, kMaxFunctionName + 1) : 0;
    if (length == 0 || length > kMaxFunctionName) {
        return fail(kFailure, kGroupUsage, "RFC_INVALID_NAME",
                    "a function name has 1 to 30 characters");
    }
    ServerState &server = state();
    std::lock_guard lock(server.mutex);
    server.functions[std::string(entryName(name, 0))] = function;
    return kOk;
}

int RfcInstallTransactionControl(RfcTransactionCallback check, RfcTransactionCallback commit,
                                 RfcTransactionCallback rollback, RfcTransactionConfirm confirm) {
    ServerState &server = state();
    std::lock_guard lock(server.mutex);
    server.check = check;
    server.commit = commit;
    server.rollback = rollback;
    server.confirm = confirm;
    return kOk;
}

int RfcInstallTransactionBarrier(RfcTransactionBarrier barrier) {
    ServerState &server = state();
    std::lock_guard lock(server.mutex);
    server.barrier = barrier;
    return kOk;
}

int RfcGetUnit(RfcHandle h, RfcUnitInfo *info) {
    const ConnectionPtr c = serverConnection(h);
    if (!c) return kFailure;
    if (!info) return fail(kFailure, kGroupUsage, "RFC_INVALID_PARAMETER", "no room for the unit");
    if (!c->servingUnit) {
        return fail(kFailure, kGroupUsage, "RFC_NO_UNIT", "the request being served is no unit");
    }
    *info = RfcUnitInfo{};
    const auto copy = [](std::string_view text, char *to, std::size_t size) {
        const std::size_t length = std::min(text.size(), size - 1);
        if (length > 0) std::memcpy(to, text.data(), length);
        to[length] = '\0';
    };
    copy(c->unit.queue, info->queue, sizeof info->queue);
    info->sequence = c->unit.sequence;
    info->call = c->unitCall;
    info->calls = static_cast<unsigned>(c->unit.calls.size());
    copy(c->call.function, info->function, sizeof info->function);
    info->failedCall = c->unitFailedCall;
    if (c->unitFailedCall != 0) {
        copy(c->replyKey, info->key, sizeof info->key);
        copy(c->replyMessage, info->message, sizeof info->message);
    }
    return kOk;
}

int RfcWaitForRequest(RfcHandle h, int seconds) {
    const ConnectionPtr c = serverConnection(h);
    if (!c) return kFailure;
    using Clock = std::chrono::steady_clock;
    int wait = seconds;
    bool idleEnds = false;  // whether the wait ends where the connection's idle time does
    if (c->idleWait > 0) {
        const auto idleEnd = c->idleSince + std::chrono::seconds(c->idleWait);
        const auto left = std::chrono::ceil<std::chrono::seconds>(idleEnd - Clock::now()).count();
        const int idleLeft = static_cast<int>(std::max<decltype(left)>(left, 0));
        idleEnds = wait < 0 || idleLeft <= wait;
        if (idleEnds) wait = idleLeft;
    }
    const int code = waitReadable(*c, wait);
    if (code != kNothingYet) return code;
    if (idleEnds) {
        // A client that keeps a connection without calling would hold a server thread.
        return lose(*c, kBroken, "RFC_IDLE",
                    "the client sent no request for " + std::to_string(c->idleWait) +
                        " seconds; the server closed the connection");
    }
    return fail(kNothingYet, kGroupCommunication, "RFC_NO_REQUEST",
                "no request arrived within the wait");
}

int RfcReceiveCall(RfcHandle h, char function[32]) {
    if (!function) {
        return fail(kFailure, kGroupUsage, "RFC_INVALID_PARAMETER", "no room for the name");
    }
    function[0] = '\0';
    return dispatchRequest(h, function);
}

int RfcAnswerCall(RfcHandle h, int result) {
    const ConnectionPtr c = serverConnection(h);
    if (!c) return kFailure;
    if (!c->callOpen) {
        return fail(kFailure, kGroupUsage, "RFC_NO_REQUEST", "no call is open for its answer");
    }
    c->callOpen = false;
    endCall(*c, result);
    const int code = answerCall(*c);
    if (c->idleWait > 0) c->idleSince = std::chrono::steady_clock::now();
    return code;
}

int RfcDispatch(RfcHandle h) { return dispatchRequest(h, nullptr); }

}  // extern "C"
