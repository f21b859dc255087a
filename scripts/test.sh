#!/usr/bin/env bash
# Builds Gradix and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --label-exclude sane_test_backend
# SANE's test backend can deadlock its own reader thread (a third-party race the tests work
# around but cannot rule out): a program of these that fails is run up to twice more.
ctest --output-on-failure --parallel "$(nproc)" --label-regex sane_test_backend --repeat until-pass:3
