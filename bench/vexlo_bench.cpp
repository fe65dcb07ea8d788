// vexlo-bench: runs Vexlo against an emulated meter on a pseudo-terminal (served from this
// process, or the fake-meter tool for the flood), next to the tool people would use
// instead, in one run, and prints the figures.
//
//   vexlo-bench latency --vexlo PATH [--socat PATH] [--probes N]
//   vexlo-bench cpu     --vexlo PATH --poller PATH [--seconds S] [--rounds N]
//   vexlo-bench flood   --vexlo PATH --fake-meter PATH [--seconds S] [--write-size BYTES]
//
// Traffic stays on 127.0.0.1. Every wait is bounded. Lines starting with "TABLE|" are the
// rows scripts/bench collects: figure|Vexlo|other|ratio|goal.

#include "fakemeter/MeterModel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed milliseconds on the steady clock, as a double. Every bounded wait in the benchmarks goes
// through it, so a change to the wall clock never stretches or cuts a wait.
double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The processes this run started, ended by fail() too.
std::vector<pid_t>& children()
{
    // A function-local static, so fail() can reach it from anywhere. Process adds each child's pid
    // after fork and removes it once the child is reaped or stopped.
    static std::vector<pid_t> pids;
    return pids;
}

// Kills every child still listed, so no Vexlo, socat, poller or fake meter outlives a failed run.
// std::exit does not run the destructors of local objects, so the scratch folder and its logs stay
// behind for "see its log". Status 2 sets a harness failure apart from a benchmark's own 0 or 1.
[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "vexlo-bench: %s\n", what.c_str());
    for (const pid_t pid : children())
        ::kill(pid, SIGKILL);
    std::exit(2);
}

// Formats one number into a 64-byte buffer; snprintf truncates any longer result.
std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The ratio is printed with two decimals and "×". The flush sends each row down a pipe as soon as
// it is made.
void tableRow(const std::string& figure, const std::string& vexlo, const std::string& other,
              double ratio, const std::string& goal)
{
    std::printf("TABLE|%s|%s|%s|%s|%s\n", figure.c_str(), vexlo.c_str(), other.c_str(),
                format("%.2f×", ratio).c_str(), goal.c_str());
    std::fflush(stdout);
}

// ---- command line ----

struct Options {
    // Option names without their leading "--", each mapped to the argument after it, as main fills
    // them in pairs.
    std::map<std::string, std::string> values;

    // A missing option with an empty fallback is fatal. So "--vexlo" is required, while "--socat"
    // falls back to "/usr/bin/socat".
    std::string text(const std::string& name, const std::string& fallback = {}) const
    {
        const auto it = values.find(name);
        if (it != values.end())
            return it->second;
        if (fallback.empty())
            fail("--" + name + " is needed");
        return fallback;
    }
    // Any value given is clamped to at least 1 through atoi, so "--probes 0" or "--probes x" gives
    // 1, not the fallback.
    int number(const std::string& name, int fallback) const
    {
        const auto it = values.find(name);
        return it == values.end() ? fallback : std::max(1, std::atoi(it->second.c_str()));
    }
};

// ---- a scratch folder and the processes under test ----

struct ScratchDir {
    // The folder made by mkdtemp. It holds the preference file, each process's log and the fake
    // meter's link.
    std::string path;
    ScratchDir()
    {
        // The name must be a writable array, because mkdtemp replaces the XXXXXX in place.
        char name[] = "/tmp/vexlo-bench.XXXXXX";
        if (!::mkdtemp(name))
            fail("no scratch folder");
        path = name;
    }
    // Removes the folder and everything in it; errors are ignored, so a destructor never throws.
    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    void write(const std::string& name, const std::string& contents) const
    {
        std::ofstream(path + "/" + name) << contents;
    }
};

