#!/bin/sh
# Fuzzes the release verifier for a bounded time (default 180 s):
#   bench/verifier_fuzz/run_fuzz.sh [seconds [libFuzzer options...]]
# (for long inputs early, for example: run_fuzz.sh 180 -len_control=0)
# Needs clang (apt-get install clang). Builds in its own folder with clang,
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer; crash inputs land
# in that folder as crash-*; keep each as a regular test case.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VANTREL_FUZZ_BUILD_DIR:-$root/build-verifier-fuzz}
seconds=${1:-180}
[ $# -gt 0 ] && shift
command -v clang++ >/dev/null 2>&1 || { echo "clang++ not found: apt-get install clang" >&2; exit 2; }
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTREL_VERIFIER_FUZZER=ON -DVANTREL_BUILD_BENCH=ON
ninja -C "$build" vantrel_verifier_fuzz
corpus=$build/verifier_fuzz_corpus
mkdir -p "$corpus"
cd "$build"
exec "$build/bin/vantrel_verifier_fuzz" -max_total_time="$seconds" -max_len=600000 -timeout=20 \
  -print_final_stats=1 "$@" "$corpus" "$root/bench/verifier_fuzz/seeds"
