#pragma once
// Parameter sweeps: a designer's grid of data changes, read from a sweep file, turned into one copy of the
// designer data per variant. A change names a data file, a JSON pointer into it (a `*` token stands for
// every element of an array) and either the values to put there or the factors to scale what is there by;
// the grid is every combination, the first change varying slowest. A factor on an integer gives the
// nearest integer, halves away from zero (3 x 1.5 = 5, -3 x 1.5 = -5); on a real number it gives the
// product. Errors name the sweep file and the JSON pointer of the field at fault in it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace game::sim {

/// One axis of the grid.
struct SweepChange {
    std::string file;                ///< the data file, relative to the data folder ("enemies.json")
    std::string pointer;             ///< where in it: a JSON pointer, `*` for every element of an array
    std::vector<std::string> values; ///< the values to put there, each as JSON text; or empty, then:
    std::vector<double> factors;     ///< the factors to scale the numbers there by
    std::string label;               ///< the column's name in the comparison (default "file pointer")

    size_t Choices() const { return values.empty() ? factors.size() : values.size(); }
    /// How the comparison shows choice `i`: "x0.8" for a factor, the value's JSON text otherwise.
    std::string ChoiceText(size_t i) const;
};

struct Sweep {
    std::vector<SweepChange> changes;
};

/// [Limit] the most variants a sweep file may ask for: a grid past it is almost surely a slip.
constexpr size_t kMaxSweepVariants = 1000;

/// Parses a sweep file's text; false with `error` set ("NAME: /changes/1/factors: expected ...") when a
/// field is missing, of the wrong type, unknown, or the grid is empty or larger than kMaxSweepVariants.
/// `name` is how messages name the file.
bool ParseSweep(std::string_view text, const std::string& name, Sweep& sweep, std::string& error);
/// Reads and parses the sweep file at `path`, named by its path in messages.
bool ReadSweepFile(const std::string& path, Sweep& sweep, std::string& error);

/// Every combination of the changes' choices: variant v's entry i is the choice index of change i.
/// The first change varies slowest, the last fastest.
std::vector<std::vector<size_t>> ExpandGrid(const Sweep& sweep);

/// Applies choice `choice` of change `index` of the sweep (for messages) to the JSON document `text`;
/// false with `error` naming the sweep field when the pointer names nothing there or a factor meets a
/// value that is not a number. `sweepName` names the sweep file, `fileName` the data file.
bool ApplyChange(std::string& text, const SweepChange& change, size_t index, size_t choice,
                 const std::string& sweepName, const std::string& fileName, std::string& error);

/// Copies the data folder `base` to `out` (which must not exist) and applies one variant's choices to the
/// copy; false with `error` set when a change's file is not a JSON file inside `base` (no absolute path, no
/// `..`, no way out through a link), or a change cannot be applied.
bool MakeVariantData(const std::string& base, const Sweep& sweep, const std::vector<size_t>& choices,
                     const std::string& sweepName, const std::string& out, std::string& error);

} // namespace game::sim