// A child started with fork and execv, with stdout and stderr going to "<name>.log" in the scratch
// folder. It is listed in children() until it is reaped; the destructor stops it.
class Process {
public:
    // Each environment entry is "NAME=value" and is added on top of what the child inherits.
    // argv[0] must be a path, because execv does not search PATH.
    Process(const std::string& name, const std::vector<std::string>& argv,
            const std::vector<std::string>& environment, const ScratchDir& dir)
        : name_(name)
    {
        const std::string log = dir.path + "/" + name + ".log";
        pid_ = ::fork();
        if (pid_ < 0)
            fail("fork");
        if (pid_ == 0) {
            // putenv keeps the pointer it is given, so each entry is duplicated. The copies live
            // until exec replaces the child's image.
            for (const std::string& setting : environment)
                ::putenv(::strdup(setting.c_str()));
            // Both streams go to one log, so the program's warnings and a failed exec's message
            // end up together.
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(out, 2);
            // execv needs a null-terminated array of char pointers.
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(::strdup(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            // Reached only when exec fails. _exit skips the atexit handlers and the stdio buffers
            // copied from the parent, so nothing of the parent's is flushed twice.
            std::perror("exec");
            ::_exit(127);
        }
        // Only the parent reaches this line, since the child either execs or exits.
        children().push_back(pid_);
    }
    ~Process() { stop(); }

    pid_t pid() const { return pid_; }

    // Polls without blocking. Once the child is reaped, pid_ becomes -1, so later calls answer
    // false without ever waiting on a pid that may have been reused.
    bool running()
    {
        if (pid_ <= 0)
            return false;
        int status = 0;
        // waitpid returns the pid once the child has ended and 0 while it runs. An error (-1)
        // counts as still running.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            std::erase(children(), pid_);
            pid_ = -1;
            return false;
        }
        return true;
    }

    void requireRunning()
    {
        if (!running())
            fail(name_ + " ended early (see its log)");
    }

    // SIGTERM, then SIGKILL after 3 s.
    void stop()
    {
        // A child that has already ended is only reaped here, with no signal sent.
        if (!running())
            return;
        ::kill(pid_, SIGTERM);
        const auto start = Clock::now();
        // Checks every 10 ms whether SIGTERM has ended the child, for at most 3 s.
        while (running() && msSince(start) < 3000)
            ::usleep(10000);
        // The blocking waitpid reaps the killed child, so no zombie is left.
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        // running() may have already removed the pid; erasing a pid that is absent does nothing.
        std::erase(children(), pid_);
        pid_ = -1;
    }

    // CPU time of every thread alive now, in seconds (schedstat: nanoseconds on a CPU).
    double cpuSeconds() const
    {
        const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
        double total = 0;
        if (DIR* dir = ::opendir(tasks.c_str())) {
            while (dirent* entry = ::readdir(dir)) {
                // Skips "." and "..", leaving one directory per thread id.
                if (entry->d_name[0] == '.')
                    continue;
                std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
                double ns = 0;
                // The first field of schedstat is the thread's time on a CPU in nanoseconds. A
                // thread that ends between readdir and the read adds 0.
                if (stat >> ns)
                    total += ns / 1e9;
            }
            ::closedir(dir);
        }
        return total;
    }

    // Resident size in kB, taken from the "VmRSS:" line of /proc/<pid>/status; -1 when the process
    // or the line is gone.
    long residentKb() const
    {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmRSS:", 0) == 0)
                return std::atol(line.c_str() + 6);
        }
        return -1;
    }

private:
    std::string name_;
    pid_t pid_ = -1;
};

// ---- the meter: a pseudo-terminal whose master side this process serves ----

