// Kills the Java RFC server again and again while clients send it transactional calls.
//
// The driver starts CrashServer (a JVM under -Xcheck:jni with the durable transaction store),
// and client threads of the RFC layer send Z_CRASH calls under transaction IDs they journal
// before sending. At random moments, in start-up or while calls run, the server is SIGKILLed
// and started again; each client resends its unconfirmed transaction under the same ID until
// it is confirmed. A few calls are slow (the module waits before its work) and outlast the
// client's reply wait, so that a client resends while the first run is still going. At the end:
//  - every confirmed transaction ran at least once;
//  - a transaction that ran twice did so only inside the documented window: its first run's
//    server died after the module returned and before the commit record was durable (the
//    server notes "commit" in the effects file once the record is durable);
//  - the store holds no ID any more: every one was confirmed.
// Only processes this driver started are killed; everything runs on loopback.
//
// Usage: crash_driver <java> <class path> <library path> <work directory> <kills>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rfc32.h"

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kClients = 2;
constexpr auto kKillBudget = seconds(95);  // every kill falls within this
constexpr auto kBudget = seconds(112);     // CTest stops the test at 120 s
constexpr auto kStartLimit = seconds(30);  // one server start-up
constexpr auto kStopLimit = seconds(30);   // the last server's orderly end
constexpr auto kClientPause = milliseconds(20);
constexpr int kStartupKillPercent = 20;  // kills that hit the server's start-up
constexpr int kShortLifeMillis = 400;    // most kills come this soon after PORT
constexpr int kLongLifePercent = 15;     // the others long enough for a slow call
constexpr int kLongLifeMillis = 1200;    // to be resent: 1.2 to 2 s
constexpr int kLongLifeSpreadMillis = 800;
constexpr int kSlowCallPerMille = 25;  // calls whose module waits 1.5 s, past the
                                       // client's one-second reply wait

struct Options {
    std::string java, classPath, libraryPath;
    std::filesystem::path work;
    int kills = 0;
    unsigned seed = 0;
};

// One life of the server: a JVM whose output goes to its own log, with a pipe for its input.
class ServerProcess {
public:
    ServerProcess(const Options &options, int life)
        : log_(options.work / ("server-" + std::to_string(life) + ".log")) {
        int input[2];
        if (::pipe2(input, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const std::string libraryPath = "-Djava.library.path=" + options.libraryPath;
        const std::string transactions = (options.work / "transactions.log").string();
        const std::string effects = (options.work / "effects").string();
        // Quick to start: every kill is followed by a new JVM.
        std::vector<const char *> argv = {options.java.c_str(),
                                          "-Xcheck:jni",
                                          "-XX:TieredStopAtLevel=1",
                                          "-XX:+UseSerialGC",
                                          "-XX:-UsePerfData",
                                          libraryPath.c_str(),
                                          "-cp",
                                          options.classPath.c_str(),
                                          "CrashServer",
                                          transactions.c_str(),
                                          effects.c_str(),
                                          nullptr};
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char **>(argv.data()),
                        environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        input_ = input[1];
    }

    ~ServerProcess() {
        kill();
        if (input_ >= 0) ::close(input_);
    }

    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    bool started() const { return pid_ > 0; }

    // The port from the "PORT <n>" line, or 0 when the server died or took too long.
    int awaitPort(Clock::time_point deadline) {
        while (Clock::now() < deadline && alive()) {
            std::ifstream lines(log_);
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("PORT ", 0) == 0) return std::atoi(line.c_str() + 5);
            }
            std::this_thread::sleep_for(milliseconds(5));
        }
        return 0;
    }

    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // Ends the input, which makes the server close; true when it exited with 0 in time.
    bool stop() {
        ::close(input_);
        input_ = -1;
        const auto deadline = Clock::now() + kStopLimit;
        int status = 0;
        while (Clock::now() < deadline) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
        kill();
        return false;
    }

    const std::filesystem::path &log() const { return log_; }

private:
    // Reaps a server that died by itself, so that its pid is never signalled again.
    bool alive() {
        if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
        return pid_ > 0;
    }

