#include "sim/Simulator.h"

#include "sim/Report.h"
#include "sim/ShardMerge.h"
#include "sim/SlurmJob.h"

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

constexpr int kRowFd = 3; ///< the row stream's descriptor in the child

volatile std::sig_atomic_t g_interrupted = 0;
void OnInterrupt(int)
{
    g_interrupted = 1;
}

int CoresAvailable()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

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

struct Child {
    int slot = 0; ///< its place among the shard's runs (the outcomes' index)
    int run = 0;
    unsigned seed = 0;
    pid_t pid = -1;
    int fd = -1;
    std::string partial; ///< bytes after the last newline
    Clock::time_point lastRow;
    bool killedForHang = false;
    fs::path dir;
    RunOutcome outcome;
};

bool Spawn(const SimOptions& o, Child& c, std::string& error)
{
    std::error_code ec;
    fs::create_directories(c.dir, ec);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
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
        args.push_back(
            (fs::absolute(o.out) / "replays" / ("seed-" + std::to_string(c.seed) + ".fpr")).string());
    }
    if (auto f = o.faults.find(c.seed); f != o.faults.end()) {
        args.push_back("--sim-fault");
        args.push_back(FaultName(f->second));
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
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
        int devnull = open("/dev/null", O_RDWR);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDOUT_FILENO);
        }
        if (err >= 0)
            dup2(err, STDERR_FILENO);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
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
        const int status = o.game(static_cast<int>(argv.size()) - 1, argv.data());
        // Through exit, as the game's own main returns: the log and the save close, and a sanitizer's leak
        // check runs.
        std::exit(status);
    }
    close(fds[1]);
    // Never wait on one child's pipe while others have rows to deliver.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    c.pid = pid;
    c.fd = fds[0];
    c.lastRow = Clock::now();
    return true;
}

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
            if (size_t comma = line.rfind(','); comma != std::string::npos) {
                rss = std::strtol(line.c_str() + comma + 1, nullptr, 10);
                line.erase(comma);
            }
            LevelRow row;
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

void Judge(Child& c, int status)
{
    RunOutcome& o = c.outcome;
    const int next = static_cast<int>(o.rows.size()) + 1;
    std::ostringstream why;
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
        std::string tail = Tail(c.dir / "stderr.txt", 4);
        o.reason = why.str();
        if (!tail.empty())
            o.reason += "; its last words:\n" + tail;
    }
}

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

