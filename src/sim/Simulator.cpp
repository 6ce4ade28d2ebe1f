/*
 * Plays bot games as separate processes and turns their level rows into result folders, shard
 * folders, a sweep's comparison or a Slurm submission. RunSimulateCommand parses the options,
 * checks the data and picks the mode; plain runs pass through RunSimulation, sweeps through
 * PrepareSweep and RunSweep, and both end in RunSimulations. There Spawn starts a game with a
 * pipe, ReadRows collects its rows and Judge decides after its exit whether it failed. Forked
 * games start from the parent's loaded data, and g_loadedData tells them whether it is theirs. An
 * interrupt empties the outcome list, which callers take as nothing to write.
 */
#include "sim/Simulator.h"

#include "sim/Report.h"
#include "sim/ShardMerge.h"
#include "sim/SlurmJob.h"
#include "sim/Sweep.h"
#include "sim/SweepReport.h"

#include "content/GameData.h"
#include "platform/data/DataHash.h"
#include "platform/data/DataReader.h"
#include "platform/ui/Sprite.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace game::sim {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Spawn passes this number to the game as --sim-rows. It must stay the highest descriptor a forked
// child keeps, since the child closes everything from kRowFd + 1 upwards.
constexpr int kRowFd = 3; ///< the row stream's descriptor in the child

// Set by the signal handler and polled by the loop in RunSimulations. Nothing sets it back to 0,
// so once interrupted, a later RunSimulations in this process starts no game and returns an empty
// list.
volatile std::sig_atomic_t g_interrupted = 0;

/// The data folder this process last loaded and checked ("": the shipped data): what a game forked from
/// it starts with.
std::string g_loadedData;

/// Loads and checks the designer data in `dir` ("": the shipped data) as the game does.
bool LoadDataFrom(const std::string& dir, std::string& error)
{
    // The override has to be in place before the load, which takes no folder argument and so
    // depends on it.
    platform::SetDataDirOverride(dir);
    const bool ok = LoadGameData(error);
    g_loadedData = ok ? dir : std::string("\n"); // no folder's name: the next game loads its own
    return ok;
}
// Does nothing but raise the flag, because little else is allowed inside a signal handler. Killing
// the children and removing the folders happens in RunSimulations, outside the handler.
void OnInterrupt(int)
{
    g_interrupted = 1;
}

// The affinity mask comes first because it counts the cores this process may use, for instance 4
// under taskset or a batch job on a 64-core machine, where sysconf would report all 64. If the
// mask cannot be read the online cores are counted, and 1 is the last resort, so the result is at
// least 1.
int CoresAvailable()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

// Formats seconds as minutes and two-digit seconds, rounded to the nearest second: 75.6 becomes 76
// and prints as "1:16". Negative input prints as "0:00", and minutes run past 59 instead of
// turning into hours.
std::string Clock2(double seconds)
{
    int s = std::max(0, static_cast<int>(seconds + 0.5));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
    return buf;
}

/// The last few lines of a child's standard error, for the failure report.
std::string Tail(const fs::path& file, int lines)
{
    std::ifstream in(file);
    std::vector<std::string> all;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            all.push_back(line);
    std::string out;
    // Starts `lines` from the end, or at the first line when there are fewer: with 10 non-empty
    // lines and 4 wanted, it begins at index 6. The size is compared before subtracting because
    // the subtraction is unsigned and would wrap.
    for (size_t i = all.size() > static_cast<size_t>(lines) ? all.size() - lines : 0; i < all.size(); ++i)
        out += "    " + all[i] + "\n";
    return out;
}

/// The first line of a sanitizer's report in `file` (AddressSanitizer, LeakSanitizer, undefined behaviour),
/// empty when there is none. A report makes a run failed whatever its exit status: by default the
/// sanitizers exit with 1, the status of a run that simply lost.
std::string SanitizerReport(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.find("ERROR: AddressSanitizer") != std::string::npos ||
            line.find("ERROR: LeakSanitizer") != std::string::npos ||
            line.find("runtime error:") != std::string::npos)
            return line;
    return {};
}

// One game in flight, from Spawn until RunSimulations has reaped it. `slot` and `run` differ once
// the runs are sharded: shard 1 of 4 over 10 runs holds runs 1, 5 and 9, so run 5 has slot 1. The
// struct owns the pid and the pipe's read end by convention only; it has no destructor, so whoever
// drops a Child must reap the process and close `fd`.
struct Child {
    int plan = 0; ///< which of the simulations it belongs to
    int slot = 0; ///< its place among the shard's runs (the outcomes' index)
    int run = 0;
    unsigned seed = 0;
    pid_t pid = -1;
    int fd = -1;
    std::string partial; ///< bytes after the last newline
    // When the last valid row arrived, or when the game was started if none has. The hang limit is
    // measured from here.
    Clock::time_point lastRow;
    bool killedForHang = false;
    fs::path dir;
    RunOutcome outcome;
};

