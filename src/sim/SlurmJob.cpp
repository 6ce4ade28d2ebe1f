/*
 * Turns a simulation into two batch scripts and hands them to sbatch: an array job whose tasks
 * each play one shard, and a merge job that depends on it. SubmitSlurm makes the output path
 * absolute, builds the texts with ShardsScript and MergeScript, writes them below the output
 * folder and starts sbatch through RunCommand. The job id printed by the first sbatch goes into
 * the dependency of the second, so the shards have to be submitted first. Paths enter the scripts
 * through ShellQuote, while sbatch gets its values as separate arguments.
 */
#include "sim/SlurmJob.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace game::sim {

namespace fs = std::filesystem;

namespace {

/// sbatch expands %-patterns in --output paths; %% is a plain %.
std::string SlurmFilePattern(const std::string& path)
{
    // A folder named "50%" becomes "50%%". Use this for the path part only: the "%a" added after
    // it must stay a pattern.
    std::string out;
    for (char c : path)
        out += c == '%' ? std::string("%%") : std::string(1, c);
    return out;
}

/// Runs `args` (no shell) and returns its exit status, with its standard output in `output` and its
/// standard error appended to `errors`; -1 when it cannot start.
int RunCommand(const std::vector<std::string>& args, std::string& output, std::string& errors)
{
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0)
        return -1;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return -1;
    }
    // The entries of argv point into the strings of `copy`, so `copy` must stay unchanged until
    // execvp has run; execvp needs the null pointer at the end.
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(errPipe[0]);
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
        // _exit skips the exit handlers and stdio buffers that the fork copied from the parent. A
        // program that cannot be executed therefore gives status 127 and a message in `errors`; -1
        // is left for a failed pipe or fork.
        _exit(127);
    }
    // The parent has to drop its write ends: while one stays open, read reports no end of file and
    // the loops below would not finish.
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return -1;
    }
    // sbatch writes a line or two: reading one pipe to its end before the other cannot fill either.
    char buf[4096];
    ssize_t n;
    while ((n = read(outPipe[0], buf, sizeof buf)) > 0)
        output.append(buf, static_cast<size_t>(n));
    while ((n = read(errPipe[0], buf, sizeof buf)) > 0)
        errors.append(buf, static_cast<size_t>(n));
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A death by signal is reported as a shell does it: SIGKILL, number 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/// The job id from `sbatch --parsable`'s "id" or "id;cluster"; empty when it is not one.
std::string ParsableJobId(const std::string& output)
{
    // "4711;alpha" gives 4711, while "Submitted batch job 4711" gives nothing because of its
    // letters and spaces. The id ends up in the dependency option and in scancel's argument, so
    // nothing but digits may pass.
    std::string id = output.substr(0, output.find_first_of(";\n"));
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
        return {};
    return id;
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

std::string ShellWord(const std::string& text)
{
    // Empty text is not plain: written bare, it would vanish from the command line, while quoted
    // it stays an argument.
    const bool plain =
        !text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                "0123456789._/-") == std::string::npos;
    return plain ? text : ShellQuote(text);
}

