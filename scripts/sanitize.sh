#!/usr/bin/env bash
# Builds Gradix with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and
# runs every test there. Any report of either sanitizer fails the test that raised it.
#   bash scripts/sanitize.sh            build and run the whole suite
#   bash scripts/sanitize.sh -R REGEX   run only the tests whose names match
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="${JOBS:-$(nproc)}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-asan --parallel "$jobs"
suppressions="$PWD/tests/sanitize/lsan.supp"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0"
cd build-asan
ctest --output-on-failure --parallel "$jobs" --timeout 1200 "$@"