// Starts one game and leaves its pid, the pipe's read end and the start time in `c`. The caller
// fills in the seed and the run folder beforehand. On false no process was started and no
// descriptor stays open, so the caller records the run as failed and moves on. In the child this
// function does not return: it ends in exec, _exit or exit.
bool Spawn(const SimOptions& o, Child& c, std::string& error)
{
    std::error_code ec;
    fs::create_directories(c.dir, ec);
    int fds[2];
    // Close-on-exec keeps both ends out of a game started through execv. The duplicate that dup2
    // makes at kRowFd does not inherit the flag, so the row stream survives the exec.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    // A fresh data folder, a fixed time step and an explicit seed make a run independent of the
    // player's own save and of the machine's speed. The first entry is the program name, as in any
    // argv.
    std::vector<std::string> args = {"flushpoint",
                                     "--headless",
                                     "--bot",
                                     "--levels",
                                     std::to_string(o.levels),
                                     "--fixed-dt",
                                     "--seed",
                                     std::to_string(c.seed),
                                     "--data-dir",
                                     c.dir.string(),
                                     "--log-level",
                                     "warning",
                                     "--sim-rows",
                                     std::to_string(kRowFd)};
    if (!o.data.empty()) {
        args.push_back("--data");
        args.push_back(o.data);
    }
    if (o.keepGoing)
        args.push_back("--keep-going");
    if (o.record) {
        args.push_back("--record");
        // The replays folder is not made here; the callers create it under the results folder
        // before the first game starts when recording is on.
        args.push_back(
            (fs::absolute(o.out) / "replays" / ("seed-" + std::to_string(c.seed) + ".fpr")).string());
    }
    // Faults are keyed by seed, not by run number, so with --seed 100 the fault for run 3 is given
    // as seed 103. In a sweep the same seed occurs in every variant, and so does its fault.
    if (auto f = o.faults.find(c.seed); f != o.faults.end()) {
        args.push_back("--sim-fault");
        args.push_back(FaultName(f->second));
    }
    // These pointers lead into the strings of `args`, which must therefore not change or go away
    // after this point.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // execv needs the closing null pointer. It is not an argument, which is why the game is later
    // called with argv.size() - 1.
    argv.push_back(nullptr);
    const std::string errPath = (c.dir / "stderr.txt").string();

    // Nothing buffered may be written twice, by this process and by the copy.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        error = std::string("cannot start a run: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The child: rows on descriptor 3, its own output into its run folder.
        dup2(fds[1], kRowFd);
        // Standard input and output go to /dev/null, so parallel games neither read the terminal
        // nor write over the progress bar. Standard error goes to a file because SanitizerReport
        // and Tail read it after the exit.
        int devnull = open("/dev/null", O_RDWR);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDOUT_FILENO);
        }
        if (err >= 0)
            dup2(err, STDERR_FILENO);
        // SDL's dummy driver lets the game run without a sound device, as on a cluster node.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Without a game function the running program is executed afresh with the same arguments
        // and loads its data itself. Should that fail, 127 is above 1, so Judge counts the run as
        // failed. _exit skips the exit handlers and buffers copied from the parent.
        if (!o.game) {
            execv("/proc/self/exe", argv.data());
            _exit(127);
        }
        // A copy of this process plays the game: the program, its libraries and the checked data are
        // already in memory, shared with the parent until written. Still a process of its own, so a
        // crash or a hang stays this run's. It keeps nothing of the parent's but the data: the other
        // runs' pipes are closed and the signals are the game's again.
        close_range(kRowFd + 1, ~0u, 0);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        // A sweep's variants play other data than the last the parent checked: this game reads its own.
        if (o.data != g_loadedData) {
            // A failed load ends with status 2, which Judge treats as a failure. The message goes
            // to the run's stderr.txt, so it reappears among the run's last words in the report.
            std::string loadError;
            if (!LoadDataFrom(o.data, loadError)) {
                std::fprintf(stderr, "flushpoint: %s\n", loadError.c_str());
                std::exit(2);
            }
        }
        const int status = o.game(static_cast<int>(argv.size()) - 1, argv.data());
        // Through exit, as the game's own main returns: the log and the save close, and a sanitizer's leak
        // check runs.
        std::exit(status);
    }
    // The parent must give up its copy of the write end, or the pipe would stay open after the
    // child has gone and a read could not report its end.
    close(fds[1]);
    // Never wait on one child's pipe while others have rows to deliver.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    c.pid = pid;
    c.fd = fds[0];
    // The clock for the hang limit starts here, so the first level's allowance also covers the
    // game's start-up.
    c.lastRow = Clock::now();
    return true;
}

// Drains what the pipe holds now and appends each complete line that parses as a row to the
// outcome. A read may stop in the middle of a line; the rest waits in `partial` for the next call.
// It relies on the descriptor being non-blocking, since the loop ends on the first read that
// brings nothing.
void ReadRows(Child& c)
{
    char buf[4096];
    for (;;) {
        ssize_t n = read(c.fd, buf, sizeof buf);
        if (n <= 0)
            return; // nothing more for now (EAGAIN), or the child closed its end
        c.partial.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = c.partial.find('\n')) != std::string::npos) {
            std::string line = c.partial.substr(0, nl);
            c.partial.erase(0, nl + 1);
            // The child's row ends with its resident memory.
            long rss = 0;
            // The memory figure is an extra last field that FromCsv is not given: a line ending in
            // ",51200" yields rss 51200 and is parsed without that part.
            if (size_t comma = line.rfind(','); comma != std::string::npos) {
                rss = std::strtol(line.c_str() + comma + 1, nullptr, 10);
                line.erase(comma);
            }
            LevelRow row;
            // Lines that do not parse are dropped and do not touch lastRow, so a stuck game cannot
            // postpone its hang limit by writing other text. Run and seed are taken from the
            // Child, not from what the game reported.
            if (FromCsv(line, row)) {
                row.rssKib = rss;
                row.run = c.run;
                row.seed = c.seed;
                c.outcome.rows.push_back(std::move(row));
                c.lastRow = Clock::now();
            }
        }
    }
}

// Decides from the wait status, the hang flag and the standard error file whether a run failed,
// and words the reason. It must come after the last ReadRows, because the level it names is the
// number of rows plus one: with 3 rows the trouble is placed in level 4. Status 0 or 1 with at
// least one row is a normal end, won or lost.
void Judge(Child& c, int status)
{
    RunOutcome& o = c.outcome;
    const int next = static_cast<int>(o.rows.size()) + 1;
    std::ostringstream why;
    // The order of the cases matters. A sanitizer's report says more than the signal or status
    // that follows it, and a run killed for hanging also ended by a signal, so the hang test must
    // come before the signal test or it would be reported as a crash with signal 9.
    if (std::string report = SanitizerReport(c.dir / "stderr.txt"); !report.empty()) {
        o.failed = true;
        why << "a sanitizer reported during level " << next << ": " << report;
    } else if (c.killedForHang) {
        o.failed = true;
        why << "hung: no level end for the time limit during level " << next << ", killed";
    } else if (WIFSIGNALED(status)) {
        o.failed = true;
        int sig = WTERMSIG(status);
        why << "crashed (signal " << sig << ", " << strsignal(sig) << ") during level " << next;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) > 1) {
        o.failed = true;
        why << "stopped with exit status " << WEXITSTATUS(status) << " during level " << next;
    } else if (o.rows.empty()) {
        o.failed = true;
        why << "ended without playing a level";
    }
    if (o.failed) {
        // Must run before the run folder is deleted. The reason then ends with a newline, which
        // ReportFailures takes into account.
        std::string tail = Tail(c.dir / "stderr.txt", 4);
        o.reason = why.str();
        if (!tail.empty())
            o.reason += "; its last words:\n" + tail;
    }
}

