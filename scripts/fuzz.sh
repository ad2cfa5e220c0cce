#!/usr/bin/env bash
# Long fuzz runs of the readers with libFuzzer (clang, ASan, UBSan) in a build folder of their
# own. Usage: scripts/fuzz.sh [seconds per reader] [readers...]; all readers run side by side and
# each writes its log to <build>/fuzz-<reader>.log. Crashes land in <build>/fuzz-artifacts/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TARVIK_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-600}"
shift || true
readers=("$@")
[ ${#readers[@]} -gt 0 ] || readers=(projectfile definitions settings xbase paradox access sqlimport sqlsplit oldformat
  template comparisonrules filter repositoryarchive)
if [ ! -f "$build/build.ninja" ]; then
  CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVIK_FUZZ_ENGINE=libfuzzer -DTARVIK_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --parallel "${TARVIK_JOBS:-$(nproc)}" --target "${readers[@]/#/fuzz_}"
mkdir -p "$build/fuzz-artifacts"
# Qt is built without frame pointers: the third frame and those after it of a stack taken through
# Qt are whatever the stack holds, and every such stack is kept, so the store of allocation stacks
# grows for the whole run and each allocation searches it for longer. Two frames keep it small; run
# a crash's input again without the option for its whole stacks.
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:malloc_context_size=2 LSAN_OPTIONS=suppressions=$root/tests/fuzz/lsan.supp \
  UBSAN_OPTIONS=print_stacktrace=1
pids=()
for r in "${readers[@]}"; do
  mkdir -p "$build/fuzz-corpus/$r"
  # The Access reader ends a library call that hangs itself, after four seconds.
  timeout=2
  case "$r" in access) timeout=6 ;; esac
  # An import, a conversion or a split touches so many features that libFuzzer's search of those
  # it still counts as rare costs more than the runs; counting a feature seen 16 times as common
  # leaves the runs most of the time.
  schedule=()
  case "$r" in sqlimport | oldformat | sqlsplit) schedule=(-entropic_feature_frequency_threshold=16) ;; esac
  "$build/bin/fuzz_$r" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=4096 -max_len="${TARVIK_FUZZ_MAX_LEN:-16384}" \
    "${schedule[@]}" -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$r-" \
    "$build/fuzz-corpus/$r" "$build/tests/fuzz/seeds/$r" >"$build/fuzz-$r.log" 2>&1 &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
for r in "${readers[@]}"; do
  echo "$r: $(grep -E '^stat::number_of_executed_units' "$build/fuzz-$r.log" || tail -1 "$build/fuzz-$r.log")"
done
exit $status
