#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) in build-fuzz
# and runs each for SECONDS (default 60). Fails on any finding; the input
# that caused it is kept as build-fuzz/findings/<target>-crash-*.
#
#   fuzz/run.sh [SECONDS] [TARGET...]     e.g. fuzz/run.sh 3600 save_reader
#
# The committed seeds in fuzz/corpus/<target> are only read; what a run
# adds goes to build-fuzz/corpus/<target>, so later runs start from there.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(reference_reader save_reader key_decoder turn_commands recording_reader server_input web_page_message)
fi
declare -A max_len=([reference_reader]=16384 [save_reader]=16384 [key_decoder]=1024 [turn_commands]=4096
  [recording_reader]=16384 [server_input]=4096 [web_page_message]=1024)

# The "fuzz" preset of CMakePresets.json; CXX_FUZZ names another clang.
cmake --preset fuzz ${CXX_FUZZ:+-DCMAKE_CXX_COMPILER="$CXX_FUZZ"} >/dev/null
cmake --build --preset fuzz -j6

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-fuzz/findings
failed=0
for t in "${targets[@]}"; do
  [ -n "${max_len[$t]:-}" ] || { echo "unknown fuzz target: $t" >&2; exit 2; }
  # The server's target is built only where libssh is.
  if [ ! -x "build-fuzz/fuzz/fuzz_$t" ] && { [ "$t" = server_input ] || [ "$t" = web_page_message ]; }; then
    echo "== fuzz_$t: not built (no libssh), skipped"
    continue
  fi
  mkdir -p "build-fuzz/corpus/$t"
  log="build-fuzz/findings/$t.log"
  echo "== fuzz_$t for $seconds s"
  if build-fuzz/fuzz/"fuzz_$t" -max_total_time="$seconds" -max_len="${max_len[$t]}" -timeout=10 \
      -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$t-" \
      "build-fuzz/corpus/$t" "fuzz/corpus/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "   no finding: $runs runs, $rate exec/s"
  else
    failed=1
    echo "   FINDING (see $log):"
    grep -E "ERROR|SUMMARY|broken|runtime error" "$log" | head -20 || tail -20 "$log"
  fi
done
exit $failed