// Draws progress on standard error. On a terminal one line is redrawn in place, at most about
// every 150 ms unless a run has just finished; elsewhere, as in a job's log, a line is printed
// only when a run finished. Quiet mode prints nothing.
class ProgressBar {
public:
    ProgressBar(bool quiet, int runs, int levels)
        : _quiet(quiet), _tty(isatty(STDERR_FILENO) != 0), _runs(runs), _levels(levels), _start(Clock::now())
    {}
    void Update(const std::vector<Child>& running, int runsDone, int levelsDone, bool runFinished)
    {
        if (_quiet)
            return;
        Progress p;
        p.runsDone = runsDone;
        p.runsTotal = _runs;
        p.levelsDone = levelsDone;
        // Unfinished runs count by the share of their levels, capped at one run. With 10 runs, 3
        // done and one at 5 of 20 levels, the fraction is (3 + 0.25) / 10 = 0.325. `running` must
        // no longer hold finished games, or they would count twice.
        double partial = 0.0;
        for (const Child& c : running)
            partial += std::min(1.0, static_cast<double>(c.outcome.rows.size()) / std::max(1, _levels));
        p.fraction = _runs > 0 ? std::min(1.0, (runsDone + partial) / _runs) : 1.0;
        p.elapsed = std::chrono::duration<double>(Clock::now() - _start).count();
        if (_tty) {
            auto now = Clock::now();
            if (!runFinished && now - _lastDraw < std::chrono::milliseconds(150))
                return;
            _lastDraw = now;
            // The carriage return goes back to the line's start and the escape sequence clears
            // what a longer earlier text left at its end. The newline follows only after the last
            // run, so that later output starts on its own line.
            std::fprintf(stderr, "\r%s\033[K", FormatProgress(p).c_str());
            if (runsDone == _runs)
                std::fputc('\n', stderr);
        } else if (runFinished) {
            std::fprintf(stderr, "%s\n", FormatProgress(p).c_str());
        }
        std::fflush(stderr);
    }

private:
    bool _quiet, _tty;
    int _runs, _levels;
    Clock::time_point _start, _lastDraw{};
};

} // namespace

// Builds the progress text: bar, percentage, counts, rate and time. The time left assumes that the
// rest goes as fast as the part done: 60 s at a fraction of 0.25 gives 60 / 0.25 - 60 = 180 s,
// shown as "3:00 left". At 0 there is nothing to project from, so no time is shown; at 1 the total
// appears instead.
std::string FormatProgress(const Progress& p, int width)
{
    const double f = std::clamp(p.fraction, 0.0, 1.0);
    // The small addend keeps rounding errors from losing a step: 0.29 * 100 is slightly below 29
    // in binary and would be cut to 28. A fraction of 0.325 at width 20 gives 6.5, so 6 marks and
    // 14 dashes.
    const int filled = static_cast<int>(f * width + 1e-9);
    std::string bar = "[" + std::string(filled, '#') + std::string(width - filled, '-') + "]";
    const double rate = p.elapsed > 0.0 ? p.levelsDone / p.elapsed : 0.0;
    std::string left = f > 0.0 && f < 1.0 ? Clock2(p.elapsed / f - p.elapsed) + " left" : "";
    if (f >= 1.0)
        left = Clock2(p.elapsed) + " in all";
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s %3d %%  %d/%d runs  %d levels  %.1f levels/s  %s", bar.c_str(),
                  static_cast<int>(f * 100.0 + 1e-9), p.runsDone, p.runsTotal, p.levelsDone, rate,
                  left.c_str());
    return buf;
}

// The single-plan form of RunSimulations, with one outcome per run of the plan's shard. An empty
// list means that the simulation was interrupted.
std::vector<RunOutcome> RunSimulation(const SimOptions& o)
{
    std::vector<std::vector<RunOutcome>> all = RunSimulations({o});
    return all.empty() ? std::vector<RunOutcome>{} : std::move(all.front());
}

