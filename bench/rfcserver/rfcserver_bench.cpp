// Requests per second served by the bridge's Java RFC server (RfcFunctionServer, in its own
// JVM) against the RFC layer's own C server answering the same calls without Java (the floor,
// in its own process too), with 1, 2 and 4 server threads to as many client threads of this
// process. Two calls: Z_SMALL echoes one CHAR parameter, Z_TABLE echoes a table of 10,000 rows.
//
// The floor is the C server written the best way by hand: each module installed under its own
// name (no lookup by name), its parameter entries on the stack, and one internal table per
// server thread that every request refills (the layer reuses its row blocks, so a request
// allocates no rows).
//
//   rfcserver_bench [seconds per measurement, 5 rounds per case]
// The program also is the C server: rfcserver_bench --c-server <threads> <port file>.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "rfc32.h"

extern char **environ;

namespace {

constexpr char kLibraryPathOption[] = "-Djava.library.path=" RFCSERVER_BENCH_LIBRARY_PATH;
constexpr unsigned kRowLength = 38;  // CHAR 10, INT 4, BCD 8, FLOAT 8, DATE 8
constexpr unsigned kRows = 10'000;
std::atomic<bool> stopping{false};

// ---- the C server -----------------------------------------------------------------------

int serveSmall(RfcHandle h) {
    char text[20];
    RfcParameterEntry parameters[2] = {{const_cast<char *>("TEXT"), 4, RFCTYPE_CHAR, 20, text}, {}};
    RfcTableEntry none[1] = {};
    if (RfcGetData(h, parameters, none) != 0) return 1;
    return RfcSendData(h, parameters, none);
}

int serveTable(RfcHandle h) {
    // Kept until the process is killed.
    thread_local const RfcItabHandle rows = ItCreate("ROWS", kRowLength, 0, 0);
    RfcParameterEntry none[1] = {};
    RfcTableEntry tables[2] = {};
    tables[0].name = const_cast<char *>("ROWS");
    tables[0].nameLength = 4;
    tables[0].rowLength = kRowLength;
    tables[0].itab = rows;
    const int code = RfcGetData(h, none, tables);
    return code == 0 ? RfcSendData(h, none, tables) : code;
}

void serveConnections(const std::string &portFile) {
    std::string port = "-f" + portFile;
    char *argv[] = {const_cast<char *>("rfcserver"), const_cast<char *>("-h127.0.0.1"),
                    const_cast<char *>("-p0"),       port.data(),
                    const_cast<char *>("-t1"),       nullptr};
    while (!stopping) {
        const RfcHandle h = RfcAccept(argv);
        if (!h) continue;
        for (;;) {
            int code = RfcWaitForRequest(h, 1);
            if (code == 7) continue;
            if (code != 0 || RfcDispatch(h) != 0) break;
        }
        RfcClose(h);
    }
}

int runCServer(int threads, const std::string &portFile) {
    RfcInit();
    RfcInstallFunction("Z_SMALL", serveSmall, "");
    RfcInstallFunction("Z_TABLE", serveTable, "");
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) workers.emplace_back(serveConnections, portFile);
    for (auto &w : workers) w.join();
    return 0;
}

// ---- the clients ------------------------------------------------------------------------

struct Server {
    pid_t pid = 0;
    int port = 0;
};

