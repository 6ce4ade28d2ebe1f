/*
 * Turns shard arguments into a checked index and count, lists the runs that go with them, and
 * stores a shard's settings and failures as JSON. ReadShardManifest takes back what
 * WriteShardManifest wrote, and the limits it puts on each field let a merge use the values as
 * divisors and indices without testing them again. Seeds of failed runs are not stored; they are
 * worked out from the base seed and the run number.
 */
#include "sim/ShardManifest.h"

#include "platform/data/DataReader.h"

#include <climits>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>
#include <fstream>

namespace game::sim {

namespace {

constexpr int kManifestFormat = 1;

// Succeeds only if the number fills the whole text: "3x" stops before the end, and "+3", " 3" or a
// value too large for an int fail as well. A minus sign passes, so callers check the range. `out`
// may be changed even on failure, as "3x" leaves 3 in it.
bool ParseInt(std::string_view s, int& out)
{
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

bool ParseUnsigned(std::string_view s, unsigned& out)
{
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

} // namespace

std::optional<Shard> ParseShard(std::string_view text, const char* envIndex)
{
    Shard shard;
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        // "8" with an index of "3" in the environment is shard 3 of 8; "3/8" means the same and
        // ignores the environment.
        if (!envIndex || !ParseInt(envIndex, shard.index))
            return std::nullopt;
        if (!ParseInt(text, shard.count))
            return std::nullopt;
    } else if (!ParseInt(text.substr(0, slash), shard.index) ||
               !ParseInt(text.substr(slash + 1), shard.count))
        return std::nullopt;
    // The index counts from 0, so "8/8" is refused and "7/8" is the last shard.
    if (shard.count < 1 || shard.index < 0 || shard.index >= shard.count)
        return std::nullopt;
    return shard;
}

const char* ShardIndexFromEnvironment()
{
    for (const char* name : {"SLURM_ARRAY_TASK_ID", "JOB_COMPLETION_INDEX"})
        if (const char* value = std::getenv(name); value && *value)
            return value;
    return nullptr;
}

std::vector<int> RunsOfShard(int runs, Shard shard)
{
    std::vector<int> mine;
    // Shard 1 of 4 with 10 runs gets 1, 5 and 9; a shard whose index is not below `runs` gets
    // none. The count must be at least 1, or the loop would not advance.
    for (int run = shard.index; run < runs; run += shard.count)
        mine.push_back(run);
    return mine;
}

bool WriteShardManifest(const std::string& dir, const ShardManifest& m, std::string& error)
{
    nlohmann::json failed = nlohmann::json::array();
    for (const FailedRun& f : m.failed)
        failed.push_back({{"run", f.run}, {"reason", f.reason}});
    // The seed is text: the file's reader takes integers up to INT_MAX and a seed may be larger.
    nlohmann::json doc = {{"format", kManifestFormat},
                          {"runs", m.runs},
                          {"levels", m.levels},
                          {"seed", std::to_string(m.seed)},
                          {"shard", m.shard.index},
                          {"shards", m.shard.count},
                          {"keepGoing", m.keepGoing},
                          {"record", m.record},
                          {"dataHash", m.dataHash},
                          {"dataDir", m.dataDir},
                          {"jobs", m.jobs},
                          {"wallSeconds", m.wallSeconds},
                          {"failed", failed}};
    const std::string path = dir + "/shard.json";
    std::ofstream out(path);
    out << doc.dump(2) << "\n";
    if (!out) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

bool ReadShardManifest(const std::string& dir, ShardManifest& m, std::string& error)
{
    const std::string path = dir + "/shard.json";
    platform::DataReader reader = platform::DataReader::FromFile(path, path);
    platform::DataNode root = reader.Root();
    if (reader.Ok() && root.Int("format", kManifestFormat, kManifestFormat) == kManifestFormat) {
        m.runs = root.Int("runs", 1);
        m.levels = root.Int("levels", 1);
        std::string seed = root.String("seed", false);
        if (reader.Ok() && !ParseUnsigned(seed, m.seed))
            root.Fail("seed", "expected a seed (a whole number from 0 to 4294967295), got \"" + seed + "\"");
        m.shard.count = root.Int("shards", 1);
        // The count is read first because it bounds the index. If it was not positive, the bound
        // falls back to 0 instead of going negative.
        m.shard.index = root.Int("shard", 0, m.shard.count > 0 ? m.shard.count - 1 : 0);
        m.keepGoing = root.Bool("keepGoing");
        m.record = root.Bool("record");
        m.dataHash = root.String("dataHash", false);
        m.dataDir = root.String("dataDir", false);
        m.jobs = root.Int("jobs", 1);
        m.wallSeconds = root.Float("wallSeconds", 0.0f);
        platform::DataNode failed = root.Array("failed");
        m.failed.clear();
        for (size_t i = 0; i < failed.Size(); ++i) {
            platform::DataNode f = failed.At(i);
            FailedRun run;
            // Bounded by the run count read above, since MergeShards uses this number as an index.
            run.run = f.Int("run", 0, m.runs - 1);
            run.reason = f.String("reason");
            run.seed = m.seed + static_cast<unsigned>(run.run);
            m.failed.push_back(std::move(run));
        }
    }
    // Tested once for all the fields, so on failure `m` may be partly filled.
    if (!reader.Ok()) {
        error = reader.Error();
        return false;
    }
    return true;
}

} // namespace game::sim