// Plays the runs of all plans with a shared pool of processes and returns outcomes[plan][slot], in
// the order of the runs however they finish. The first plan's `jobs`, `quiet` and `levels` govern
// the pool and the progress bar for the whole queue; data, seed and level timeout are taken from
// each run's own plan. A game that fails, or cannot be started, becomes a failed outcome and does
// not stop the others.
std::vector<std::vector<RunOutcome>> RunSimulations(const std::vector<SimOptions>& plans)
{
    if (plans.empty())
        return {};
    const SimOptions& first = plans.front();
    const int jobs = std::max(1, first.jobs > 0 ? first.jobs : CoresAvailable());
    std::error_code ec;
    // Fresh installs in memory where the system has a tmpfs: a game syncs its save at every level's end,
    // and on a disk those waits would be most of a run's time.
    fs::path parent = fs::temp_directory_path(ec);
    if (access("/dev/shm", W_OK | X_OK) == 0 && fs::is_directory("/dev/shm", ec))
        parent = "/dev/shm";
    // mkdtemp replaces the X's inside this string and returns a pointer into it, so the string
    // must outlive `base`. If it fails, a name with the process id is used, and Spawn's
    // create_directories makes that folder along with the first run folder.
    std::string tmpl = (parent / "flushpoint-sim-XXXXXX").string();
    const char* base = mkdtemp(tmpl.data());
    const fs::path tempRoot = base ? fs::path(base) : parent / ("flushpoint-sim-" + std::to_string(getpid()));

    // Every plan's runs in one queue, plan by plan, so that the cores stay busy across the plans' ends.
    struct Play {
        int plan, slot, run;
    };
    std::vector<Play> queue;
    std::vector<std::vector<RunOutcome>> outcomes(plans.size());
    for (size_t p = 0; p < plans.size(); ++p) {
        const std::vector<int> runs = RunsOfShard(plans[p].runs, plans[p].shard);
        // Sized beforehand so that a finished run can be stored at its slot directly, whatever the
        // order of finishing.
        outcomes[p].resize(runs.size());
        for (size_t i = 0; i < runs.size(); ++i)
            queue.push_back({static_cast<int>(p), static_cast<int>(i), runs[i]});
    }
    const int runCount = static_cast<int>(queue.size());
    std::vector<Child> running;
    ProgressBar bar(first.quiet, runCount, first.levels);
    int nextRun = 0, runsDone = 0, levelsDone = 0; // nextRun: an index into the queue
    // The steps for a game that has exited. The last read comes first, since a game can write rows
    // and exit between two polls; Judge needs those rows as well as the stderr file; only then may
    // the folder go. The outcome is moved out of the Child, but its descriptor is left for the
    // caller to close.
    auto finish = [&](Child& c, int status) {
        ReadRows(c);
        Judge(c, status);
        outcomes[c.plan][c.slot] = std::move(c.outcome);
        ++runsDone;
        std::error_code rmError;
        fs::remove_all(c.dir, rmError);
    };

    // Ctrl-C reaches the children too (one process group); here it ends the simulation and cleans up.
    auto oldInt = std::signal(SIGINT, OnInterrupt);
    // SIGTERM is handled like Ctrl-C, so a batch system that ends the job this way also gets the
    // children stopped and the temporary folders removed.
    auto oldTerm = std::signal(SIGTERM, OnInterrupt);
    while (runsDone < runCount && !g_interrupted) {
        // Refills the pool before waiting, so up to `jobs` games run at a time. A failed Spawn
        // counts as a finished run, which is needed for the outer loop to reach its end.
        while (static_cast<int>(running.size()) < jobs && nextRun < runCount) {
            const Play& play = queue[static_cast<size_t>(nextRun)];
            const SimOptions& o = plans[static_cast<size_t>(play.plan)];
            Child c;
            c.plan = play.plan;
            c.slot = play.slot;
            c.run = play.run;
            // The seed depends on the run's number in the whole simulation, not on its slot: with
            // seed 100, run 5 plays seed 105 in whichever shard it falls and in every variant.
            // That makes shards mergeable and variants comparable run by run.
            c.seed = o.seed + static_cast<unsigned>(c.run);
            c.outcome.run = c.run;
            c.outcome.seed = c.seed;
            // The plan number is part of the name because a sweep's variants have the same run
            // numbers and may be running at the same time.
            c.dir = tempRoot / ("run-" + std::to_string(c.plan) + "-" + std::to_string(c.run));
            ++nextRun;
            std::string error;
            if (!Spawn(o, c, error)) {
                c.outcome.failed = true;
                c.outcome.reason = error;
                outcomes[c.plan][c.slot] = std::move(c.outcome);
                ++runsDone;
                continue;
            }
            running.push_back(std::move(c));
        }
        // Rebuilt on each pass so that polls[i] belongs to running[i]. The results start as 0, so
        // a poll that times out or is interrupted reads as no news.
        std::vector<pollfd> polls;
        for (const Child& c : running)
            polls.push_back({c.fd, POLLIN, 0});
        // Waits at most 100 ms even when no rows come, so that hung games, exits and an interrupt
        // are noticed while the pipes are silent.
        if (!polls.empty())
            poll(polls.data(), polls.size(), 100);
        bool finishedOne = false;
        for (size_t i = 0; i < running.size();) {
            Child& c = running[i];
            size_t before = c.outcome.rows.size();
            if (polls[i].revents & POLLIN)
                ReadRows(c);
            levelsDone += static_cast<int>(c.outcome.rows.size() - before);
            // The limit runs from the last row, not from the start of the run, so a long game may
            // go on as long as its levels keep ending. The flag prevents a second kill and tells
            // Judge the cause; the killed game is collected by waitpid below, in this pass or a
            // later one.
            if (!c.killedForHang && std::chrono::duration<double>(Clock::now() - c.lastRow).count() >
                                        plans[static_cast<size_t>(c.plan)].levelTimeout) {
                kill(c.pid, SIGKILL);
                c.killedForHang = true;
            }
            int status = 0;
            // WNOHANG returns at once if the game is still running, so one game does not hold up
            // the others.
            pid_t done = waitpid(c.pid, &status, WNOHANG);
            if (done == c.pid) {
                // `finish` may read more rows and then moves them into `outcomes`, so the progress
                // count adds the difference between that list and the size noted here. Plan and
                // slot are copied to find the list afterwards.
                size_t rowsBefore = c.outcome.rows.size();
                const int plan = c.plan, slot = c.slot;
                finish(c, status);
                levelsDone += static_cast<int>(outcomes[plan][slot].rows.size() - rowsBefore);
                close(c.fd);
                // Both lists must lose the same index to stay paired. The next game then moves
                // into position i, which is why the loop continues without advancing.
                polls.erase(polls.begin() + static_cast<long>(i));
                running.erase(running.begin() + static_cast<long>(i));
                finishedOne = true;
                continue;
            }
            ++i;
        }
        bar.Update(running, runsDone, levelsDone, finishedOne);
    }
    // Has something to do only after an interrupt, since the loop otherwise ends with no game
    // running. Waiting for each killed game avoids zombies and ensures that it no longer writes
    // into its folder when the temporary root is removed.
    for (Child& c : running) {
        kill(c.pid, SIGKILL);
        waitpid(c.pid, nullptr, 0);
        close(c.fd);
    }
    std::signal(SIGINT, oldInt);
    std::signal(SIGTERM, oldTerm);
    fs::remove_all(tempRoot, ec);
    // Partial results are discarded, also for runs that did finish: callers recognise the
    // interrupt by the empty list.
    if (g_interrupted)
        outcomes.clear();
    return outcomes;
}

