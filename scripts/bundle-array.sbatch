#!/bin/sh
# One shard of a tree per task of a Slurm job array: task K of N writes OUT/shard-K.dvb.
#
#   sbatch --array=0-$((N - 1)) scripts/bundle-array.sbatch TREE OUT N [fingerprint options]
#
# then, on the machine that compares: duovex-cli import OUT/shard-*.dvb && duovex-cli scan ...
# A task that is requeued or run again continues its bundle (--resume). Without Slurm the same
# script runs one task by hand: SLURM_ARRAY_TASK_ID=K scripts/bundle-array.sbatch TREE OUT N.
# DUOVEX_CLI names the program (default: duovex-cli on the PATH).
#SBATCH --job-name=duovex-bundles
#SBATCH --cpus-per-task=8
#SBATCH --output=duovex-bundles-%A-%a.log
set -eu
if [ $# -lt 3 ]; then
  echo "usage: $0 TREE OUT N [fingerprint options]" >&2
  exit 2
fi
tree=$1
out=$2
count=$3
shift 3
task=${SLURM_ARRAY_TASK_ID:?run as a task of a Slurm job array, or set SLURM_ARRAY_TASK_ID}
mkdir -p "$out"
exec "${DUOVEX_CLI:-duovex-cli}" fingerprint --bundle "$out/shard-$task.dvb" \
  --shard "$task/$count" --threads "${SLURM_CPUS_PER_TASK:-0}" --resume "$@" "$tree"
