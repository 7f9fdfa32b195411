// Calls through the RFC layer's partner, client and server in one process over loopback: a
// small call, and a table call of 10,000 rows of 100 bytes each way (1 MB), the server's
// function module taking the rows into a table and sending that table back. The floor, measured
// in the same run, is the best hand-written way to move the same bytes (the frames the partner
// sends, as the layer's writer sizes them): raw loopback TCP sockets with the same options, the
// client writing the whole request in one bulk write and reading the whole reply in one bulk
// read, the server thread likewise, no per-row work.
//
// Transactional calls: 16 calls, each under its own ID, and their confirmations, against a
// server whose commit callback returns at once and whose transaction barrier sleeps 0.2 ms (one
// forced write); sent one at a time (a barrier per call) or back to back (RfcIndirectCalls and
// RfcConfirmTransIDs: one barrier for the 16). Its floor does the same job by hand: the 16 call
// frames in one bulk write, the server thread reading them, sleeping 0.2 ms once and answering
// the 16 replies in one bulk write, then the 16 confirmations and their answers likewise.
// Run by hand: build/bin/rfc32_bench
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "floor_ratio_reporter.h"
#include "loopback_io.h"
#include "partner_support.h"
#include "rfc32.h"
#include "small_echo.h"
#include "wire.h"

