#!/usr/bin/env bash
# Builds the libFuzzer programs (one per reader: tests/fuzz/fuzz_*.cpp) with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/, then runs each for
# SECONDS seconds from its seeds (tests/fuzz/corpus/<reader>/). New inputs go to
# build-fuzz/corpus/<reader>/; a crash or broken round trip stops that reader and is kept
# as build-fuzz/findings/<reader>/crash-*: once fixed, copy it into the seeds, where
# ctest replays it from then on (fuzz_corpus_<reader>).
#   bash scripts/fuzz.sh SECONDS [READER...]     e.g. bash scripts/fuzz.sh 60 bmp ims
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [READER...]" >&2
  exit 2
fi
seconds="$1"
shift
bash scripts/install-deps.sh
if ! command -v clang++ >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang >/dev/null
fi

flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRADIX_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-fuzz --target fuzz_targets --parallel "${JOBS:-$(nproc)}"

readers=("$@")
if [ ${#readers[@]} -eq 0 ]; then
  for source in tests/fuzz/fuzz_*.cpp; do
    name="$(basename "$source" .cpp)"
    readers+=("${name#fuzz_}")
  done
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitize/lsan.supp:print_suppressions=0"
failed=()
for reader in "${readers[@]}"; do
  program="build-fuzz/fuzz/fuzz_$reader"
  [ -x "$program" ] || { echo "no fuzz target for $reader" >&2; exit 2; }
  mkdir -p "build-fuzz/corpus/$reader" "build-fuzz/findings/$reader"
  echo "== $reader: ${seconds} s"
  # Fixed-size formats get short inputs padded by the target; pictures need room for a
  # header and some rows.
  if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=3072 -max_len=65536 \
      -artifact_prefix="build-fuzz/findings/$reader/" -print_final_stats=1 \
      "build-fuzz/corpus/$reader" "tests/fuzz/corpus/$reader" 2>"build-fuzz/findings/$reader.log"; then
    failed+=("$reader")
    tail -n 30 "build-fuzz/findings/$reader.log" >&2
  fi
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "build-fuzz/findings/$reader.log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "findings in: ${failed[*]} (see build-fuzz/findings/)" >&2
  exit 1
fi
echo "no findings"