Server launch(std::vector<std::string> args, const std::string &portFile) {
    std::remove(portFile.c_str());
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Server server;
    if (posix_spawn(&server.pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    for (int i = 0; i < 6000; ++i) {
        std::ifstream in(portFile);
        if (in >> server.port) return server;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::fprintf(stderr, "server %s did not start\n", argv[0]);
    std::exit(1);
}

void stop(const Server &server) {
    kill(server.pid, SIGKILL);
    waitpid(server.pid, nullptr, 0);
}

RfcItabHandle makeRows() {
    RfcItabHandle rows = ItCreate("ROWS", kRowLength, 0, 0);
    for (unsigned i = 0; i < kRows; ++i) {
        auto *line = static_cast<char *>(ItAppLine(rows));
        std::snprintf(line, kRowLength, "K%-9u", i);
        std::memset(line + 10, static_cast<int>(i & 0x7f), kRowLength - 10);
    }
    return rows;
}

// Calls per second of `clients` threads calling `function` for `seconds`, after a warm-up.
double measure(int port, int clients, bool table, double seconds) {
    std::atomic<bool> go{false}, done{false};
    std::atomic<long> calls{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(clients));
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            const std::string connect = "HOST=127.0.0.1 PORT=" + std::to_string(port);
            const RfcHandle h = RfcOpenEx(connect.c_str(), nullptr);
            if (!h) {
                ++failures;
                return;
            }
            char text[20];
            std::memset(text, 'x', sizeof text);
            RfcParameterEntry small[2] = {{const_cast<char *>("TEXT"), 4, RFCTYPE_CHAR, 20, text},
                                          {}};
            RfcParameterEntry none[1] = {};
            RfcTableEntry tables[2] = {};
            RfcTableEntry noTables[1] = {};
            if (table) {
                tables[0].name = const_cast<char *>("ROWS");
                tables[0].nameLength = 4;
                tables[0].rowLength = kRowLength;
                tables[0].itab = makeRows();
            }
            long mine = 0;
            while (!done) {
                char *exception = nullptr;
                const int code =
                    table ? RfcCallReceive(h, "Z_TABLE", none, none, tables, &exception)
                          : RfcCallReceive(h, "Z_SMALL", small, small, noTables, &exception);
                if (code != 0 || (table && ItFill(tables[0].itab) != kRows)) {
                    ++failures;
                    break;
                }
                if (go) ++mine;
            }
            calls += mine;
            if (tables[0].itab) ItDelete(tables[0].itab);
            RfcClose(h);
        });
    }
    // Warm-up: connections made, and the JVM's compilers done with the server's hot paths.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto start = std::chrono::steady_clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    done = true;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto &t : threads) t.join();
    if (failures)
        std::fprintf(stderr, "%d client(s) failed: %s\n", failures.load(), "see the server");
    return static_cast<double>(calls) / elapsed;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "--c-server") == 0) {
        return runCServer(std::atoi(argv[2]), argv[3]);
    }
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    RfcInit();
    const std::string portFile = "/tmp/rfcserver_bench." + std::to_string(getpid()) + ".port";
    std::printf("%-8s %-8s %14s %14s %10s\n", "threads", "call", "C server/s", "Java server/s",
                "C/Java");
    // Both servers run side by side and the measurements alternate between them, so that each
    // pair sees the same state of the (shared) machine; the median of the rounds is reported.
    constexpr int kRounds = 5;
    for (int threads : {1, 2, 4}) {
        const Server c =
            launch({"/proc/self/exe", "--c-server", std::to_string(threads), portFile}, portFile);
        const Server java =
            launch({RFCSERVER_BENCH_JAVA, kLibraryPathOption, "-cp", RFCSERVER_BENCH_CLASSPATH,
                    "com.tarvik.sap.bapi.rfcserver.BenchServer", std::to_string(threads), portFile},
                   portFile);
        for (bool table : {false, true}) {
            std::vector<double> cRates, javaRates;
            for (int round = 0; round < kRounds; ++round) {
                cRates.push_back(measure(c.port, threads, table, seconds));
                javaRates.push_back(measure(java.port, threads, table, seconds));
            }
            const double cRate = median(cRates), javaRate = median(javaRates);
            std::printf("%-8d %-8s %14.1f %14.1f %10.2f\n", threads, table ? "table" : "small",
                        cRate, javaRate, cRate / javaRate);
            std::fflush(stdout);
        }
        stop(c);
        stop(java);
    }
    std::remove(portFile.c_str());
    std::remove((portFile + ".tid").c_str());  // the Java server's transaction file
    return 0;
}