    std::filesystem::path log_;
    pid_t pid_ = -1;
    int input_ = -1;
};

// The port clients should use: 0 while no server is up.
class Partner {
public:
    void publish(int port) {
        std::lock_guard lock(mutex_);
        port_ = port;
        changed_.notify_all();
    }

    void finish() {
        std::lock_guard lock(mutex_);
        finishing_ = true;
        changed_.notify_all();
    }

    bool finishing() {
        std::lock_guard lock(mutex_);
        return finishing_;
    }

    // The current port, waiting for one until the deadline; 0 when none came.
    int await(Clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        changed_.wait_until(lock, deadline, [this] { return port_ != 0; });
        return port_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int port_ = 0;
    bool finishing_ = false;
};

// A client's record of its transactions: "sent <tid>" before the first send, "confirmed
// <tid>" once the server confirmed. Each line is one append, so a crash leaves whole lines.
class Journal {
public:
    explicit Journal(const std::filesystem::path &path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644)) {}
    ~Journal() {
        if (fd_ >= 0) ::close(fd_);
    }
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    bool note(const char *what, const std::string &tid) {
        const std::string line = std::string(what) + " " + tid + "\n";
        return fd_ >= 0 &&
               ::write(fd_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }

private:
    int fd_;
};

class ClientConnection {
public:
    explicit ClientConnection(int port) {
        const std::string connect =
            "HOST=127.0.0.1 PORT=" + std::to_string(port) + " DEST=CRASH TIMEOUT=1";
        handle_ = RfcOpenEx(connect.c_str(), nullptr);
    }
    ~ClientConnection() {
        if (handle_) RfcClose(handle_);
    }
    ClientConnection(const ClientConnection &) = delete;
    ClientConnection &operator=(const ClientConnection &) = delete;

    explicit operator bool() const { return handle_ != 0; }
    RfcHandle handle() const { return handle_; }