namespace {

/// Writes shard.json beside a shard's results: last, since its presence says they are complete.
bool WriteShardNote(const SimOptions& o, const ReportInfo& info, const std::vector<RunOutcome>& outcomes,
                    double wall, std::string& error)
{
    // Besides the settings, the note carries each failed run with its reason, because a run that
    // failed before its first level leaves no row from which a merge could learn of it.
    ShardManifest m;
    m.runs = o.runs;
    m.levels = o.levels;
    m.seed = o.seed;
    m.shard = o.shard;
    m.keepGoing = o.keepGoing;
    m.record = o.record;
    m.dataHash = info.dataHash;
    m.dataDir = info.dataDir;
    m.jobs = info.jobs;
    m.wallSeconds = wall;
    for (const RunOutcome& r : outcomes)
        if (r.failed)
            m.failed.push_back({r.run, r.seed, r.reason});
    return WriteShardManifest(o.out, m, error);
}

/// Reports failed runs on standard error; returns how many there were.
int ReportFailures(const std::vector<RunOutcome>& outcomes, const std::string& prefix)
{
    int failed = 0;
    for (const RunOutcome& r : outcomes)
        if (r.failed) {
            // The reason may quote several lines of the game's output and then ends with a newline
            // already; one is added only when it is missing, so reports neither run together nor
            // leave gaps.
            ++failed;
            std::fprintf(stderr, "flushpoint simulate: %srun %d (seed %u) %s%s", prefix.c_str(), r.run,
                         r.seed, r.reason.c_str(), r.reason.empty() || r.reason.back() != '\n' ? "\n" : "");
        }
    return failed;
}

/// A sweep made ready to play: the sweep file read, every variant's data copy made and checked by the
/// game's loaders, one plan per variant.
struct PreparedSweep {
    // `grid` and `plans` share their index, the variant. grid[v][c] is not a value but the
    // position of variant v's choice in the list of change c.
    Sweep sweep;
    std::vector<std::vector<size_t>> grid;
    std::vector<SimOptions> plans;
};

/// Reads the sweep file and makes each variant's data copy in `root`/variant-K/data; 0 when every variant
/// passes the data check, else the exit status (2 a bad sweep or a variant the loaders refuse, 1 a folder
/// or file that cannot be written) with one message on standard error.
int PrepareSweep(const SimOptions& base, const std::string& sweepPath, const std::string& root, bool sharded,
                 PreparedSweep& prepared)
{
    Sweep& sweep = prepared.sweep;
    std::string error;
    if (!ReadSweepFile(sweepPath, sweep, error)) {
        std::fprintf(stderr, "flushpoint simulate: --sweep: %s\n", error.c_str());
        return 2;
    }
    const std::vector<std::vector<size_t>>& grid = prepared.grid = ExpandGrid(sweep);
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec || !fs::is_directory(root)) {
        std::fprintf(stderr, "flushpoint simulate: --out: cannot make the folder '%s'\n", root.c_str());
        return 1;
    }
    {
        // The sweep as played, beside its results: the record of what changed, and what a merge reads.
        std::ifstream in(sweepPath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const fs::path copy = fs::path(root) / "sweep.json";
        // Skipped when --sweep names this very file, as when a sweep is repeated from its own
        // results folder. Where no copy exists yet the comparison yields false and the file is
        // written.
        if (!fs::equivalent(copy, sweepPath, ec)) {
            std::ofstream f(copy, std::ios::binary | std::ios::trunc);
            f << text.str();
            if (!f) {
                std::fprintf(stderr, "flushpoint simulate: %s: cannot be written\n", copy.c_str());
                return 1;
            }
        }
    }
    const std::string baseData = base.data.empty() ? platform::AssetPath("data") : base.data;
    {
        // The variants' copies are made afresh under the results folder: the data they copy cannot be there.
        const fs::path data = fs::weakly_canonical(baseData, ec), out = fs::weakly_canonical(root, ec);
        // Compares the two paths folder by folder. If `out` is used up first, the data folder is
        // `out` itself or lies inside it: /a/r against /a/r/data is refused, while /a/r against
        // /a/data differs at the second name and passes. Both are made canonical first, so that
        // links and ".." cannot hide the overlap. Without this test the remove_all below could
        // delete the source data.
        auto [o, d] = std::mismatch(out.begin(), out.end(), data.begin(), data.end());
        if (o == out.end()) {
            std::fprintf(stderr,
                         "flushpoint simulate: --data: expected a data folder outside --out for a sweep (its "
                         "variants' copies are made afresh there), got '%s'\n",
                         baseData.c_str());
            return 2;
        }
    }
    // Names a variant by its choices, as label and value pairs joined by commas, so that a message
    // shows which combination the loaders refused.
    auto describe = [&](size_t v) {
        std::string text;
        for (size_t c = 0; c < sweep.changes.size(); ++c)
            text += (c ? ", " : "") + sweep.changes[c].label + " " + sweep.changes[c].ChoiceText(grid[v][c]);
        return text;
    };
    int status = 0;
    for (size_t v = 0; v < grid.size() && status == 0; ++v) {
        SimOptions plan = base;
        plan.out = (fs::path(root) / VariantFolder(v, grid.size())).string();
        // Absolute, because this string reaches the games as --data and is compared with
        // g_loadedData after the fork.
        plan.data = fs::absolute(fs::path(plan.out) / "data").string();
        // A data copy left by an earlier sweep is replaced, never changed again.
        fs::remove_all(plan.data, ec);
        // A note from an earlier attempt would make this variant look complete while its runs are
        // still to be played.
        if (sharded)
            fs::remove(fs::path(plan.out) / "shard.json", ec);
        fs::create_directories(plan.out, ec);
        if (base.record)
            fs::create_directories(fs::path(plan.out) / "replays", ec);
        // Copies from the base data for each variant, so changes do not add up from one variant to
        // the next.
        if (!MakeVariantData(baseData, sweep, grid[v], sweepPath, plan.data, error)) {
            std::fprintf(stderr, "flushpoint simulate: --sweep: %s\n", error.c_str());
            status = 2;
            break;
        }
        // The game's own loaders check every variant before any game starts.
        if (!LoadDataFrom(plan.data, error)) {
            std::fprintf(stderr, "flushpoint simulate: --sweep: variant %zu (%s) fails the data check: %s\n",
                         v + 1, describe(v).c_str(), error.c_str());
            status = 2;
        }
        prepared.plans.push_back(std::move(plan));
    }
    // Undoes the override left by the last check. The data in memory remains that of the last
    // variant checked, which is why a forked game compares folders and loads its own when they
    // differ.
    platform::SetDataDirOverride(base.data);
    return status;
}

/// `simulate --sweep`: one data copy per variant, each checked by the loaders, every variant's runs with
/// the same seeds, each variant's results in OUT/variant-K and their comparison in OUT. A shard plays its
/// share of every variant and leaves the comparison to the merge.
int RunSweep(const SimOptions& base, const std::string& sweepPath, bool sharded)
{
    // Nothing is played unless every variant passed, so a bad last variant does not cost the runs
    // of those before it.
    PreparedSweep prepared;
    if (int status = PrepareSweep(base, sweepPath, base.out, sharded, prepared); status != 0)
        return status;
    const Sweep& sweep = prepared.sweep;
    const std::vector<std::vector<size_t>>& grid = prepared.grid;
    const std::vector<SimOptions>& plans = prepared.plans;
    std::string error;
    const size_t runsEach = RunsOfShard(base.runs, base.shard).size();
    if (!base.quiet)
        std::fprintf(stderr, "%zu variants of %zu runs each: %zu games\n", plans.size(), runsEach,
                     plans.size() * runsEach);

    auto t0 = Clock::now();
    std::vector<std::vector<RunOutcome>> outcomes = RunSimulations(plans);
    if (outcomes.empty()) {
        std::fprintf(stderr, "\nflushpoint simulate: interrupted; nothing written\n");
        return 130;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    // More jobs than games cannot be used, so the reported number is capped: 3 variants of 2 runs
    // on 16 cores give 6. Time and jobs describe the sweep as a whole and are the same in each
    // variant's report, since the variants share one queue.
    const int jobs = std::min(base.jobs > 0 ? base.jobs : CoresAvailable(),
                              std::max(1, static_cast<int>(plans.size() * runsEach)));
    int failed = 0, played = 0;
    std::vector<SweepVariant> variants;
    for (size_t v = 0; v < plans.size(); ++v) {
        ReportInfo info;
        info.options = plans[v];
        info.wallSeconds = wall;
        info.jobs = jobs;
        info.dataHash = platform::HashDataDirectory(plans[v].data);
        info.dataDir = plans[v].data;
        failed += ReportFailures(outcomes[v], "variant " + std::to_string(v + 1) + ": ");
        played += static_cast<int>(outcomes[v].size());
        // The shard note is written only if the results were; the short-circuit keeps that order.
        if (!WriteResults(outcomes[v], info, error) ||
            (sharded && !WriteShardNote(plans[v], info, outcomes[v], wall, error))) {
            std::fprintf(stderr, "flushpoint simulate: %s\n", error.c_str());
            return 1;
        }
        SweepVariant sv;
        sv.folder = fs::path(plans[v].out).filename().string();
        sv.choices = grid[v];
        sv.runs = static_cast<int>(outcomes[v].size());
        sv.dataHash = info.dataHash;
        for (const RunOutcome& r : outcomes[v]) {
            sv.failedRuns += r.failed ? 1 : 0;
            sv.rows.insert(sv.rows.end(), r.rows.begin(), r.rows.end());
        }
        // Orders the rows by run, then by level. The sort is stable, so rows with the same run and
        // level stay in the order in which the game reported them.
        std::stable_sort(sv.rows.begin(), sv.rows.end(), [](const LevelRow& a, const LevelRow& b) {
            return a.run != b.run ? a.run < b.run : a.level < b.level;
        });
        variants.push_back(std::move(sv));
    }
    if (sharded) {
        if (!base.quiet)
            std::fprintf(stderr,
                         "wrote shard %d of %d of %zu variants into %s/variant-K (%d of %d games played "
                         "through); `simulate --merge` writes the comparison\n",
                         base.shard.index, base.shard.count, plans.size(), base.out.c_str(), played - failed,
                         played);
        // Failed runs give status 1 although the results are written, so a script can tell a
        // complete sweep from one with gaps. The same holds for the unsharded return below.
        return failed > 0 ? 1 : 0;
    }
    SweepInfo si;
    si.sweepName = sweepPath;
    si.runs = base.runs;
    si.levels = base.levels;
    si.seed = base.seed;
    si.jobs = jobs;
    si.wallSeconds = wall;
    if (!WriteComparison(sweep, variants, si, base.out, error)) {
        std::fprintf(stderr, "flushpoint simulate: %s\n", error.c_str());
        return 1;
    }
    if (!base.quiet)
        std::fprintf(
            stderr,
            "wrote %s/comparison.md, comparison.csv and comparison.png, and each variant's results in "
            "%s/variant-K (%d of %d games played through, %.1f s)\n",
            base.out.c_str(), base.out.c_str(), played - failed, played, wall);
    return failed > 0 ? 1 : 0;
}
} // namespace

// Runs one `simulate` command and returns its exit status: 0 for success, 1 when runs failed or
// something could not be written or submitted, 2 for bad options, bad data or refused shards, 130
// after an interrupt. The modes are tried in a fixed order: merge, compare, Slurm, sweep, plain
// simulation. Merge and compare come before the data check, as they start no games. `game` may be
// null; Spawn then executes the program instead of calling it in a fork.
int RunSimulateCommand(int argc, char** argv, GameMain game)
{
    CLI::App app{"Balance simulation: many bot games from fresh installs, their tables and charts",
                 "flushpoint simulate"};
    SimOptions o;
    o.game = game;
    std::vector<std::string> compare;
    std::vector<std::string> faults;
    app.add_option("--runs", o.runs, "independent games to play (seeds S, S+1, ...)")
        ->check(CLI::Range(1, 100000));
    app.add_option("--levels", o.levels, "levels each game plays at most")->check(CLI::Range(1, 10000));
    app.add_option("--jobs", o.jobs, "games at a time (default: the cores available)")
        ->check(CLI::Range(1, 1024));
    app.add_option("--seed", o.seed, "seed of the first game");
    app.add_option("--out", o.out, "folder for levels.csv, summary.md and the charts");
    app.add_option("--data", o.data, "another copy of assets/data to play with")
        ->check(CLI::ExistingDirectory);
    app.add_flag("--quiet", o.quiet, "no progress bar");
    app.add_flag("--keep-going", o.keepGoing,
                 "a lost level starts the scene again and the run plays on (long runs: memory, sanitizers)");
    app.add_flag("--record", o.record,
                 "keep each run's input recording in OUT/replays/seed-S.fpr (for --replay)");
    app.add_option("--compare", compare, "print the differences of two result folders A B")->expected(2);
    app.add_option("--level-timeout", o.levelTimeout,
                   "wall-clock seconds a level may take before its run "
                   "is killed")
        ->check(CLI::Range(0.5, 86400.0));
    std::string shard;
    std::vector<std::string> merge;
    bool slurm = false;
    SlurmOptions so;
    auto* shardOpt =
        app.add_option("--shard", shard,
                       "play only shard K of N of the runs: run i (seed S+i) belongs to shard i mod N. 'N' "
                       "alone takes K from SLURM_ARRAY_TASK_ID, else JOB_COMPLETION_INDEX (an array job's "
                       "task index). {K} in --out becomes K. The folder gets shard.json for --merge")
            ->type_name("K/N");
    auto* mergeOpt = app.add_option("--merge", merge,
                                    "join shard folders (or folders holding them) into --out: the results of "
                                    "one simulate of every run (of a sweep: every variant's, and their "
                                    "comparison)")
                         ->type_name("DIR...")
                         ->excludes(shardOpt);
    app.add_flag("--slurm", slurm,
                 "submit the runs as a Slurm array job of --shards tasks (--jobs cores each, default 1) and "
                 "a merge job after it, into --out on a file system the nodes share")
        ->excludes(shardOpt)
        ->excludes(mergeOpt);
    app.add_option("--shards", so.shards, "with --slurm: the array's tasks (default 16)")
        ->check(CLI::Range(1, 100000));
    app.add_option("--partition", so.partition, "with --slurm: the partition to run in");
    app.add_option("--time", so.time, "with --slurm: each task's time limit, as sbatch --time takes it");
    app.add_option("--job-name", so.jobName, "with --slurm: the jobs' name (default flushpoint-sim)");
    app.add_option("--sbatch-arg", so.sbatchArgs,
                   "with --slurm: one more option for both sbatch calls, e.g. --sbatch-arg=--account=game "
                   "(repeatable)");
    std::string sweepFile;
    app.add_option("--sweep", sweepFile,
                   "play the runs once per variant of a grid of data changes (a JSON file: "
                   "{\"changes\": [{\"file\": \"enemies.json\", \"pointer\": \"/Data/*/health\", "
                   "\"factors\": [0.8, 1, 1.2]}, ...]}, each change with \"values\" or \"factors\"; "
                   "the grid is every combination), each variant's results in OUT/variant-K, their "
                   "comparison in OUT/comparison.md, .csv and .png. A factor on an integer rounds to the "
                   "nearest, halves away from zero. With --shard or --slurm every shard plays its share of "
                   "every variant, and --merge writes the comparison. The format: docs/data.md")
        ->type_name("FILE")
        ->excludes(mergeOpt);
    // An empty group name hides the option from the help text.
    app.add_option("--fault", faults, "")->group(""); // test only: SEED:crash, SEED:hang or SEED:report
    auto usage = [&](const std::string& message) {
        std::fprintf(stderr, "flushpoint simulate: %s\n\n%s", message.c_str(), app.help().c_str());
        return 2;
    };
    // The help request is itself a ParseError in CLI11, so it must be caught first; otherwise
    // --help would be answered as a usage error with status 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return usage(e.what());
    }
    if (!shard.empty()) {
        std::optional<Shard> parsed = ParseShard(shard, ShardIndexFromEnvironment());
        if (!parsed)
            return usage(
                "--shard: expected K/N with 0 <= K < N, or N with the index in SLURM_ARRAY_TASK_ID or "
                "JOB_COMPLETION_INDEX; got '" +
                shard + "'" +
                (shard.find('/') == std::string::npos && !ShardIndexFromEnvironment() ? " and neither is set"
                                                                                      : ""));
        // Runs are dealt out by i mod N, so 8 shards of 5 runs would leave shards 5, 6 and 7 with
        // nothing to play.
        if (parsed->count > o.runs)
            return usage("--shard: " + std::to_string(parsed->count) + " shards of " +
                         std::to_string(o.runs) + " runs would leave shards without a run");
        o.shard = *parsed;
        // Replaces each occurrence, so one --out text serves a whole array job: "res/shard-{K}"
        // becomes "res/shard-2" for shard 2. The loop ends because the number put in cannot
        // contain the mark again.
        for (size_t at; (at = o.out.find("{K}")) != std::string::npos;)
            o.out.replace(at, 3, std::to_string(o.shard.index));
    }
    // Without this test the Slurm options would be ignored silently and the games would run on
    // this machine.
    const bool slurmOnly = app.count("--shards") || app.count("--partition") || app.count("--time") ||
                           app.count("--job-name") || app.count("--sbatch-arg");
    if (slurmOnly && !slurm)
        return usage("--shards, --partition, --time, --job-name and --sbatch-arg go with --slurm");
    if (slurm && so.shards > o.runs)
        return usage("--shards: " + std::to_string(so.shards) + " tasks of " + std::to_string(o.runs) +
                     " runs would leave tasks without a run");
    if (!merge.empty()) {
        if (!app.count("--out"))
            return usage("--merge needs --out, the folder for the merged results");
        const bool sweep = HoldsSweepShards(merge);
        MergeOutcome m = sweep ? MergeSweepShards(merge, o.out) : MergeShards(merge, o.out);
        if (!m.error.empty()) {
            std::fprintf(stderr, "flushpoint simulate: --merge: %s\n", m.error.c_str());
            // Status 2 means that the shards do not fit together; 1 means that the merged results
            // could not be written.
            return m.refused ? 2 : 1;
        }
        if (!o.quiet && sweep)
            std::fprintf(
                stderr,
                "merged %d shards of a sweep into %s/variant-K and comparison.md, .csv and .png (%d of "
                "%d games played through)\n",
                m.shards, o.out.c_str(), m.runs - m.failedRuns, m.runs);
        else if (!o.quiet)
            std::fprintf(
                stderr,
                "merged %d shards into %s/levels.csv, summary.md and the charts (%d of %d runs played "
                "through)\n",
                m.shards, o.out.c_str(), m.runs - m.failedRuns, m.runs);
        return m.failedRuns > 0 ? 1 : 0;
    }
    // Turns "7:crash" into seed 7 and the word "crash". The width 15 leaves room for the closing
    // zero in the 16-byte buffer, and both parts must be read for the entry to count.
    for (const std::string& f : faults) {
        unsigned seed = 0;
        char kind[16] = {};
        Fault fault = Fault::None;
        if (std::sscanf(f.c_str(), "%u:%15s", &seed, kind) != 2 || !ParseFault(kind, fault)) {
            std::fprintf(
                stderr,
                "flushpoint simulate: --fault: expected SEED:crash, SEED:hang or SEED:report, got '%s'\n",
                f.c_str());
            return 2;
        }
        o.faults[seed] = fault;
    }
    if (!compare.empty()) {
        if (!sweepFile.empty())
            return usage("--compare and --sweep go separately");
        // The option is declared with exactly two values, so both folders are present here.
        return CompareResults(compare[0], compare[1]) ? 0 : 2;
    }

