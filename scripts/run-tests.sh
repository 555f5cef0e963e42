#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the formatting, builds the suite and runs every test twice: a normal build in build/ and an
# AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/. Between the two it makes the Debian package from
# build/ and judges it with lintian and hardening-check (scripts/check-package.sh). Last it compiles the fuzzers with
# clang in build-fuzz/, so that a fuzz build that no longer compiles fails here; running them is left to
# docs/robustness.md.
# ctest sets the tests' environment (offscreen Qt platform, private HOME and XDG folders). Four tests run at once on
# two cores: the whole-run tests spend their time in the scanner protocol's fixed pauses, not on the CPU.
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)

# Each step says how far into the run it starts, so a slow step shows in the CI log.
banner() {
    printf '\n==== %s (at %d s) ====\n\n' "$*" "$SECONDS"
}

banner "Checking build dependencies"
bash scripts/install-deps.sh

banner "Checking the formatting (clang-format 14)"
bash scripts/check-format.sh

banner "Configuring build/ (RelWithDebInfo, warnings as errors, Debian's hardening)"
# The package is made from this build (below), so it is configured for /usr as the package installs there.
cmake -S . -B build -G Ninja -DSUITE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_HARDEN=ON \
    -DCMAKE_INSTALL_PREFIX=/usr

banner "Building build/"
cmake --build build -j "$jobs"

banner "Running the tests in build/"
ctest --test-dir build --output-on-failure -j4

banner "Building the Debian package from build/ and judging it (lintian, hardening-check, contents)"
bash scripts/check-package.sh build

banner "Configuring build-asan/ (Debug, AddressSanitizer + UndefinedBehaviorSanitizer)"
# The benchmarks are built and warning-checked in build/ already; under the sanitizers they would only cost time.
cmake -S . -B build-asan -G Ninja -DSUITE_WERROR=ON -DSUITE_SANITIZE=ON -DSUITE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug

banner "Building build-asan/"
cmake --build build-asan -j "$jobs"

banner "Running the tests in build-asan/ under ASan/UBSan"
ctest --test-dir build-asan --output-on-failure -j4

banner "Configuring build-fuzz/ (clang, libFuzzer; compiled, not run)"
# Only the fuzzers and the libraries they test are built; without the tests, nor the programs and windows.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DSUITE_FUZZ=ON -DBUILD_TESTING=OFF \
    -DSUITE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo

banner "Building the fuzzers in build-fuzz/"
cmake --build build-fuzz -j "$jobs" --target fuzzers

banner "All tests passed in build/ and build-asan/, the package is lintian-clean, and the fuzzers compile"
