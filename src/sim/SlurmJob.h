#pragma once
// `simulate --slurm`: the simulation as a Slurm array job, one task per shard, and a merge job that waits
// for every task to succeed. Writes the two batch scripts into OUT/slurm/ (kept for resubmitting by hand)
// and submits them with sbatch, passing every outside value as its own argument; nothing goes through a
// shell but the scripts, whose values are quoted. Needs a file system the nodes share: the executable, its
// assets, the data copy and OUT must be at the same paths on every node.

#include "sim/Simulator.h"

#include <string>
#include <vector>

namespace game::sim {

struct SlurmOptions {
    int shards = 16;     ///< [Limit: 1..runs] array tasks
    int cpusPerTask = 1; ///< cores each task asks for and plays games on
    std::string jobName = "flushpoint-sim";
    std::string partition; ///< empty: the cluster's default
    std::string time;      ///< a task's time limit as sbatch takes it ("30", "1:00:00"); empty: the default
    std::vector<std::string> sbatchArgs; ///< more sbatch options, each one argument, for both jobs
    std::string sbatch = "sbatch";       ///< the command, looked up on PATH
    /// The file a shard writes last, relative to its folder: a task whose runs crashed still counts as
    /// done when it is there. A sweep's shard writes its last variant's shard.json last.
    std::string doneFile = "shard.json";
};

/// What was submitted.
struct SlurmSubmission {
    std::string shardsJob; ///< the array job's id
    std::string mergeJob;
    std::string out;        ///< absolute: where the merged results will be
    std::string shardsDir;  ///< OUT/shards: one folder per shard
    std::string scriptsDir; ///< OUT/slurm: the scripts and the tasks' logs
};

/// Text as one word for sh: in single quotes, each ' written as '\''.
std::string ShellQuote(const std::string& text);
/// Text as one word for sh: as it is when it holds only letters, digits and ._/-, else ShellQuote'd.
std::string ShellWord(const std::string& text);
/// The array job's script for `sim` (absolute paths) split into `slurm.shards` shards.
std::string ShardsScript(const std::string& executable, const SimOptions& sim, const SlurmOptions& slurm);
/// The merge job's script.
std::string MergeScript(const std::string& executable, const SimOptions& sim);
/// Writes the scripts and submits both jobs; false with `error` set (sbatch's own message included) when
/// a script cannot be written or a submission fails. A merge that cannot be submitted cancels the shards.
bool SubmitSlurm(const SimOptions& sim, const SlurmOptions& slurm, SlurmSubmission& submitted,
                 std::string& error);

} // namespace game::sim
