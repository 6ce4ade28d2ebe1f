/*
 * Joins the result folders of shards into one folder like that of an undivided simulation, or of a
 * sweep. MergeShards reads each shard's manifest and rows, checks that they agree and that none is
 * missing, and only then sorts the rows by run and hands them to WriteResults. MergeSweepShards
 * calls it once per variant, with that variant's folder from each shard, and then compares the
 * merged variants. A sweep is therefore written step by step: a refusal at a later variant leaves
 * the earlier ones in the output folder.
 */
#include "sim/ShardMerge.h"

#include "sim/Report.h"
#include "sim/ShardManifest.h"
#include "sim/Sweep.h"
#include "sim/SweepReport.h"

#include "platform/data/DataHash.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace game::sim {

namespace fs = std::filesystem;

namespace {

// One shard as read from disk. The rows keep the order of levels.csv, which ReadMemory depends on
// to pair them with memory.csv.
struct ShardFolder {
    std::string dir;
    ShardManifest manifest;
    std::vector<LevelRow> rows;
};

// Replaces each given folder by the shards it stands for: itself if it holds shard.json, else its
// direct subfolders that do. Deeper levels are not searched, and one folder that yields nothing
// fails the whole call.
bool ExpandFolders(const std::vector<std::string>& dirs, std::vector<std::string>& shards, std::string& error)
{
    for (const std::string& dir : dirs) {
        std::error_code ec;
        if (fs::exists(fs::path(dir) / "shard.json", ec)) {
            shards.push_back(dir);
            continue;
        }
        std::vector<std::string> inside;
        if (fs::is_directory(dir, ec))
            for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
                if (e.is_directory(ec) && fs::exists(e.path() / "shard.json", ec))
                    inside.push_back(e.path().string());
        if (inside.empty()) {
            error = dir +
                    ": no shard.json in it or in the folders inside it: not a shard's results (written by "
                    "simulate --shard)";
            return false;
        }
        // Directory iteration has no fixed order; sorting makes the first shard, and so the error
        // texts, the same each time.
        std::sort(inside.begin(), inside.end());
        shards.insert(shards.end(), inside.begin(), inside.end());
    }
    return true;
}

/// The first field in which `b` is of another simulation than `a`, as "field is X, but ... has Y".
std::string Difference(const ShardFolder& a, const ShardFolder& b)
{
    const ShardManifest &x = a.manifest, &y = b.manifest;
    auto differs = [&](const char* field, const std::string& vx, const std::string& vy) {
        return b.dir + "/shard.json: " + field + " is " + vy + ", but " + a.dir + "/shard.json has " + vx;
    };
    // The data hash comes first because different data makes the results incomparable even when
    // every other setting agrees.
    if (x.dataHash != y.dataHash)
        return differs("dataHash", x.dataHash, y.dataHash) + " (the shards played different data)";
    if (x.levels != y.levels)
        return differs("levels", std::to_string(x.levels), std::to_string(y.levels));
    if (x.runs != y.runs)
        return differs("runs", std::to_string(x.runs), std::to_string(y.runs));
    if (x.seed != y.seed)
        return differs("seed", std::to_string(x.seed), std::to_string(y.seed));
    if (x.shard.count != y.shard.count)
        return differs("shards", std::to_string(x.shard.count), std::to_string(y.shard.count));
    if (x.keepGoing != y.keepGoing)
        return differs("keepGoing", x.keepGoing ? "true" : "false", y.keepGoing ? "true" : "false");
    // An empty text means the same simulation. The jobs, wall time, data folder name and record
    // flag are not compared; the merge takes the last two from the first shard.
    return {};
}

/// Gives the rows their resident memory back from the shard's memory.csv (same rows, same order).
bool ReadMemory(ShardFolder& s, std::string& error)
{
    const std::string path = s.dir + "/memory.csv";
    std::ifstream in(path);
    if (!in)
        return true; // only the merged memory.csv misses the figures
    std::string line;
    // Skips the header line.
    std::getline(in, line);
    for (size_t i = 0; i < s.rows.size(); ++i) {
        int run = -1, played = 0, level = 0;
        unsigned seed = 0;
        long rss = 0;
        char result[32] = {};
        // All six fields must convert, and the run and level must match the row at the same
        // position, so figures cannot land on the wrong row. The width 31 leaves room in `result`
        // for the closing null.
        if (!std::getline(in, line) ||
            std::sscanf(line.c_str(), "%d,%u,%d,%d,%31[^,],%ld", &run, &seed, &played, &level, result,
                        &rss) != 6 ||
            run != s.rows[i].run || level != s.rows[i].level) {
            error = path + ":" + std::to_string(i + 2) + ": rss_kib: expected the row of run " +
                    std::to_string(s.rows[i].run) + ", level " + std::to_string(s.rows[i].level) +
                    " as in levels.csv";
            return false;
        }
        s.rows[i].rssKib = rss;
    }
    return true;
}

// Loads one shard and checks every row against its manifest, which is why the manifest is read
// first. The memory figures come last, because they are matched to rows that are already loaded.
bool ReadShard(const std::string& dir, ShardFolder& s, std::string& error)
{
    s.dir = dir;
    if (!ReadShardManifest(dir, s.manifest, error) || !ReadCsvFile(dir + "/levels.csv", s.rows, error))
        return false;
    const ShardManifest& m = s.manifest;
    for (size_t i = 0; i < s.rows.size(); ++i) {
        const LevelRow& r = s.rows[i];
        const std::string at = dir + "/levels.csv:" + std::to_string(i + 2) + ": ";
        // Shard 1 of 4 owns runs 1, 5, 9 and so on; a row of run 6 is refused, as 6 % 4 is 2. The
        // range test also keeps the run usable as an index into the merged outcomes.
        if (r.run < 0 || r.run >= m.runs || r.run % m.shard.count != m.shard.index) {
            error = at + "run: " + std::to_string(r.run) + " is not one of shard " +
                    std::to_string(m.shard.index) + " of " + std::to_string(m.shard.count) + "'s runs";
            return false;
        }
        // The sum is unsigned and wraps past the largest seed, the same way as wherever else a
        // run's seed is derived, so the two sides still agree there.
        if (r.seed != m.seed + static_cast<unsigned>(r.run)) {
            error = at + "seed: " + std::to_string(r.seed) + " is not run " + std::to_string(r.run) +
                    "'s seed " + std::to_string(m.seed + static_cast<unsigned>(r.run));
            return false;
        }
        if (r.level < 1 || r.level > m.levels) {
            error = at + "level: " + std::to_string(r.level) + " is outside 1.." + std::to_string(m.levels);
            return false;
        }
    }
    return ReadMemory(s, error);
}

} // namespace