class PtyMeter {
public:
    // The master is non-blocking, so serve()'s read loop ends with EAGAIN when nothing waits
    // instead of blocking the benchmark.
    explicit PtyMeter(bool varying)
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            fail("no pseudo-terminal");
        // The slave's path: this is the serial port handed to Vexlo, to socat or through the
        // environment.
        path_ = ::ptsname(master_);
        // Held open so the master never reads EIO while the peer has its end closed.
        slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
        // Raw mode: no echo, no line editing and no CR/NL translation. Bytes then pass unchanged
        // both ways, and commands are not echoed back to the master.
        termios raw{};
        ::tcgetattr(slave_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave_, TCSANOW, &raw);
        model_.setPower(100, 4);
        // The cpu benchmark passes true so the bars keep moving; latency passes false.
        model_.setVarying(varying);
        // The time of the last read, from which serve() advances the model.
        clock_ = Clock::now();
    }
    ~PtyMeter()
    {
        ::close(master_);
        ::close(slave_);
    }

    const std::string& path() const { return path_; }
    int fd() const { return master_; }
    // The number of "Z" commands received so far; the benchmarks compare it before and after a
    // wait.
    long polls() const { return polls_; }

    // Answers every command waiting, as the meter would.
    void serve()
    {
        // Reads up to 4096 bytes at a time until nothing waits. The model is advanced by the real
        // time since the last read, each byte is answered in order, and one read's answers go out
        // in one send.
        char commands[4096];
        ssize_t n;
        while ((n = ::read(master_, commands, sizeof commands)) > 0) {
            const auto now = Clock::now();
            // duration_cast truncates and clock_ moves to now, so the fraction is lost each time.
            // For example, reads 2.7 ms apart advance the model 2 ms each.
            model_.advance(std::chrono::duration_cast<std::chrono::milliseconds>(now - clock_).count());
            clock_ = now;
            QByteArray answer;
            for (ssize_t i = 0; i < n; ++i) {
                if (commands[i] == 'Z')
                    ++polls_;
                answer += model_.handle(commands[i]);
            }
            send(answer.constData(), answer.size());
        }
    }

    // Writes all of it (a short wait when the peer's queue is full).
    void send(const char* data, qsizetype size)
    {
        const auto start = Clock::now();
        while (size > 0 && msSince(start) < 1000) {
            const ssize_t n = ::write(master_, data, size_t(size));
            if (n > 0) {
                data += n;
                size -= n;
            } else {
                pollfd p{master_, POLLOUT, 0};
                ::poll(&p, 1, 10);
            }
        }
    }

private:
    int master_ = -1;
    // The slave is held open for the life of the meter.
    int slave_ = -1;
    std::string path_;
    MeterModel model_;
    Clock::time_point clock_;
    long polls_ = 0;
};

// ---- loopback TCP ----

int freePort()
{
    // The address's port is 0, so bind lets the kernel choose a free loopback port, which
    // getsockname reads back. The socket is closed at once, so the port is only likely, not
    // certain, to be free when the child binds it.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        fail("no free port");
    ::close(s);
    return ntohs(address.sin_port);
}

// Connects to 127.0.0.1:port, retrying until `timeoutMs`; `meanwhile` runs between tries.
template <typename Meanwhile>
int connectLoopback(int port, int timeoutMs, Meanwhile meanwhile)
{
    const auto start = Clock::now();
    while (msSince(start) < timeoutMs) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
            return s;
        }
        ::close(s);
        // Keeps the pseudo-terminal meter answering while the child starts up.
        meanwhile();
        ::usleep(20000);
    }
    // fail is noreturn, so the function needs no return after the loop.
    fail("nothing listening on port " + std::to_string(port));
}

// Reads what is waiting; returns the byte count (0 when none).
qsizetype readAvailable(int fd, std::string& into)
{
    // Reads until read returns 0 (the peer closed) or fails (EAGAIN on a non-blocking fd). On a
    // blocking fd the loop would wait for more data.
    char buffer[65536];
    qsizetype total = 0;
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        into.append(buffer, size_t(n));
        total += n;
    }
    return total;
}

// A copy of Vexlo on the meter `meter`, with its own preferences folder.
std::unique_ptr<Process> startVexlo(const std::string& path, const ScratchDir& dir, const std::string& meterPath,
                                    const std::string& prefs)
{
    // Port 99 is past the end of any list: Vexlo takes the last port, the meter.
    dir.write("VexloPrefs", "Port\n99\nPoll\n0\nShowToolTips\n0\n" + prefs);
    return std::make_unique<Process>(
        "vexlo", std::vector<std::string>{path},
        std::vector<std::string>{"XDG_CONFIG_HOME=" + dir.path, "VEXLO_EXTRA_SERIAL_PORTS=" + meterPath},
        dir);
}

