#!/usr/bin/env bash
# A one-node Slurm cluster of its own (munged, slurmctld, slurmd; everything in a temporary folder, on
# ports nobody listens on), a sharded simulation submitted to it with `simulate --slurm`, and the merged
# levels.csv compared with a local `simulate` of the same seeds; then a sharded sweep of two variants
# the same way, its variants and comparison against a local sweep. Every daemon it started is stopped on
# the way out, whatever happened. Needs root (the daemons run as root) and Debian's slurm-wlm and munge;
# without them it skips (status 77).
#
#   tests/sim/slurm-cluster.sh build/release/flushpoint
set -uo pipefail

game=${1:?usage: slurm-cluster.sh PATH-TO-FLUSHPOINT}
game=$(readlink -f -- "$game")
skip() {
    echo "SKIP: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "the cluster's daemons run as root (run as root, as CI does)"
for tool in munged slurmctld slurmd sbatch sinfo scontrol; do
    command -v "$tool" >/dev/null || skip "$tool is missing (apt-get install slurm-wlm munge)"
done
[ -x "$game" ] || { echo "FAIL: $game is not an executable"; exit 1; }

tmp=$(mktemp -d /tmp/fp-slurm-XXXXXX)
pids=()
cleanup() {
    local status=$?
    # Only the daemons started here, by their process ids; slurmd first so that no task outlives it.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill -TERM "${pids[i]}" 2>/dev/null
    done
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
        for log in "$tmp"/munged.log "$tmp"/slurmctld.log "$tmp"/slurmd.log "$tmp"/run/out*/slurm/*.log; do
            [ -f "$log" ] && { echo "--- $log"; tail -n 8 "$log"; }
        done
    fi
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
fail() {
    echo "FAIL: $*"
    exit 1
}

free_port() {
    local port
    for _ in $(seq 100); do
        port=$((20000 + RANDOM % 40000))
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
    done
    fail "no free port"
}
host=$(hostname -s)
ctld_port=$(free_port)
slurmd_port=$(free_port)
[ "$ctld_port" != "$slurmd_port" ] || slurmd_port=$((ctld_port + 1))
mkdir -p "$tmp/state" "$tmp/spool" "$tmp/run"
chmod 700 "$tmp"

dd if=/dev/urandom of="$tmp/munge.key" bs=1024 count=1 status=none
chmod 400 "$tmp/munge.key"
munged --foreground --force --key-file="$tmp/munge.key" --socket="$tmp/munge.socket" \
    --pid-file="$tmp/munged.pid" --log-file="$tmp/munged.log" --seed-file="$tmp/munge.seed" \
    >"$tmp/munged-out.log" 2>&1 &
pids+=($!)

export SLURM_CONF="$tmp/slurm.conf"
cat >"$SLURM_CONF" <<CONF
ClusterName=fptest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$tmp/munge.socket
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/slurmctld.pid
SlurmdPidFile=$tmp/slurmd.pid
SlurmctldLogFile=$tmp/slurmctld.log
SlurmdLogFile=$tmp/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
MailProg=/bin/true
ReturnToService=2
MinJobAge=600
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=fp Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF

for _ in $(seq 50); do [ -S "$tmp/munge.socket" ] && break; sleep 0.1; done
[ -S "$tmp/munge.socket" ] || fail "munged did not start"
slurmctld -D -f "$SLURM_CONF" >"$tmp/slurmctld-out.log" 2>&1 &
pids+=($!)
slurmd -D -f "$SLURM_CONF" -N "$host" >"$tmp/slurmd-out.log" 2>&1 &
pids+=($!)

ready=""
for _ in $(seq 120); do
    state=$(sinfo -h -N -o '%T' 2>/dev/null | head -n 1)
    case "$state" in idle*) ready=yes; break ;; esac
    sleep 0.5
done
[ -n "$ready" ] || fail "the node did not become idle (sinfo says '${state:-nothing}')"

cd "$tmp/run" || fail "no working folder"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
# An output folder with a space, quotes and a command substitution: the scripts must quote it.
out="$tmp/run/out 'q' \$(touch $tmp/injected)"
submit=$("$game" simulate --slurm --runs 8 --levels 3 --seed 11 --shards 4 --jobs 1 --out "$out") ||
    fail "simulate --slurm failed: $submit"
echo "$submit"
shards_job=$(sed -n 's/^shards: job \([0-9]*\),.*/\1/p' <<<"$submit")
merge_job=$(sed -n 's/^merge: job \([0-9]*\),.*/\1/p' <<<"$submit")
[ -n "$shards_job" ] && [ -n "$merge_job" ] || fail "no job ids in the output"

state=""
for _ in $(seq 600); do
    state=$(scontrol show job "$merge_job" 2>/dev/null | sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p')
    case "$state" in COMPLETED | FAILED | CANCELLED | TIMEOUT | NODE_FAIL | OUT_OF_MEMORY) break ;; esac
    sleep 0.5
done
[ "$state" = COMPLETED ] || fail "the merge job ended as '${state:-unknown}'"
tasks=$(scontrol show job "$shards_job" 2>/dev/null | grep -c 'JobState=COMPLETED')
[ "$tasks" -eq 4 ] || fail "expected 4 completed array tasks, got $tasks"
[ ! -e "$tmp/injected" ] || fail "a command in the output folder's name was run"

"$game" simulate --runs 8 --levels 3 --seed 11 --jobs 4 --quiet --out "$tmp/run/local" ||
    fail "the local simulate failed"
cmp "$out/levels.csv" "$tmp/run/local/levels.csv" || fail "the merged levels.csv differs from the local run's"
for k in 0 1 2 3; do
    [ -f "$out/shards/shard-$k/shard.json" ] || fail "shard $k left no shard.json"
done
grep -q "Played as 4 shards" "$out/summary.md" || fail "the merged summary does not say it was merged"
echo "PASS: 4 shards on a one-node Slurm cluster merged to the local run's $(($(wc -l <"$out/levels.csv") - 1)) rows"

# A sweep through the same cluster: every task plays its share of both variants, the merge job writes each
# variant and the comparison, as a local sweep does.
sweep="$tmp/run/sweep 'q'.json"
printf '%s' '{"changes": [{"file": "enemies.json", "pointer": "/Data/*/health", "factors": [1, 0.5]}]}' >"$sweep"
swept="$tmp/run/swept 'q'"
submit=$("$game" simulate --slurm --sweep "$sweep" --runs 4 --levels 2 --seed 3 --shards 2 --jobs 1 \
    --out "$swept") || fail "simulate --slurm --sweep failed: $submit"
merge_job=$(sed -n 's/^merge: job \([0-9]*\),.*/\1/p' <<<"$submit")
[ -n "$merge_job" ] || fail "no merge job id in the sweep's output"
state=""
for _ in $(seq 600); do
    state=$(scontrol show job "$merge_job" 2>/dev/null | sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p')
    case "$state" in COMPLETED | FAILED | CANCELLED | TIMEOUT | NODE_FAIL | OUT_OF_MEMORY) break ;; esac
    sleep 0.5
done
[ "$state" = COMPLETED ] || fail "the sweep's merge job ended as '${state:-unknown}'"
"$game" simulate --sweep "$sweep" --runs 4 --levels 2 --seed 3 --jobs 4 --quiet --out "$tmp/run/local-sweep" ||
    fail "the local sweep failed"
for file in variant-1/levels.csv variant-2/levels.csv comparison.csv; do
    cmp "$swept/$file" "$tmp/run/local-sweep/$file" || fail "the merged sweep's $file differs from the local sweep's"
done
echo "PASS: a sweep of 2 variants in 2 shards on the cluster merged to the local sweep's variants and comparison"
