#pragma once
// What a sweep leaves beside its variants' result folders: comparison.md (the variants and, per level,
// each one's win rate, clear time and money earned against the next upgrade's price), comparison.csv (the
// same numbers, one line per variant and level) and comparison.png (the same as curves).

#include "sim/LevelRow.h"
#include "sim/Sweep.h"

#include <string>
#include <vector>

namespace game::sim {

/// One variant's share of a sweep's results.
struct SweepVariant {
    std::string folder;          ///< its results folder, relative to the sweep's ("variant-1")
    std::vector<size_t> choices; ///< its entry of ExpandGrid
    std::vector<LevelRow> rows;  ///< every run's rows
    int runs = 0;
    int failedRuns = 0;
    std::string dataHash;
};

/// What the comparison's opening line says.
struct SweepInfo {
    std::string sweepName; ///< the sweep file as given
    int runs = 0, levels = 0;
    unsigned seed = 1;
    int jobs = 1;
    double wallSeconds = 0.0;
};

/// The folder name of variant `index` (0-based) of `count`: "variant-1" .. "variant-N", zero-padded to
/// the count's width so that listings sort ("variant-01" of 12).
std::string VariantFolder(size_t index, size_t count);
/// The comparison.csv text.
std::string ComparisonCsv(const Sweep& sweep, const std::vector<SweepVariant>& variants);
/// Writes comparison.md, comparison.csv and comparison.png into `out`; false with `error` set when one
/// cannot be written.
bool WriteComparison(const Sweep& sweep, const std::vector<SweepVariant>& variants, const SweepInfo& info,
                     const std::string& out, std::string& error);

} // namespace game::sim