// Serves the meter until `done` holds or the time is up; false when the time ran out.
template <typename Done>
bool serveUntil(PtyMeter& meter, int timeoutMs, Done done, int clientFd = -1)
{
    const auto start = Clock::now();
    std::string discard;
    while (!done()) {
        if (msSince(start) > timeoutMs)
            return false;
        pollfd fds[2] = {{meter.fd(), POLLIN, 0}, {clientFd, POLLIN, 0}};
        ::poll(fds, clientFd >= 0 ? 2 : 1, 20);
        meter.serve();
        if (clientFd >= 0) {
            readAvailable(clientFd, discard);
            discard.clear();
        }
    }
    return true;
}

void describeDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    std::printf("  display: %s%s%s\n", platform ? platform : "(Qt's default)",
                display ? ", DISPLAY=" : "", display ? display : "");
}

// ---- relay latency ----

struct Relay {
    // The pseudo-terminal master that this relay's probes are written into.
    const char* name;
    int meterFd;
    // The non-blocking TCP client the probe must arrive on.
    int client;
    // Bytes received but not yet matched; a probe may arrive split over several reads.
    std::string inbox;
    std::vector<double> samplesMs;
    // Probes after the warm-up that did not arrive within 1 s.
    int lost = 0;
};

// Nearest rank. With 500 samples, p99 takes rank ceil(495)-1 = 494, the 495th smallest; with 7
// samples the median takes rank 3. An empty list gives 0. Samples are taken by value, so the
// caller's order is kept.
double percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const size_t rank = size_t(std::max(0.0, std::ceil(p / 100.0 * double(samples.size())) - 1));
    return samples[std::min(rank, samples.size() - 1)];
}

