#!/usr/bin/env bash
# Runs the deck fuzz target (built from fuzz/CMakeLists.txt) over the kept
# inputs: fuzz/corpus (inputs kept from earlier fuzzing), tests/fuzz/regressions
# (inputs that once found a fault), and the example and test decks as seeds.
#
#   fuzz.sh corpus BIN                every kept input once
#   fuzz.sh fixed  BIN RUNS [SEED]    a run of RUNS executions from SEED (default 1)
#   fuzz.sh long   BIN SECONDS [JOBS] fuzz for SECONDS with JOBS processes
#
# corpus and fixed are what `make test` runs: they find nothing at random.
# Their new inputs go to a scratch folder next to BIN, emptied first. long is
# `make fuzz`: its new inputs go to BIN's folder/corpus and stay there between
# runs; a fault's input goes to BIN's folder/artifacts/. Keep a fault's input
# in tests/fuzz/regressions/ once it is fixed, and fold the new inputs into
# fuzz/corpus with `BIN -merge=1 fuzz/corpus WORK/corpus` now and then.
set -euo pipefail

mode=${1:?mode: corpus, fixed or long}
binary=$(realpath "${2:?path of swctt_fuzz}")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(dirname "$binary")

inputs=()
for dir in fuzz/corpus tests/fuzz/regressions examples tests/e2e/decks; do
  [ -d "$root/$dir" ] && inputs+=("$root/$dir")
done

mkdir -p "$work/artifacts"
common=(
  -max_len=4096 -dict="$root/fuzz/deck.dict"
  -rss_limit_mb=2048 -malloc_limit_mb=512
  -artifact_prefix="$work/artifacts/" -print_final_stats=1
)

scratch() {
  rm -rf "$work/$1"
  mkdir -p "$work/$1"
  echo "$work/$1"
}

cd "$work"
case "$mode" in
  corpus)
    # -runs=0: the inputs are run once each and nothing is mutated. The
    # timeout is generous: it is there to catch a hang, not a slow machine.
    exec "$binary" "${common[@]}" -timeout=120 -runs=0 "$(scratch corpus-run)" "${inputs[@]}"
    ;;
  fixed)
    runs=${3:?number of executions}
    seed=${4:-1}
    exec "$binary" "${common[@]}" -timeout=120 -seed="$seed" -runs="$runs" \
      "$(scratch "fixed-run-$seed")" "${inputs[@]}"
    ;;
  long)
    seconds=${3:?seconds}
    jobs=${4:-1}
    mkdir -p "$work/corpus"
    parallel=()
    [ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
    exec "$binary" "${common[@]}" -timeout=10 -max_total_time="$seconds" "${parallel[@]}" \
      "$work/corpus" "${inputs[@]}"
    ;;
  *)
    echo "fuzz.sh: unknown mode '$mode'" >&2
    exit 2
    ;;
esac