    // Bad data stops here with the loader's message, before any game starts.
    if (!o.data.empty())
        o.data = fs::absolute(o.data).string();
    std::string error;
    // g_loadedData now holds the same string as o.data, so the games of a plain simulation find
    // their data in memory and skip the load.
    if (!LoadDataFrom(o.data, error)) {
        std::fprintf(stderr, "flushpoint: %s\n", error.c_str());
        return 2;
    }
    // The games start as copies of this process: what each would read for itself, and the same for all
    // (the sprite atlas's index; headless games never decode its image), is read once here.
    if (o.game) {
        platform::SpriteAtlas sprites;
        if (!platform::LoadDefaultSprites(sprites, false, error)) {
            std::fprintf(stderr, "flushpoint: %s\n", error.c_str());
            return 2;
        }
    }
    if (slurm) {
        so.cpusPerTask = o.jobs > 0 ? o.jobs : 1;
        if (!sweepFile.empty()) {
            // Every variant is checked here, before anything is submitted; the tasks play the sweep's copy
            // in OUT/slurm, on the file system the nodes share.
            std::string tmpl = (fs::temp_directory_path() / "flushpoint-sweep-XXXXXX").string();
            // The sweep is prepared in a throwaway folder purely as a check. The results folder
            // gets no variant data from this machine; the tasks make their own copies when they
            // play.
            if (!mkdtemp(tmpl.data())) {
                std::fprintf(stderr, "flushpoint simulate: cannot make a temporary folder\n");
                return 1;
            }
            PreparedSweep prepared;
            const int status = PrepareSweep(o, sweepFile, tmpl, false, prepared);
            std::error_code ec;
            // Removed before the status is looked at, so that a refused sweep leaves nothing
            // behind either.
            fs::remove_all(tmpl, ec);
            if (status != 0)
                return status;
            const fs::path copy = fs::absolute(o.out) / "slurm" / "sweep.json";
            fs::create_directories(copy.parent_path(), ec);
            // A separate error code, because comparing with a copy that does not exist yet sets
            // one; in `ec` it would be taken below for a failed write.
            std::error_code same;
            if (!fs::equivalent(copy, sweepFile, same))
                fs::copy_file(sweepFile, copy, fs::copy_options::overwrite_existing, ec);
            if (ec) {
                std::fprintf(stderr, "flushpoint simulate: %s: cannot be written\n", copy.c_str());
                return 1;
            }
            // The path is absolute because it is read again by tasks on other nodes.
            o.sweep = copy.lexically_normal().string();
            // The last variant's shard.json is the last file a sweep shard writes.
            so.doneFile = VariantFolder(prepared.plans.size() - 1, prepared.plans.size()) + "/shard.json";
        }
        SlurmSubmission sub;
        if (!SubmitSlurm(o, so, sub, error)) {
            std::fprintf(stderr, "flushpoint simulate: --slurm: %s\n", error.c_str());
            return 1;
        }
        std::printf("shards: job %s, array 0-%d (%d tasks, %d %s each), logs in %s/shard-K.log\n",
                    sub.shardsJob.c_str(), so.shards - 1, so.shards, so.cpusPerTask,
                    so.cpusPerTask == 1 ? "core" : "cores", sub.scriptsDir.c_str());
        std::printf("merge: job %s, after every shard succeeded; log in %s/merge.log\n", sub.mergeJob.c_str(),
                    sub.scriptsDir.c_str());
        std::printf("results: %s (levels.csv, summary.md, the charts); the shards' folders in %s\n",
                    sub.out.c_str(), sub.shardsDir.c_str());
        return 0;
    }
    // Also true for a single shard given as 0/1: whoever asks for --shard gets the shard.json that
    // --merge looks for.
    const bool sharded = o.shard.count > 1 || !shard.empty();
    if (!sweepFile.empty())
        return RunSweep(o, sweepFile, sharded);
    std::error_code ec;
    // A shard.json left from an earlier submission would pass this shard's results off as finished.
    if (sharded)
        fs::remove(fs::path(o.out) / "shard.json", ec);
    fs::create_directories(o.out, ec);
    if (o.record)
        fs::create_directories(fs::path(o.out) / "replays", ec);
    if (ec || !fs::is_directory(o.out)) {
        std::fprintf(stderr, "flushpoint simulate: --out: cannot make the folder '%s'\n", o.out.c_str());
        return 1;
    }

