#pragma once
// Shards of a simulation: which runs a shard plays, and shard.json, the note a shard leaves beside its
// results so that a merge can check the shards belong together and none is missing.
//
// The assignment: of R runs (run i plays seed S + i), shard K of N plays every run i with i mod N = K, so
// runs of every length spread evenly over the shards and the seeds never depend on N's neighbours.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game::sim {

/// One shard of N: index K in 0..N-1.
struct Shard {
    int index = 0;
    int count = 1; ///< [Limit: >= 1] 1: the whole simulation
};

/// Parses "K/N" or "N"; for "N" alone K comes from `envIndex` (the array job's task index). Nullopt when
/// the text is malformed, N < 1, K is outside 0..N-1, or "N" is given without an index in the environment.
std::optional<Shard> ParseShard(std::string_view text, const char* envIndex);
/// The array job's task index from the environment: SLURM_ARRAY_TASK_ID, else JOB_COMPLETION_INDEX; null
/// when neither is set.
const char* ShardIndexFromEnvironment();
/// The runs (0-based) shard `shard` plays out of `runs`, in increasing order.
std::vector<int> RunsOfShard(int runs, Shard shard);

/// A run that crashed, hung or could not start, as the shard reported it.
struct FailedRun {
    int run = 0;
    unsigned seed = 0;
    std::string reason;
};

/// What a shard's shard.json holds.
struct ShardManifest {
    int runs = 0;   ///< of the whole simulation
    int levels = 0; ///< each run plays at most
    unsigned seed = 0;
    Shard shard;
    bool keepGoing = false;
    bool record = false;
    std::string dataHash; ///< of the data the shard played with
    std::string dataDir;  ///< as the summary names it
    int jobs = 1;         ///< games the shard played at a time
    double wallSeconds = 0.0;
    std::vector<FailedRun> failed;
};

/// Writes `dir`/shard.json; false with `error` set when it cannot be written.
bool WriteShardManifest(const std::string& dir, const ShardManifest& manifest, std::string& error);
/// Reads `dir`/shard.json; false with `error` naming the file and the field when it is missing or wrong.
bool ReadShardManifest(const std::string& dir, ShardManifest& manifest, std::string& error);

} // namespace game::sim