int latency(const Options& options)
{
    const int probes = options.number("probes", 500);
    ScratchDir dir;
    PtyMeter vexloMeter(false);
    PtyMeter socatMeter(false);
    const int vexloPort = freePort();
    // The extra pair sets NetStat and NetPort, so Vexlo listens on vexloPort.
    auto vexlo = startVexlo(options.text("vexlo"), dir, vexloMeter.path(),
                            "NetStat\n2\nNetPort\n" + std::to_string(vexloPort) + "\n");
    const int socatPort = freePort();
    // socat relays the other pseudo-terminal, in raw mode, to a loopback TCP listener: the tool
    // compared against.
    Process socat("socat",
                  {options.text("socat", "/usr/bin/socat"), socatMeter.path() + ",rawer",
                   "TCP-LISTEN:" + std::to_string(socatPort) + ",bind=127.0.0.1,reuseaddr"},
                  {}, dir);

    // Vexlo's meter keeps answering while Vexlo starts up.
    const int vexloClient = connectLoopback(vexloPort, 15000, [&] { vexloMeter.serve(); });
    // A new client makes the SERVER find the meter again and run its link-up burst; probe
    // once it polls steadily.
    const long pollsAtConnect = vexloMeter.polls();
    // Waits for 20 more "Z" polls after the client connects.
    if (!serveUntil(vexloMeter, 15000, [&] { return vexloMeter.polls() >= pollsAtConnect + 20; }, vexloClient))
        fail("the SERVER never polled the meter");
    // socat's meter needs no serving, since socat only relays bytes; Vexlo's is kept answering
    // meanwhile.
    const int socatClient = connectLoopback(socatPort, 10000, [&] { vexloMeter.serve(); });

    Relay relays[] = {{"Vexlo", vexloMeter.fd(), vexloClient, {}, {}, 0},
                      {"socat", socatMeter.fd(), socatClient, {}, {}, 0}};
    // A fixed seed, so every run draws the same pauses.
    std::mt19937 random(12);
    std::uniform_int_distribution<int> pauseUs(2000, 12000);
    const int warmUp = 20;
    // Even probes go to Vexlo and odd ones to socat. With 500 probes that is 1040 in all, 520
    // each, of which the last 500 of each are kept.
    for (int probe = 0; probe < 2 * (probes + warmUp); ++probe) {
        vexlo->requireRunning();
        socat.requireRunning();
        Relay& relay = relays[probe % 2];
        // A calibration answer: a record the meter sends and the parser shows.
        char text[16];
        // For example, probe 7 sends "+00007;". Since consecutive texts differ, a late copy of an
        // earlier probe never matches the current one.
        std::snprintf(text, sizeof text, "+%05d;", probe % 100000);
        // Taken before the write, so the time covers the pseudo-terminal, the relay and the TCP
        // hop.
        const auto sent = Clock::now();
        if (::write(relay.meterFd, text, std::strlen(text)) != ssize_t(std::strlen(text)))
            fail("could not write to the meter");
        double arrivedMs = -1;
        while (arrivedMs < 0 && msSince(sent) < 1000) {
            pollfd fds[3] = {{vexloMeter.fd(), POLLIN, 0}, {vexloClient, POLLIN, 0}, {socatClient, POLLIN, 0}};
            ::poll(fds, 3, 50);
            // Both clients are drained on every pass, and Vexlo's client also carries its meter's
            // poll answers, so neither inbox grows without bound.
            for (Relay& r : relays) {
                if (readAvailable(r.client, r.inbox) == 0)
                    continue;
                const double atMs = msSince(sent);
                const size_t found = r.inbox.find(text);
                // A match counts only on the relay probed. The inbox is cut through the match so
                // the same text cannot match twice.
                if (&r == &relay && found != std::string::npos) {
                    arrivedMs = atMs;
                    r.inbox.erase(0, found + std::strlen(text));
                } else if (r.inbox.size() > 64) {
                    r.inbox.erase(0, r.inbox.size() - 16);
                }
            }
            // Vexlo's meter keeps answering its polls while a probe is in flight.
            vexloMeter.serve();
        }
        // The first 2 × 20 probes, 20 per relay, are warm-up and not counted.
        if (probe >= 2 * warmUp) {
            if (arrivedMs < 0)
                ++relay.lost;
            else
                relay.samplesMs.push_back(arrivedMs);
        }
        // Probes land at any phase of the SERVER's poll.
        const auto pauseStart = Clock::now();
        // A pause drawn uniformly between 2 and 12 ms.
        const double pauseMs = pauseUs(random) / 1000.0;
        // The pause is spent serving Vexlo's meter and draining its client, bounded at 100 ms.
        serveUntil(vexloMeter, 100, [&] { return msSince(pauseStart) >= pauseMs; }, vexloClient);
        std::string discard;
        // Drops whatever socat relayed late, before the next probe.
        readAvailable(socatClient, discard);
    }

    std::printf("Relay latency: a meter record on a pseudo-terminal to a TCP client on 127.0.0.1, %d probes each, alternating\n", probes);
    describeDisplay();
    for (const Relay& r : relays) {
        std::printf("  %-6s median %.3f ms  p99 %.3f ms  lost %d\n", r.name, percentile(r.samplesMs, 50),
                    percentile(r.samplesMs, 99), r.lost);
    }
    // Vexlo's figure over socat's: below 1 means Vexlo was faster.
    const double medianRatio = percentile(relays[0].samplesMs, 50) / percentile(relays[1].samplesMs, 50);
    const double p99Ratio = percentile(relays[0].samplesMs, 99) / percentile(relays[1].samplesMs, 99);
    tableRow("Relay latency, median", format("%.3f ms", percentile(relays[0].samplesMs, 50)),
             "socat " + format("%.3f ms", percentile(relays[1].samplesMs, 50)), medianRatio, "≤ 1.2×");
    tableRow("Relay latency, p99", format("%.3f ms", percentile(relays[0].samplesMs, 99)),
             "socat " + format("%.3f ms", percentile(relays[1].samplesMs, 99)), p99Ratio, "≤ 2×");
    ::close(vexloClient);
    ::close(socatClient);
    // Exits with 1 when any counted probe was lost.
    return relays[0].lost + relays[1].lost > 0 ? 1 : 0;
}

// ---- running cost ----