MergeOutcome MergeShards(const std::vector<std::string>& dirs, const std::string& out)
{
    MergeOutcome result;
    // Set up front so that each early return below counts as a refusal; it is cleared once all
    // checks have passed and writing begins.
    result.refused = true;
    std::vector<std::string> paths;
    if (!ExpandFolders(dirs, paths, result.error))
        return result;
    // Sized once and not grown afterwards, because `byIndex` keeps pointers to the elements.
    std::vector<ShardFolder> shards(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        if (!ReadShard(paths[i], shards[i], result.error))
            return result;

    const ShardFolder& first = shards.front();
    const int count = first.manifest.shard.count;
    std::map<int, const ShardFolder*> byIndex;
    for (const ShardFolder& s : shards) {
        if (std::string why = Difference(first, s); !why.empty()) {
            result.error = "a shard of another simulation: " + why;
            return result;
        }
        // emplace leaves an existing entry alone, so on a duplicate `it` still points to the
        // folder that came first and the message can name both.
        auto [it, added] = byIndex.emplace(s.manifest.shard.index, &s);
        if (!added) {
            result.error = "shard " + std::to_string(s.manifest.shard.index) + " of " +
                           std::to_string(count) + " is given twice: " + it->second->dir + " and " + s.dir;
            return result;
        }
    }
    // Each index is within 0..count-1 and duplicates are already refused, so an equal size proves
    // that every shard is there. With 0, 1 and 3 of 4 given, the message names 2 as missing.
    if (static_cast<int>(byIndex.size()) != count) {
        std::string missing;
        for (int k = 0; k < count; ++k)
            if (!byIndex.count(k))
                missing += (missing.empty() ? "" : ", ") + std::to_string(k);
        result.error = "shards missing: " + missing + " of 0.." + std::to_string(count - 1) + " (" +
                       std::to_string(byIndex.size()) + " of " + std::to_string(count) + " given)";
        return result;
    }

    const ShardManifest& m = first.manifest;
    // Every run gets its place, number and seed before any rows arrive, so a run that failed
    // without playing a level still appears in the results.
    std::vector<RunOutcome> outcomes(static_cast<size_t>(m.runs));
    for (int run = 0; run < m.runs; ++run) {
        outcomes[static_cast<size_t>(run)].run = run;
        outcomes[static_cast<size_t>(run)].seed = m.seed + static_cast<unsigned>(run);
    }
    ReportInfo info;
    // ReportInfo starts with one job, which would otherwise be added to the sum over the shards.
    info.jobs = 0;
    for (const ShardFolder& s : shards) {
        // ReadShard has confirmed that a run's rows come only from the shard that owns it, so
        // appending keeps them in that shard's order.
        for (const LevelRow& r : s.rows)
            outcomes[static_cast<size_t>(r.run)].rows.push_back(r);
        for (const FailedRun& f : s.manifest.failed) {
            RunOutcome& o = outcomes[static_cast<size_t>(f.run)];
            o.failed = true;
            o.reason = f.reason;
        }
        // The shards are counted as working side by side: two with 4 jobs each that took 300 and
        // 420 seconds give 8 jobs and 420 seconds.
        info.jobs += s.manifest.jobs;
        info.wallSeconds = std::max(info.wallSeconds, s.manifest.wallSeconds);
    }
    // A run may have both rows and a failure, if it broke off after some levels. Having neither
    // means that its shard did not finish, and the run number modulo the count tells which shard
    // that was.
    for (const RunOutcome& o : outcomes)
        if (o.rows.empty() && !o.failed) {
            result.error = byIndex[o.run % count]->dir + ": run " + std::to_string(o.run) +
                           " left neither rows nor a failure: the shard's results are incomplete";
            return result;
        }

    // From here on an error is a failure to write, not a refusal: `error` is set while `refused`
    // stays false.
    result.refused = false;
    std::error_code ec;
    fs::create_directories(out, ec);
    if (m.record)
        fs::create_directories(fs::path(out) / "replays", ec);
    if (ec || !fs::is_directory(out)) {
        result.error = out + ": cannot make the folder";
        return result;
    }
    if (m.record)
        for (const ShardFolder& s : shards)
            for (int run : RunsOfShard(m.runs, s.manifest.shard)) {
                const std::string name =
                    "seed-" + std::to_string(m.seed + static_cast<unsigned>(run)) + ".fpr";
                // Names come from the seeds, which differ from run to run, so recordings of
                // different shards do not collide. Overwriting lets a merge be repeated into the
                // same folder, and passing `ec` keeps a missing recording from throwing.
                fs::copy_file(fs::path(s.dir) / "replays" / name, fs::path(out) / "replays" / name,
                              fs::copy_options::overwrite_existing, ec);
            }
    info.options.runs = m.runs;
    info.options.levels = m.levels;
    info.options.seed = m.seed;
    info.options.out = out;
    info.options.keepGoing = m.keepGoing;
    info.options.record = m.record;
    info.dataHash = m.dataHash;
    info.dataDir = m.dataDir;
    info.mergedShards = count;
    result.runs = m.runs;
    result.shards = count;
    for (const RunOutcome& o : outcomes)
        result.failedRuns += o.failed ? 1 : 0;
    if (!WriteResults(outcomes, info, result.error))
        return result; // the error says which file
    return result;
}

namespace {

// A folder that also has shard.json counts as a plain shard, so MergeShards is the one to handle
// it.
bool IsSweepShard(const fs::path& dir)
{
    std::error_code ec;
    return fs::is_regular_file(dir / "sweep.json", ec) && !fs::exists(dir / "shard.json", ec);
}

/// The sweep shards' folders `dirs` stand for (each, or the sweep shards directly inside it), in name
/// order; the first folder that stands for none in `missing`.
std::vector<std::string> SweepShardFolders(const std::vector<std::string>& dirs, std::string* missing)
{
    std::vector<std::string> out;
    for (const std::string& dir : dirs) {
        if (IsSweepShard(dir)) {
            out.push_back(dir);
            continue;
        }
        std::vector<std::string> inside;
        std::error_code ec;
        if (fs::is_directory(dir, ec))
            for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
                if (e.is_directory(ec) && IsSweepShard(e.path()))
                    inside.push_back(e.path().string());
        // Only the first such folder is kept. HoldsSweepShards passes null, as it has no use for
        // the name.
        if (inside.empty() && missing && missing->empty())
            *missing = dir;
        std::sort(inside.begin(), inside.end());
        out.insert(out.end(), inside.begin(), inside.end());
    }
    return out;
}

// Binary mode keeps the bytes as they are, for an exact comparison and an unchanged copy. A file
// that cannot be opened gives an empty text.
std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// One folder that stands for a sweep shard is enough; the others are not checked until
// MergeSweepShards names the first that does not.
bool HoldsSweepShards(const std::vector<std::string>& dirs)
{
    return !SweepShardFolders(dirs, nullptr).empty();
}

MergeOutcome MergeSweepShards(const std::vector<std::string>& dirs, const std::string& out)
{
    MergeOutcome m;
    // Returns a copy of `m`, including the totals of the variants merged so far.
    auto refuse = [&m](std::string why) {
        m.refused = true;
        m.error = std::move(why);
        return m;
    };
    std::string missing;
    const std::vector<std::string> shards = SweepShardFolders(dirs, &missing);
    if (!missing.empty())
        return refuse(missing +
                      ": no sweep.json in it or in the folders inside it: not a sweep shard's results "
                      "(written by simulate --sweep --shard)");
    // The texts are compared byte for byte, so even a difference in spacing is refused. In return,
    // one parse and one grid hold for all shards.
    const std::string sweepText = FileText(fs::path(shards.front()) / "sweep.json");
    for (const std::string& s : shards)
        if (FileText(fs::path(s) / "sweep.json") != sweepText)
            return refuse(s + "/sweep.json differs from " + shards.front() +
                          "/sweep.json: the shards are of different sweeps");
    Sweep sweep;
    std::string error;
    if (!ParseSweep(sweepText, shards.front() + "/sweep.json", sweep, error))
        return refuse(error);
    const std::vector<std::vector<size_t>> grid = ExpandGrid(sweep);

    std::vector<SweepVariant> variants;
    SweepInfo info;
    info.sweepName = "sweep.json";
    std::error_code ec;
    // The position in the grid gives the folder name, so the same `v` finds the same variant in
    // every shard.
    for (size_t v = 0; v < grid.size(); ++v) {
        const std::string folder = VariantFolder(v, grid.size());
        std::vector<std::string> parts;
        for (const std::string& s : shards)
            parts.push_back((fs::path(s) / folder).string());
        const fs::path target = fs::path(out) / folder;
        fs::create_directories(target, ec);
        MergeOutcome one = MergeShards(parts, target.string());
        // Takes over the variant's outcome whole, so the caller can still tell a refusal from a
        // failed write; the folder name says which variant it was.
        if (!one.error.empty()) {
            m = one;
            m.error = folder + ": " + one.error;
            return m;
        }
        // The variant's data beside its merged results, as a local sweep leaves it.
        fs::remove_all(target / "data", ec);
        // The first shard's copy serves for all, since MergeShards has already refused shards
        // whose data hashes differ. The old folder is removed beforehand so that no stale files
        // remain to change the hash taken below.
        fs::copy(fs::path(parts.front()) / "data", target / "data", fs::copy_options::recursive, ec);
        SweepVariant sv;
        sv.folder = folder;
        sv.choices = grid[v];
        sv.runs = one.runs;
        sv.failedRuns = one.failedRuns;
        sv.dataHash = platform::HashDataDirectory((target / "data").string());
        // Reads back the file that MergeShards just wrote, so the comparison rests on the same
        // rows as the variant's own folder.
        if (!ReadCsvFile((target / "levels.csv").string(), sv.rows, error))
            return refuse(error);
        double wall = 0.0;
        int jobs = 0;
        for (const std::string& part : parts) {
            ShardManifest manifest;
            // These manifests were already read and checked during the merge; they are read again
            // because MergeOutcome does not carry times, jobs or settings.
            if (ReadShardManifest(part, manifest, error)) {
                wall = std::max(wall, manifest.wallSeconds);
                jobs += manifest.jobs;
                info.runs = manifest.runs;
                info.levels = manifest.levels;
                info.seed = manifest.seed;
            }
        }
        // Within a variant the jobs of the shards add up, but across variants the largest figure
        // counts, not the sum. Variants that took 300 and 420 seconds give 420.
        info.wallSeconds = std::max(info.wallSeconds, wall);
        info.jobs = std::max(info.jobs, jobs);
        m.runs += one.runs;
        m.failedRuns += one.failedRuns;
        // Assigned, not added, because the same shards serve each variant: 3 variants of 10 runs
        // over 4 shards make 30 runs and still 4 shards.
        m.shards = one.shards;
        variants.push_back(std::move(sv));
    }
    std::ofstream(fs::path(out) / "sweep.json", std::ios::binary) << sweepText;
    // The merged variants are already on disk by now, so a failure here sets the error without
    // marking the merge as refused.
    if (!WriteComparison(sweep, variants, info, out, error))
        m.error = error;
    return m;
}

} // namespace game::sim