std::string ShellQuote(const std::string& text)
{
    // Between single quotes sh expands nothing but also has no escape, so a quote closes the
    // string, follows as \' and opens it again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string ShardsScript(const std::string& executable, const SimOptions& sim, const SlurmOptions& slurm)
{
    const std::string shardsDir = (fs::path(sim.out) / "shards").string();
    std::string s = "#!/bin/sh\n"
                    "# One task of the array plays shard $SLURM_ARRAY_TASK_ID of " +
                    std::to_string(slurm.shards) +
                    " into shards/shard-K; the merge job joins them.\n"
                    "# Written by flushpoint simulate --slurm; sbatch --array=0-" +
                    std::to_string(slurm.shards - 1) + " submits it again.\n";
    // The same text serves the whole array: --shard carries just the count and "{K}" is passed on
    // literally. The core count stands in double quotes so that sh reads it when the task runs, or
    // takes 1 where it is unset; sim.jobs has no effect here.
    s += ShellQuote(executable) + " simulate --runs " + std::to_string(sim.runs) + " --levels " +
         std::to_string(sim.levels) + " --seed " + std::to_string(sim.seed) + " --shard " +
         std::to_string(slurm.shards) + " --jobs \"${SLURM_CPUS_PER_TASK:-1}\" --level-timeout " +
         std::to_string(sim.levelTimeout) + " --quiet --out " + ShellQuote(shardsDir + "/shard-{K}");
    if (!sim.data.empty())
        s += " --data " + ShellQuote(sim.data);
    if (sim.keepGoing)
        s += " --keep-going";
    if (sim.record)
        s += " --record";
    if (!sim.sweep.empty())
        s += " --sweep " + ShellQuote(sim.sweep);
    // $? has to be saved before another command overwrites it. In the test below, sh joins the
    // adjoining quoted pieces into one word, which for task 3 and the default doneFile ends in
    // shards/shard-3/shard.json.
    s += "\nstatus=$?\n"
         "# A shard whose runs crashed or hung still wrote its results (status 1 and shard.json, written\n"
         "# last): the merge reports those runs, so the task counts as done.\n"
         "if [ \"$status\" -eq 1 ] && [ -f " +
         ShellQuote(shardsDir + "/shard-") + "\"$SLURM_ARRAY_TASK_ID\"/" + ShellWord(slurm.doneFile) +
         " ]; then\n"
         "    exit 0\n"
         "fi\n"
         "exit \"$status\"\n";
    return s;
}

std::string MergeScript(const std::string& executable, const SimOptions& sim)
{
    // With exec the program replaces the shell, so its exit status becomes the job's.
    return "#!/bin/sh\n"
           "# Joins the shards' folders into the results of the whole simulation, after every shard "
           "succeeded.\n"
           "# Written by flushpoint simulate --slurm.\n"
           "exec " +
           ShellQuote(executable) + " simulate --merge " +
           ShellQuote((fs::path(sim.out) / "shards").string()) + " --out " + ShellQuote(sim.out) + "\n";
}

bool SubmitSlurm(const SimOptions& simIn, const SlurmOptions& slurm, SlurmSubmission& submitted,
                 std::string& error)
{
    SimOptions sim = simIn;
    std::error_code ec;
    // Normalizing "results/" keeps the slash at the end, which is cut off next; a lone "/" stays
    // as it is.
    sim.out = fs::absolute(sim.out, ec).lexically_normal().string();
    if (!sim.out.empty() && sim.out.size() > 1 && sim.out.back() == '/')
        sim.out.pop_back();
    // Linux's link to the running program gives its full path, however it was started.
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        error = "cannot find this executable's path: " + ec.message();
        return false;
    }
    submitted.out = sim.out;
    submitted.shardsDir = (fs::path(sim.out) / "shards").string();
    submitted.scriptsDir = (fs::path(sim.out) / "slurm").string();
    // Shards of an earlier submission would be merged with these (or refuse the merge): start clean.
    if (fs::is_directory(submitted.shardsDir, ec) && !fs::is_empty(submitted.shardsDir, ec)) {
        error = submitted.shardsDir +
                " holds the shards of an earlier submission: give another --out, or remove it";
        return false;
    }
    fs::create_directories(submitted.shardsDir, ec);
    fs::create_directories(submitted.scriptsDir, ec);
    if (ec) {
        error = submitted.scriptsDir + ": cannot make the folder: " + ec.message();
        return false;
    }
    const std::string shardsPath = submitted.scriptsDir + "/shards.sh",
                      mergePath = submitted.scriptsDir + "/merge.sh";
    for (const auto& [path, text] : {std::pair{shardsPath, ShardsScript(executable.string(), sim, slurm)},
                                     std::pair{mergePath, MergeScript(executable.string(), sim)}}) {
        std::ofstream f(path);
        f << text;
        if (!f) {
            error = path + ": cannot be written";
            return false;
        }
        f.close();
        fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec, fs::perm_options::add, ec);
    }

    // --chdir makes a relative path in the scripts, such as the data folder, mean the same in the
    // jobs as it does here.
    std::vector<std::string> common = {slurm.sbatch, "--parsable", "--job-name=" + slurm.jobName,
                                       "--chdir=" + fs::current_path(ec).string()};
    if (!slurm.partition.empty())
        common.push_back("--partition=" + slurm.partition);
    if (!slurm.time.empty())
        common.push_back("--time=" + slurm.time);
    common.insert(common.end(), slurm.sbatchArgs.begin(), slurm.sbatchArgs.end());

    std::vector<std::string> shards = common;
    // 16 shards become the tasks 0-15. The script path is added last because sbatch hands whatever
    // follows it to the script.
    shards.push_back("--array=0-" + std::to_string(slurm.shards - 1));
    shards.push_back("--cpus-per-task=" + std::to_string(slurm.cpusPerTask));
    shards.push_back("--output=" + SlurmFilePattern(submitted.scriptsDir) + "/shard-%a.log");
    shards.push_back(shardsPath);
    std::string output, errors;
    int status = RunCommand(shards, output, errors);
    submitted.shardsJob = ParsableJobId(output);
    // Status 0 without a readable id counts as a failure too, since the merge could not be tied to
    // the job.
    if (status != 0 || submitted.shardsJob.empty()) {
        error = "sbatch did not take the shards' job (status " + std::to_string(status) +
                "): " + Trimmed(errors.empty() ? output : errors);
        return false;
    }

    std::vector<std::string> merge = common;
    // afterok on an array's id waits until its tasks have all ended with status 0. If one fails,
    // the dependency can no longer be met, and the next option removes the merge job instead of
    // leaving it queued.
    merge.push_back("--dependency=afterok:" + submitted.shardsJob);
    merge.push_back("--kill-on-invalid-dep=yes");
    merge.push_back("--cpus-per-task=1");
    merge.push_back("--output=" + SlurmFilePattern(submitted.scriptsDir) + "/merge.log");
    merge.push_back(mergePath);
    // RunCommand appends, so the first submission's text would otherwise mix with this one and
    // spoil the id.
    output.clear();
    errors.clear();
    status = RunCommand(merge, output, errors);
    submitted.mergeJob = ParsableJobId(output);
    if (status != 0 || submitted.mergeJob.empty()) {
        error = "sbatch did not take the merge job (status " + std::to_string(status) +
                "): " + Trimmed(errors.empty() ? output : errors) + "; cancelled the shards' job " +
                submitted.shardsJob;
        std::string ignored;
        RunCommand({"scancel", submitted.shardsJob}, ignored, ignored);
        return false;
    }
    return true;
}

} // namespace game::sim