    auto t0 = Clock::now();
    std::vector<RunOutcome> outcomes = RunSimulation(o);
    if (outcomes.empty()) {
        // The leading newline ends the progress bar's line, which an interrupt leaves unfinished.
        // 130 is the shell's convention for Ctrl-C, 128 plus signal number 2, and is returned
        // after SIGTERM too.
        std::fprintf(stderr, "\nflushpoint simulate: interrupted; nothing written\n");
        return 130;
    }
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();

    ReportInfo info;
    info.options = o;
    info.wallSeconds = wall;
    info.jobs = std::min(o.jobs > 0 ? o.jobs : CoresAvailable(),
                         std::max(1, static_cast<int>(outcomes.size()))); // as many as ran at once
    info.dataHash = platform::HashDataDirectory(platform::AssetPath("data"));
    info.dataDir = o.data.empty() ? std::string("assets/data") : o.data;
    // Failures are reported before the results are written, so their reasons reach the user even
    // if the writing fails.
    const int failed = ReportFailures(outcomes, "");
    if (!WriteResults(outcomes, info, error)) {
        std::fprintf(stderr, "flushpoint simulate: %s\n", error.c_str());
        return 1;
    }
    const int played = static_cast<int>(outcomes.size());
    if (sharded) {
        // Written last: its presence says the shard's results are complete.
        if (!WriteShardNote(o, info, outcomes, wall, error)) {
            std::fprintf(stderr, "flushpoint simulate: %s\n", error.c_str());
            return 1;
        }
        if (!o.quiet)
            std::fprintf(
                stderr,
                "wrote %s/levels.csv, summary.md, the charts and shard.json (shard %d of %d: %d of %d "
                "runs played through)\n",
                o.out.c_str(), o.shard.index, o.shard.count, played - failed, played);
    } else if (!o.quiet)
        std::fprintf(stderr,
                     "wrote %s/levels.csv, summary.md and the charts (%d of %d runs played through)\n",
                     o.out.c_str(), o.runs - failed, o.runs);
    return failed > 0 ? 1 : 0;
}

} // namespace game::sim