namespace {

using benchsupport::echoSmall;
using benchsupport::receiveAll;
using benchsupport::sendAll;

constexpr unsigned kRowLength = 100;
constexpr unsigned kRows = 10000;

int echoTable(RfcHandle h) {
    RfcTableEntry tables[] = {{const_cast<char *>("ROWS"), 4, 0, kRowLength, nullptr, 0, 0}, {}};
    int code = RfcGetData(h, nullptr, tables);
    if (code == 0) code = RfcSendData(h, nullptr, tables);
    ItDelete(tables[0].itab);
    return code;
}

// A client connection to a server thread of the layer, for the whole run.
struct Partner {
    Partner() : server(1) { handle = RfcOpenEx(server.connectString().c_str(), nullptr); }
    ~Partner() { RfcClose(handle); }
    partner::ThreadServer server;
    RfcHandle handle;
};

Partner &partnerConnection() {
    static bool installed = [] {
        RfcInstallFunction("ECHO_SMALL", echoSmall, "");
        RfcInstallFunction("ECHO_TABLE", echoTable, "");
        return true;
    }();
    (void)installed;
    static Partner partner;
    return partner;
}

struct SmallCall {
    char text[10];
    int number = 42;
    RfcParameterEntry entries[3] = {{const_cast<char *>("CHAR"), 4, RFCTYPE_CHAR, 10, text},
                                    {const_cast<char *>("INT"), 3, RFCTYPE_INT, 4, &number},
                                    {}};
    SmallCall() { std::memcpy(text, "HELLO     ", 10); }
};

struct TableCall {
    RfcItabHandle rows = ItCreate("ROWS", kRowLength, 0, 0);
    RfcTableEntry entries[2] = {{const_cast<char *>("ROWS"), 4, 0, kRowLength, rows, 0, 0}, {}};
    TableCall() {
        for (unsigned i = 0; i < kRows; ++i)
            std::memset(ItAppLine(rows), static_cast<int>('a' + i % 26), kRowLength);
    }
    ~TableCall() { ItDelete(rows); }
};

// The table section of a frame with `rows` rows of the table ROWS.
void writeRows(rfc32::wire::Writer &out, unsigned rows) {
    out.u32(rows > 0 ? 1 : 0);
    if (rows == 0) return;
    out.name("ROWS");
    out.u32(kRowLength);
    out.u32(rows);
    out.reserve(std::size_t{rows} * kRowLength);
}

void writeParameters(rfc32::wire::Writer &out, const RfcParameterEntry *parameters) {
    const std::size_t count = out.placeholder();
    std::uint32_t written = 0;
    for (const RfcParameterEntry *p = parameters; p && p->name; ++p, ++written) {
        out.name({p->name, p->nameLength});
        out.u32(p->type);
        out.u32(p->length);
        out.bytes(p->value, p->length);
    }
    out.patch(count, written);
}

// The sizes of the frames a call sends and receives, built by the layer's own writer.
std::pair<std::size_t, std::size_t> frameSizes(const char *function,
                                               const RfcParameterEntry *parameters, unsigned rows) {
    rfc32::wire::Buffer buffer;
    rfc32::wire::Writer out(buffer);
    out.begin(rfc32::wire::FrameType::Call);
    out.name(function);
    out.text("");
    writeParameters(out, parameters);
    writeRows(out, rows);
    const std::size_t request = buffer.size();
    out.begin(rfc32::wire::FrameType::Reply);
    writeParameters(out, parameters);
    writeRows(out, rows);
    out.u8(0);
    out.text("");
    out.text("");
    return {request, buffer.size()};
}

// One exchange of the floor: `request` bytes in, a pause (the forced write), `reply` bytes out.
struct Exchange {
    std::size_t request, reply;
    std::chrono::microseconds pause{0};
};

// The floor: a server thread that answers each exchange in turn, over a plain loopback TCP
// connection with the same socket options as the partner's.
class RawEcho {
public:
    RawEcho(std::size_t request, std::size_t reply)
        : RawEcho(std::vector<Exchange>{{request, reply}}) {}
    explicit RawEcho(std::vector<Exchange> exchanges) : exchanges_(std::move(exchanges)) {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        client_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Without a connected pair the accept below would wait for ever.
        if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
            ::connect(client_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            throw std::system_error(errno, std::generic_category(), "loopback connection");
        }
        const int server = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        const int one = 1;
        ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::size_t largest = 0;
        for (const Exchange &e : exchanges_) largest = std::max({largest, e.request, e.reply});
        thread_ = std::thread([this, server, largest] {
            std::vector<std::uint8_t> in(largest), out(largest, 'r');
            for (std::size_t next = 0;; next = (next + 1) % exchanges_.size()) {
                const Exchange &e = exchanges_[next];
                if (!receiveAll(server, in.data(), e.request)) break;
                if (e.pause.count() > 0) std::this_thread::sleep_for(e.pause);
                if (!sendAll(server, out.data(), e.reply)) break;
            }
            ::close(server);
        });
        out_.assign(largest, 'q');
        in_.resize(largest);
    }
    ~RawEcho() {
        ::shutdown(client_, SHUT_RDWR);
        thread_.join();
        ::close(client_);
    }
    // Every exchange once, in order.
    bool roundTrip() {
        for (const Exchange &e : exchanges_) {
            if (!sendAll(client_, out_.data(), e.request) ||
                !receiveAll(client_, in_.data(), e.reply)) {
                return false;
            }
        }
        return true;
    }

private:
    std::vector<Exchange> exchanges_;
    int client_;
    std::vector<std::uint8_t> out_, in_;
    std::thread thread_;
};

void SmallCall_partner(benchmark::State &state) {
    Partner &partner = partnerConnection();
    SmallCall call;
    for (auto _ : state) {
        if (RfcCallReceive(partner.handle, "ECHO_SMALL", call.entries, call.entries, nullptr,
                           nullptr) != 0) {
            state.SkipWithError("the call failed");
            break;
        }
    }
}

void SmallCall_floor(benchmark::State &state) {
    SmallCall call;
    const auto [request, reply] = frameSizes("ECHO_SMALL", call.entries, 0);
    RawEcho raw(request, reply);
    for (auto _ : state) benchmark::DoNotOptimize(raw.roundTrip());
}

void TableCall_partner(benchmark::State &state) {
    Partner &partner = partnerConnection();
    TableCall call;
    for (auto _ : state) {
        if (RfcCallReceive(partner.handle, "ECHO_TABLE", nullptr, nullptr, call.entries, nullptr) !=
            0) {
            state.SkipWithError("the call failed");
            break;
        }
    }
}

void TableCall_floor(benchmark::State &state) {
    TableCall call;
    const auto [request, reply] = frameSizes("ECHO_TABLE", nullptr, kRows);
    RawEcho raw(request, reply);
    for (auto _ : state) benchmark::DoNotOptimize(raw.roundTrip());
}

constexpr unsigned kBatch = 16;
constexpr auto kForcedWrite = std::chrono::microseconds(200);

int noteCall(RfcHandle) { return 0; }
int checkNothingRan(const char *) { return 0; }
int commitAtOnce(const char *) { return 0; }
int forcedWrite() {
    std::this_thread::sleep_for(kForcedWrite);
    return 0;
}

// The partner with the transactional server installed.
Partner &transactionalPartner() {
    static bool installed = [] {
        RfcInstallFunction("TX_NOTE", noteCall, "");
        RfcInstallTransactionControl(checkNothingRan, commitAtOnce, nullptr, nullptr);
        RfcInstallTransactionBarrier(forcedWrite);
        return true;
    }();
    (void)installed;
    return partnerConnection();
}

// Transaction IDs of 24 characters, new for every batch.
struct TransactionIds {
    char texts[kBatch][25] = {};
    const char *ids[kBatch] = {};
    unsigned long long next = 0;
    void renew() {
        for (unsigned i = 0; i < kBatch; ++i) {
            std::snprintf(texts[i], sizeof texts[i], "BENCH%019llu", next++);
            ids[i] = texts[i];
        }
    }
};

void TransactionalCalls_oneAtATime(benchmark::State &state) {
    Partner &partner = transactionalPartner();
    TransactionIds tids;
    for (auto _ : state) {
        tids.renew();
        for (const char *tid : tids.ids) {
            if (RfcIndirectCallEx(partner.handle, "TX_NOTE", nullptr, nullptr, tid) != 0 ||
                RfcConfirmTransID(partner.handle, tid) != 0) {
                state.SkipWithError("a transactional call failed");
                return;
            }
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch);
}

void TransactionalCalls_pipelined(benchmark::State &state) {
    Partner &partner = transactionalPartner();
    TransactionIds tids;
    RfcIndirectCallEntry calls[kBatch] = {};
    for (auto _ : state) {
        tids.renew();
        for (unsigned i = 0; i < kBatch; ++i)
            calls[i] = {"TX_NOTE", nullptr, nullptr, tids.ids[i], 0, {}};
        bool done = RfcIndirectCalls(partner.handle, calls, kBatch) == 0;
        for (const RfcIndirectCallEntry &call : calls) done = done && call.result == 0;
        if (!done || RfcConfirmTransIDs(partner.handle, tids.ids, kBatch) != 0) {
            state.SkipWithError("a transactional call failed");
            return;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch);
}

void TransactionalCalls_floor(benchmark::State &state) {
    // The frames as the layer's writer sizes them: a call under a 24-character ID with nothing
    // to send, its empty OK reply, a confirmation and its empty answer.
    rfc32::wire::Buffer buffer;
    rfc32::wire::Writer out(buffer);
    const std::string tid(24, 'T');
    out.begin(rfc32::wire::FrameType::Call);
    out.name("TX_NOTE");
    out.text(tid);
    writeParameters(out, nullptr);
    writeRows(out, 0);
    const std::size_t call = buffer.size();
    out.begin(rfc32::wire::FrameType::Reply);
    writeParameters(out, nullptr);
    writeRows(out, 0);
    out.u8(0);
    out.text("");
    out.text("");
    const std::size_t reply = buffer.size();
    out.begin(rfc32::wire::FrameType::Confirm);
    out.text(tid);
    const std::size_t confirm = buffer.size();
    const std::size_t confirmed = rfc32::wire::kHeaderSize;
    RawEcho raw(
        {{kBatch * call, kBatch * reply, kForcedWrite}, {kBatch * confirm, kBatch * confirmed}});
    for (auto _ : state) benchmark::DoNotOptimize(raw.roundTrip());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch);
}

}  // namespace

// Real time: the work is spread over two threads and the kernel.
BENCHMARK(SmallCall_floor)->Name("SmallCall/floor")->UseRealTime();
BENCHMARK(SmallCall_partner)->Name("SmallCall/partner")->UseRealTime();
BENCHMARK(TableCall_floor)->Name("TableCall/floor")->UseRealTime();
BENCHMARK(TableCall_partner)->Name("TableCall/partner")->UseRealTime();
BENCHMARK(TransactionalCalls_floor)->Name("TransactionalCalls/floor")->UseRealTime();
BENCHMARK(TransactionalCalls_oneAtATime)->Name("TransactionalCalls/oneAtATime")->UseRealTime();
BENCHMARK(TransactionalCalls_pipelined)->Name("TransactionalCalls/pipelined")->UseRealTime();

int main(int argc, char **argv) { return benchsupport::runAgainstFloor(argc, argv); }
