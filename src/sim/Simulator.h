#pragma once
// The balance simulator: `flushpoint simulate --runs R --levels L [--jobs J] [--seed S] [--out DIR]
// [--data DIR] [--quiet]` plays R bot games of up to L levels from fresh installs, each in a child process
// of this executable (so a crash or a hang ends one run, not the simulation), J at a time, and writes
// levels.csv, summary.md and the charts into DIR. `simulate --compare A B` prints the differences of two
// result folders.
//
// Beyond one machine: `--shard K/N` plays only shard K's share of the runs (sim/ShardManifest.h) and adds
// shard.json to its folder; `--merge DIR... --out DIR` joins the shards' folders into the results one
// `simulate` of every run writes; `--slurm` submits the shards as a Slurm array job and the merge as a job
// that waits for it (sim/SlurmJob.h).
//
// `--sweep sweep.json` plays the same runs once per variant of a grid of data changes (sim/Sweep.h), each
// with its own data copy, and writes their comparison (sim/SweepReport.h).

#include "sim/LevelRow.h"
#include "sim/LevelRows.h"
#include "sim/ShardManifest.h"

#include <map>
#include <string>
#include <vector>

namespace game::sim {

/// A game's command line run in this process: the program's own entry point for everything but
/// `simulate`. Returns the exit status.
using GameMain = int (*)(int argc, char** argv);

struct SimOptions {
    int runs = 16;
    int levels = 30;
    int jobs = 0;      ///< 0: the cores this process may run on
    unsigned seed = 1; ///< run i plays seed + i
    std::string out = "sim-results";
    std::string data; ///< another copy of assets/data; empty: the shipped data
    bool quiet = false;
    bool record = false;        ///< each run's input recording into out/replays/seed-S.fpr
    bool keepGoing = false;     ///< a run plays on after a loss (the scene starts again) up to `levels`
    double levelTimeout = 60.0; ///< [Units: s, wall clock] a run with no level end for this long is killed
    Shard shard;                ///< the share of the runs this process plays; 0/1: all of them
    std::string sweep;          ///< with --slurm: the sweep file the tasks play (absolute); empty: none
    std::map<unsigned, Fault> faults; ///< test only: seeds whose game crashes or hangs on purpose
    /// Each run's game: a forked copy of this process enters it with the run's command line, starting
    /// with the data this process read. Null: each run executes this program afresh.
    GameMain game = nullptr;
};

/// How one run ended.
struct RunOutcome {
    int run = 0;
    unsigned seed = 0;
    bool failed = false; ///< crashed, hung or could not start
    std::string reason;  ///< for a failed run: what happened, in a sentence
    std::vector<LevelRow> rows;
};

/// Where the simulation stands, for the progress bar.
struct Progress {
    int runsDone = 0;
    int runsTotal = 0;
    int levelsDone = 0;
    double fraction = 0.0; ///< 0..1: finished runs count whole, running ones by their levels
    double elapsed = 0.0;  ///< [Units: s] wall clock
};

/// One line: bar, percentage, runs, levels per second and the time left, e.g.
/// "[##########----------]  50 %  8/16 runs  240 levels  41.0 levels/s  0:06 left".
std::string FormatProgress(const Progress& p, int width = 24);

/// Plays the runs of options.shard and returns their outcomes in run order (none when interrupted by SIGINT
/// or SIGTERM); progress goes to standard error unless quiet.
std::vector<RunOutcome> RunSimulation(const SimOptions& options);
/// Plays several simulations' runs from one queue, plan by plan, with the first plan's jobs, progress bar
/// and quiet flag; outcomes per plan in run order (none when interrupted). A sweep's variants run so.
std::vector<std::vector<RunOutcome>> RunSimulations(const std::vector<SimOptions>& plans);
/// The `simulate` command: argv[0] is "simulate"; `game` plays each run (see SimOptions::game). Returns the
/// exit code (0 all runs played, 1 a run failed or an output could not be written, 2 bad arguments or bad
/// data, 130 interrupted).
int RunSimulateCommand(int argc, char** argv, GameMain game = nullptr);

} // namespace game::sim
