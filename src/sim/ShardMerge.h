#pragma once
// `simulate --merge`: joins the folders of a simulation's shards into the results one `simulate` of every
// run writes (levels.csv byte for byte, summary.md and the charts from the same rows). Shards that do not
// belong together are refused with the reason: one missing or there twice, or one of another simulation
// (other runs, levels, seed, shard count or data). A sharded sweep merges variant by variant.

#include <string>
#include <vector>

namespace game::sim {

struct MergeOutcome {
    bool refused = false; ///< the shards do not make one simulation (or one cannot be read): nothing written
    std::string error;    ///< why it was refused or what could not be written
    int runs = 0;
    int failedRuns = 0; ///< runs the shards reported crashed, hung or not started
    int shards = 0;
};

/// Merges the shard folders in `dirs` into `out`. A folder without shard.json stands for the shard folders
/// directly inside it (those with a shard.json), so the folder an array job wrote into can be given whole.
MergeOutcome MergeShards(const std::vector<std::string>& dirs, const std::string& out);

/// Whether `dirs` hold a sharded sweep (`simulate --sweep --shard`): folders with sweep.json and a shard
/// folder per variant, or folders holding such folders.
bool HoldsSweepShards(const std::vector<std::string>& dirs);
/// Merges a sharded sweep into `out`: each variant's shards as MergeShards does into out/variant-K (with
/// the variant's data copy), then the comparison. Refused, with nothing written for the comparison, when
/// a variant's shards are refused or the shards swept with different sweep files.
MergeOutcome MergeSweepShards(const std::vector<std::string>& dirs, const std::string& out);

} // namespace game::sim