int cpu(const Options& options)
{
    const int seconds = options.number("seconds", 20);
    ScratchDir vexloDir;
    ScratchDir pollerDir;
    // Both meters vary their power, so both programs keep repainting their bars.
    PtyMeter vexloMeter(true);
    PtyMeter pollerMeter(true);
    auto vexlo = startVexlo(options.text("vexlo"), vexloDir, vexloMeter.path(), "");
    // The plain poller polls every 40 ms.
    Process poller("plain-poller", {options.text("poller"), pollerMeter.path(), "40"}, {}, pollerDir);

    // Serves both meters for `ms`, polling their masters 50 ms at a time.
    const auto serveBoth = [&](int ms) {
        const auto start = Clock::now();
        while (msSince(start) < ms) {
            pollfd fds[2] = {{vexloMeter.fd(), POLLIN, 0}, {pollerMeter.fd(), POLLIN, 0}};
            ::poll(fds, 2, 50);
            vexloMeter.serve();
            pollerMeter.serve();
        }
    };
    // The first 5 s are not measured.
    serveBoth(5000); // start-up, link-up burst
    vexlo->requireRunning();
    poller.requireRunning();

    // Several rounds side by side: a shared machine's noise moves one round's ratio by a
    // tenth or more; the table takes the median round.
    const int rounds = options.number("rounds", 3);
    std::printf("Running cost: polling at 40 ms, bars moving, %d rounds of %d s side by side\n", rounds, seconds);
    describeDisplay();
    struct Round {
        double vexloPercent, pollerPercent;
    };
    std::vector<Round> measured;
    for (int round = 1; round <= rounds; ++round) {
        const double vexloStart = vexlo->cpuSeconds();
        const double pollerStart = poller.cpuSeconds();
        const long vexloPolls = vexloMeter.polls();
        const long pollerPolls = pollerMeter.polls();
        const auto start = Clock::now();
        serveBoth(seconds * 1000);
        const double elapsed = msSince(start) / 1000;
        vexlo->requireRunning();
        poller.requireRunning();
        // CPU seconds over wall seconds, in percent of one core. For example, 0.4 s of CPU over 20
        // s gives 2 %.
        const Round r{100 * (vexlo->cpuSeconds() - vexloStart) / elapsed,
                      100 * (poller.cpuSeconds() - pollerStart) / elapsed};
        // Polls per second show whether both programs really poll at about 25 a second.
        std::printf("  round %d: Vexlo %.2f %% of a core (%.1f polls/s), plain poller %.2f %% (%.1f polls/s): %.2f×\n",
                    round, r.vexloPercent, (vexloMeter.polls() - vexloPolls) / elapsed, r.pollerPercent,
                    (pollerMeter.polls() - pollerPolls) / elapsed, r.vexloPercent / r.pollerPercent);
        measured.push_back(r);
    }
    // Rounds are ordered by their ratio. size/2 picks the middle one of 3 (index 1), and the upper
    // middle of an even count.
    std::sort(measured.begin(), measured.end(), [](const Round& a, const Round& b) {
        return a.vexloPercent / a.pollerPercent < b.vexloPercent / b.pollerPercent;
    });
    const Round& median = measured[measured.size() / 2];
    tableRow("Running cost (CPU, 40 ms polls)", format("%.2f %%", median.vexloPercent),
             "plain Qt poller " + format("%.2f %%", median.pollerPercent), median.vexloPercent / median.pollerPercent,
             "≤ 0.8×");
    // Returns 0 whatever the ratio; the figures go to the table.
    return 0;
}

// ---- memory under a relay flood ----