std::string FormatProgress(const Progress& p, int width)
{
    const double f = std::clamp(p.fraction, 0.0, 1.0);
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

std::vector<RunOutcome> RunSimulation(const SimOptions& o)
{
    const int jobs = std::max(1, o.jobs > 0 ? o.jobs : CoresAvailable());
    std::error_code ec;
    // Fresh installs in memory where the system has a tmpfs: a game syncs its save at every level's end,
    // and on a disk those waits would be most of a run's time.
    fs::path parent = fs::temp_directory_path(ec);
    if (access("/dev/shm", W_OK | X_OK) == 0 && fs::is_directory("/dev/shm", ec))
        parent = "/dev/shm";
    std::string tmpl = (parent / "flushpoint-sim-XXXXXX").string();
    const char* base = mkdtemp(tmpl.data());
    const fs::path tempRoot = base ? fs::path(base) : parent / ("flushpoint-sim-" + std::to_string(getpid()));

    const std::vector<int> runs = RunsOfShard(o.runs, o.shard);
    const int runCount = static_cast<int>(runs.size());
    std::vector<RunOutcome> outcomes(runs.size());
    std::vector<Child> running;
    ProgressBar bar(o.quiet, runCount, o.levels);
    int nextRun = 0, runsDone = 0, levelsDone = 0; // nextRun: an index into runs
    auto finish = [&](Child& c, int status) {
        ReadRows(c);
        Judge(c, status);
        outcomes[c.slot] = std::move(c.outcome);
        ++runsDone;
        std::error_code rmError;
        fs::remove_all(c.dir, rmError);
    };

    // Ctrl-C reaches the children too (one process group); here it ends the simulation and cleans up.
    auto oldInt = std::signal(SIGINT, OnInterrupt);
    auto oldTerm = std::signal(SIGTERM, OnInterrupt);
    while (runsDone < runCount && !g_interrupted) {
        while (static_cast<int>(running.size()) < jobs && nextRun < runCount) {
            Child c;
            c.slot = nextRun;
            c.run = runs[static_cast<size_t>(nextRun)];
            c.seed = o.seed + static_cast<unsigned>(c.run);
            c.outcome.run = c.run;
            c.outcome.seed = c.seed;
            c.dir = tempRoot / ("run-" + std::to_string(c.run));
            ++nextRun;
            std::string error;
            if (!Spawn(o, c, error)) {
                c.outcome.failed = true;
                c.outcome.reason = error;
                outcomes[c.slot] = std::move(c.outcome);
                ++runsDone;
                continue;
            }
            running.push_back(std::move(c));
        }
        std::vector<pollfd> polls;
        for (const Child& c : running)
            polls.push_back({c.fd, POLLIN, 0});
        if (!polls.empty())
            poll(polls.data(), polls.size(), 100);
        bool finishedOne = false;
        for (size_t i = 0; i < running.size();) {
            Child& c = running[i];
            size_t before = c.outcome.rows.size();
            if (polls[i].revents & POLLIN)
                ReadRows(c);
            levelsDone += static_cast<int>(c.outcome.rows.size() - before);
            if (!c.killedForHang &&
                std::chrono::duration<double>(Clock::now() - c.lastRow).count() > o.levelTimeout) {
                kill(c.pid, SIGKILL);
                c.killedForHang = true;
            }
            int status = 0;
            pid_t done = waitpid(c.pid, &status, WNOHANG);
            if (done == c.pid) {
                size_t rowsBefore = c.outcome.rows.size();
                finish(c, status);
                levelsDone += static_cast<int>(outcomes[c.slot].rows.size() - rowsBefore);
                close(c.fd);
                polls.erase(polls.begin() + static_cast<long>(i));
                running.erase(running.begin() + static_cast<long>(i));
                finishedOne = true;
                continue;
            }
            ++i;
        }
        bar.Update(running, runsDone, levelsDone, finishedOne);
    }
    for (Child& c : running) {
        kill(c.pid, SIGKILL);
        waitpid(c.pid, nullptr, 0);
        close(c.fd);
    }
    std::signal(SIGINT, oldInt);
    std::signal(SIGTERM, oldTerm);
    fs::remove_all(tempRoot, ec);
    if (g_interrupted)
        outcomes.clear();
    return outcomes;
}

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
                                    "one simulate of every run")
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
    app.add_option("--fault", faults, "")->group(""); // test only: SEED:crash, SEED:hang or SEED:report
    auto usage = [&](const std::string& message) {
        std::fprintf(stderr, "flushpoint simulate: %s\n\n%s", message.c_str(), app.help().c_str());
        return 2;
    };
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
        if (parsed->count > o.runs)
            return usage("--shard: " + std::to_string(parsed->count) + " shards of " +
                         std::to_string(o.runs) + " runs would leave shards without a run");
        o.shard = *parsed;
        for (size_t at; (at = o.out.find("{K}")) != std::string::npos;)
            o.out.replace(at, 3, std::to_string(o.shard.index));
    }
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
        MergeOutcome m = MergeShards(merge, o.out);
        if (!m.error.empty()) {
            std::fprintf(stderr, "flushpoint simulate: --merge: %s\n", m.error.c_str());
            return m.refused ? 2 : 1;
        }
        if (!o.quiet)
            std::fprintf(
                stderr,
                "merged %d shards into %s/levels.csv, summary.md and the charts (%d of %d runs played "
                "through)\n",
                m.shards, o.out.c_str(), m.runs - m.failedRuns, m.runs);
        return m.failedRuns > 0 ? 1 : 0;
    }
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
    if (!compare.empty())
        return CompareResults(compare[0], compare[1]) ? 0 : 2;

    // Bad data stops here with the loader's message, before any game starts.
    if (!o.data.empty())
        platform::SetDataDirOverride(fs::absolute(o.data).string());
    std::string error;
    if (!LoadGameData(error)) {
        std::fprintf(stderr, "flushpoint: %s\n", error.c_str());
        return 2;
    }
    if (!o.data.empty())
        o.data = fs::absolute(o.data).string();
    // The games start as copies of this process: what each would make for itself, and the same for all
    // (the painted sprite atlas), is made once here.
    if (o.game) {
        platform::SpriteAtlas painted;
        platform::BuildDefaultSprites(painted);
    }
    if (slurm) {
        so.cpusPerTask = o.jobs > 0 ? o.jobs : 1;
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
    const bool sharded = o.shard.count > 1 || !shard.empty();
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
    int failed = 0;
    for (const RunOutcome& r : outcomes)
        if (r.failed) {
            ++failed;
            std::fprintf(stderr, "flushpoint simulate: run %d (seed %u) %s%s", r.run, r.seed,
                         r.reason.c_str(), r.reason.empty() || r.reason.back() != '\n' ? "\n" : "");
        }
    if (!WriteResults(outcomes, info, error)) {
        std::fprintf(stderr, "flushpoint simulate: %s\n", error.c_str());
        return 1;
    }
    const int played = static_cast<int>(outcomes.size());
    if (sharded) {
        // Written last: its presence says the shard's results are complete.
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
        if (!WriteShardManifest(o.out, m, error)) {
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