    // Codes 3 and 6 mean the layer dropped the handle; true when that happened.
    bool lostBy(int code) {
        if (code != 3 && code != 6) return false;
        handle_ = 0;
        return true;
    }

private:
    RfcHandle handle_ = 0;
};

struct ClientFigures {
    long confirmed = 0;
    long resends = 0;
    long refusals = 0;
    bool finished = false;
};

// Sends transactions until the driver finishes, then completes the one in hand.
void runClient(const Options &options, int index, Partner &partner, Clock::time_point deadline,
               ClientFigures &figures) {
    Journal journal(options.work / ("client-" + std::to_string(index) + ".journal"));
    std::mt19937 random(static_cast<unsigned>(index) + options.seed);
    char slow[1] = {' '};
    std::string pending;  // sent, not yet confirmed
    bool sentBefore = false;
    bool executed = false;  // answered OK: only the confirmation is missing
    while (Clock::now() < deadline) {
        if (pending.empty() && partner.finishing()) {
            figures.finished = true;
            return;
        }
        const int port = partner.await(deadline);
        if (!port) continue;
        ClientConnection connection(port);
        if (!connection) {
            std::this_thread::sleep_for(kClientPause);
            continue;
        }
        while (Clock::now() < deadline) {
            if (pending.empty()) {
                if (partner.finishing()) break;
                char tid[25] = {};
                const int code = RfcCreateTransID(connection.handle(), tid);
                if (code != 0) {
                    if (connection.lostBy(code)) break;
                    ++figures.refusals;
                    std::this_thread::sleep_for(kClientPause);
                    continue;
                }
                pending = tid;
                sentBefore = false;
                executed = false;
                slow[0] = static_cast<int>(random() % 1000) < kSlowCallPerMille ? 'X' : ' ';
                if (!journal.note("sent", pending)) return;
            }
            int code = 0;
            if (!executed) {
                if (sentBefore) ++figures.resends;
                sentBefore = true;
                char value[24];
                std::memset(value, ' ', sizeof value);
                pending.copy(value, sizeof value);  // blank-padded, as CHAR fields are
                RfcParameterEntry exporting[3] = {
                    {const_cast<char *>("TID"), 3, RFCTYPE_CHAR, sizeof value, value},
                    {const_cast<char *>("SLOW"), 4, RFCTYPE_CHAR, sizeof slow, slow},
                    {}};
                code = RfcIndirectCallEx(connection.handle(), "Z_CRASH", exporting, nullptr,
                                         pending.c_str());
                executed = code == 0;
            }
            // A lost confirmation is sent again, never the call: the server may have forgotten
            // the ID already.
            if (code == 0) code = RfcConfirmTransID(connection.handle(), pending.c_str());
            if (code == 0) {
                if (!journal.note("confirmed", pending)) return;
                ++figures.confirmed;
                pending.clear();
                continue;
            }
            if (connection.lostBy(code)) break;
            ++figures.refusals;
            std::this_thread::sleep_for(kClientPause);
        }
    }
}

std::vector<std::string> words(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

struct Verdict {
    long confirmed = 0, sentNotConfirmed = 0, lost = 0, doubleRuns = 0, windowHits = 0,
         outsideWindow = 0, keptAfterConfirmation = 0;
    std::vector<std::string> faults;
};

Verdict judge(const Options &options) {
    Verdict verdict;
    std::set<std::string> sent, confirmed;
    for (int i = 0; i < kClients; ++i) {
        std::ifstream journal(options.work / ("client-" + std::to_string(i) + ".journal"));
        for (std::string line; std::getline(journal, line);) {
            const auto w = words(line);
            if (w.size() != 2) continue;
            (w[0] == "sent" ? sent : confirmed).insert(w[1]);
        }
    }
    struct Run {
        std::string pid;
        bool committed;
    };
    std::map<std::string, std::vector<Run>> runs;
    std::ifstream effects(options.work / "effects");
    for (std::string line; std::getline(effects, line);) {
        const auto w = words(line);
        if (w.size() != 3) continue;
        auto &ofTid = runs[w[1]];
        if (w[0] == "run") {
            ofTid.push_back({w[2], false});
        } else if (w[0] == "commit" && !ofTid.empty() && ofTid.back().pid == w[2]) {
            ofTid.back().committed = true;
        }
    }
    // The last record of each ID in the store: a C left after its confirmation is a leak.
    std::map<std::string, std::string> lastRecord;
    std::ifstream store(options.work / "transactions.log");
    for (std::string line; std::getline(store, line);) {
        const auto w = words(line);
        if (w.size() == 3) lastRecord[w[1]] = w[0];
    }
    for (const auto &[tid, kind] : lastRecord) {
        if (kind == "C" && confirmed.count(tid)) {
            ++verdict.keptAfterConfirmation;
            verdict.faults.push_back("still recorded after its confirmation: " + tid);
        }
    }
    verdict.confirmed = static_cast<long>(confirmed.size());
    for (const std::string &tid : sent) {
        if (!confirmed.count(tid)) ++verdict.sentNotConfirmed;
    }
    for (const std::string &tid : confirmed) {
        const auto found = runs.find(tid);
        if (found == runs.end() || found->second.empty()) {
            ++verdict.lost;
            verdict.faults.push_back("confirmed but never ran: " + tid);
        }
    }
    for (const auto &[tid, list] : runs) {
        for (std::size_t i = 0; i + 1 < list.size(); ++i) {
            ++verdict.doubleRuns;
            // Inside the window: the first run's server died before its commit record.
            if (!list[i].committed && list[i].pid != list[i + 1].pid) {
                ++verdict.windowHits;
            } else {
                ++verdict.outsideWindow;
                verdict.faults.push_back(
                    "ran again after " +
                    std::string(list[i].committed ? "its commit record" : "no crash") + ": " + tid);
            }
        }
    }
    return verdict;
}

// -Xcheck:jni reports and crashes of the JVM, in every server's log.
std::vector<std::string> jvmComplaints(const Options &options, int lives) {
    std::vector<std::string> complaints;
    for (int life = 0; life < lives; ++life) {
        const auto log = options.work / ("server-" + std::to_string(life) + ".log");
        std::ifstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("WARNING in native method") != std::string::npos ||
                line.find("FATAL ERROR") != std::string::npos ||
                line.find("JNI local refs") != std::string::npos) {
                complaints.push_back(log.filename().string() + ": " + line);
            }
        }
    }
    return complaints;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: %s <java> <class path> <library path> <work directory> <kills>\n",
                     argv[0]);
        return 2;
    }
    const Options options{
        argv[1], argv[2], argv[3], argv[4], std::atoi(argv[5]), std::random_device{}()};
    std::filesystem::remove_all(options.work);
    std::filesystem::create_directories(options.work);
    RfcInit();

    const auto begin = Clock::now();
    const auto deadline = begin + kBudget;
    std::mt19937 random(options.seed);
    Partner partner;
    std::vector<ClientFigures> figures(kClients);
    std::vector<std::thread> clients;
    clients.reserve(kClients);
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back(runClient, std::cref(options), i, std::ref(partner), deadline,
                             std::ref(figures[i]));
    }

    int kills = 0;
    int lives = 0;
    bool lastStopped = false;
    std::string trouble;
    while (trouble.empty()) {
        if (kills < options.kills && Clock::now() > begin + kKillBudget) {
            trouble = "the kills did not fit the time budget";
            break;
        }
        ServerProcess server(options, lives++);
        if (!server.started()) {
            trouble = "the server could not be started";
            break;
        }
        const bool last = kills == options.kills;
        const bool killInStartup = !last && static_cast<int>(random() % 100) < kStartupKillPercent;
        if (killInStartup) {
            std::this_thread::sleep_for(milliseconds(random() % 1000));
            server.kill();
            ++kills;
            continue;
        }
        const int port = server.awaitPort(std::min(deadline, Clock::now() + kStartLimit));
        if (!port) {
            trouble = "the server did not start: see " + server.log().string();
            break;
        }
        partner.publish(port);
        if (last) {
            partner.finish();
            for (std::thread &client : clients) client.join();
            clients.clear();
            partner.publish(0);
            lastStopped = server.stop();
            break;
        }
        const bool longLife = static_cast<int>(random() % 100) < kLongLifePercent;
        const unsigned life = longLife ? kLongLifeMillis + random() % kLongLifeSpreadMillis
                                       : random() % kShortLifeMillis;
        std::this_thread::sleep_for(milliseconds(life));
        partner.publish(0);
        server.kill();
        ++kills;
    }
    partner.finish();
    for (std::thread &client : clients) client.join();

    const Verdict verdict = judge(options);
    const auto complaints = jvmComplaints(options, lives);
    long resends = 0, refusals = 0;
    bool clientsFinished = true;
    for (const ClientFigures &f : figures) {
        resends += f.resends;
        refusals += f.refusals;
        clientsFinished = clientsFinished && f.finished;
    }
    const double elapsedSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
    std::error_code ignored;
    std::printf(
        "kills %d, transactions %ld, resends %ld, refused answers %ld, double runs %ld "
        "(window hits %ld, outside the window %ld), lost %ld, unconfirmed %ld, kept after "
        "confirmation %ld, "
        "store file %ju bytes, %.1f s, seed %u\n",
        kills, verdict.confirmed, resends, refusals, verdict.doubleRuns, verdict.windowHits,
        verdict.outsideWindow, verdict.lost, verdict.sentNotConfirmed,
        verdict.keptAfterConfirmation,
        static_cast<std::uintmax_t>(
            std::filesystem::file_size(options.work / "transactions.log", ignored)),
        elapsedSeconds, options.seed);
    for (const std::string &fault : verdict.faults) std::printf("FAULT %s\n", fault.c_str());
    for (const std::string &complaint : complaints) std::printf("JVM %s\n", complaint.c_str());
    bool ok = trouble.empty() && verdict.faults.empty() && complaints.empty();
    if (!trouble.empty()) std::printf("FAILED: %s\n", trouble.c_str());
    if (ok && !clientsFinished) {
        std::printf("FAILED: a client did not get its last transaction confirmed in time\n");
        ok = false;
    }
    if (ok && !lastStopped) {
        std::printf("FAILED: the last server did not end in order within its limit\n");
        ok = false;
    }
    if (ok && verdict.sentNotConfirmed != 0) {
        std::printf("FAILED: transactions left unconfirmed\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