// The meter here is the fake-meter tool, as a user trying Vexlo would run it: its way of
// writing answers is the one under which the memory grew.
int flood(const Options& options)
{
    const int seconds = options.number("seconds", 120);
    ScratchDir dir;
    const std::string meterPath = dir.path + "/meter";
    // The fake meter makes its own pseudo-terminal and links it at meterPath. The loop below waits
    // up to 5 s for the link, and the run goes on even if it never appears.
    Process meter("fake-meter", {options.text("fake-meter"), "--pty", "--link", meterPath, "--fwd", "100"}, {}, dir);
    const auto meterStart = Clock::now();
    while (!std::filesystem::exists(meterPath) && msSince(meterStart) < 5000)
        ::usleep(20000);
    const int port = freePort();
    auto vexlo = startVexlo(options.text("vexlo"), dir, meterPath,
                            "NetStat\n2\nNetPort\n" + std::to_string(port) + "\n");
    // The fake meter answers by itself, so nothing needs serving while connecting.
    const int client = connectLoopback(port, 15000, [] {});
    std::string inbox;
    const auto connected = Clock::now();
    while (msSince(connected) < 3000) { // the link-up burst a new client brings
        pollfd fd{client, POLLIN, 0};
        ::poll(&fd, 1, 20);
        readAvailable(client, inbox);
        inbox.clear();
    }
    vexlo->requireRunning();

    // The baseline is taken after the link-up burst.
    const long rssStart = vexlo->residentKb();
    const double cpuStart = vexlo->cpuSeconds();
    // Small writes, as a client sending "Z" in a loop would: a read past what the SERVER
    // lets wait for the meter would be dropped whole.
    const std::string commands(size_t(options.number("write-size", 4)), 'Z');
    qsizetype relayed = 0;
    std::printf("Relay flood: a client sends \"Z\" without pause through a SERVER for %d s (meter: fake-meter)\n",
                seconds);
    std::printf("  RSS at start %ld kB\n", rssStart);
    const auto start = Clock::now();
    double nextReport = 10000;
    while (msSince(start) < seconds * 1000.0) {
        pollfd fd{client, POLLIN | POLLOUT, 0};
        ::poll(&fd, 1, 20);
        // A write may be short or fail with EAGAIN; either is simply retried on the next pass.
        if (fd.revents & POLLOUT)
            [[maybe_unused]] const ssize_t n = ::write(client, commands.data(), commands.size());
        // Counts every byte Vexlo relays back; the text itself is not kept.
        relayed += readAvailable(client, inbox);
        inbox.clear();
        // Every 10 s, checks both children and prints the RSS.
        if (msSince(start) >= nextReport) {
            vexlo->requireRunning();
            meter.requireRunning();
            std::printf("  after %3.0f s: RSS %ld kB\n", nextReport / 1000, vexlo->residentKb());
            std::fflush(stdout);
            nextReport += 10000;
        }
    }
    vexlo->requireRunning();
    const double elapsed = msSince(start) / 1000;
    const long rssEnd = vexlo->residentKb();
    const double cpuPercent = 100 * (vexlo->cpuSeconds() - cpuStart) / elapsed;
    std::printf("  RSS at end %ld kB; %.2f MB/s of meter records relayed; %.1f %% of a core\n", rssEnd,
                double(relayed) / elapsed / 1e6, cpuPercent);
    tableRow("RSS under a relay flood (" + std::to_string(seconds) + " s), end against start",
             format("%.1f MB", double(rssEnd) / 1024), "start " + format("%.1f MB", double(rssStart) / 1024),
             double(rssEnd) / double(rssStart), "flat (≈ 1×)");
    // Vexlo's CPU share divided by 50 %, half a core.
    tableRow("CPU during that flood", format("%.1f %%", cpuPercent), "half a core 50 %", cpuPercent / 50,
             "well under 1×");
    ::close(client);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Ignored, so a write to a closed socket or pseudo-terminal fails with EPIPE instead of
    // killing the benchmark.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc < 2)
        fail("usage: vexlo-bench latency|cpu|flood --vexlo PATH [options]");
    Options options;
    // Options start at argv[2] in "--name value" pairs. A lone last argument is ignored, and a
    // repeated name keeps its last value.
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0)
            fail(std::string("unexpected ") + argv[i]);
        options.values[argv[i] + 2] = argv[i + 1];
    }
    const std::string which = argv[1];
    if (which == "latency")
        return latency(options);
    if (which == "cpu")
        return cpu(options);
    if (which == "flood")
        return flood(options);
    fail("unknown benchmark " + which);
}
