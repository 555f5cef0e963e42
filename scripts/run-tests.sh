#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the formatting, builds the suite and runs every test twice: a normal build in build/ and an
# AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/. Between the two it makes the Debian package from
# build/ and judges it with lintian and hardening-check (scripts/check-package.sh). Last it compiles the fuzzers with
# clang in build-fuzz/, so that a fuzz build that no longer compiles fails here; running them is left to
# docs/robustness.md. The same on Debian 12 and 13: each release's own compilers, Qt, ZXing and checkers.
# build/ is compiled in batches with precompiled headers; build-asan/ file by file (SUITE_FAST_BUILD=OFF), so that an
# include a file forgot shows too.
# ctest sets the tests' environment (offscreen Qt platform, private HOME and XDG folders). Six tests run at once on
# two cores: the whole-run tests spend their time in the scanner protocol's fixed pauses, not on the CPU, and the next
# build is compiled meanwhile at the lowest priority.
# Exits non-zero on the first failure.
#
# RUN_TESTS_SANITIZERS=0 leaves build-asan/ out: CI does so on its second release, to keep the whole run well inside
# its time limit.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
sanitizers=${RUN_TESTS_SANITIZERS:-1}
release=$( (. /etc/os-release 2>/dev/null && echo "${PRETTY_NAME:-unknown system}") || echo "unknown system")

# Each step says how far into the run it starts, so a slow step shows in the CI log.
banner() {
    printf '\n==== %s (at %d s) ====\n\n' "$*" "$SECONDS"
}

banner "Checking build dependencies"
bash scripts/install-deps.sh

banner "Checking the formatting and the licence lines"
bash scripts/check-format.sh

banner "Configuring build/ (RelWithDebInfo, warnings as errors, Debian's hardening)"
# The package is made from this build (below), so it is configured for /usr as the package installs there.
# Line tables (-g1) are all the tests' backtraces need, and full debug information costs a third of the compile time;
# the package strips the programs either way.
cmake -S . -B build -G Ninja -DSUITE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_HARDEN=ON \
    -DCMAKE_INSTALL_PREFIX=/usr "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"

banner "Building build/"
cmake --build build -j "$jobs"

# The sanitizer build needs no result of build/: it is compiled meanwhile, at the lowest priority, while the tests of
# build/ (which mostly wait on the scanner protocol's pauses) and the package check run. Its output goes to a log that
# is shown when it is waited for.
asan_log=$(mktemp)
fuzz_log=$(mktemp)
background=()
# Each background build runs in a process group of its own (set -m), so that a failure here stops all of it.
set -m
stop_background() {
    for pid in "${background[@]}"; do
        kill -- "-$pid" 2>/dev/null || true
    done
    rm -f "$asan_log" "$fuzz_log"
}
trap stop_background EXIT
# The benchmarks are built and warning-checked in build/ already; under the sanitizers they would only cost time.
# The sanitizers' reports need line tables only (-g1), as above.
if ((sanitizers)); then
    banner "Configuring and building build-asan/ (Debug, ASan + UBSan, file by file) in the background"
    (cmake -S . -B build-asan -G Ninja -DSUITE_WERROR=ON -DSUITE_SANITIZE=ON -DSUITE_BENCH=OFF -DSUITE_FAST_BUILD=OFF \
        -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 && nice -n 19 cmake --build build-asan -j "$jobs") \
        >"$asan_log" 2>&1 &
    background+=($!)
    asan_build=$!
fi

banner "Running the tests in build/"
ctest --test-dir build --output-on-failure -j6

banner "Building the Debian package from build/ and judging it (lintian, hardening-check, contents)"
bash scripts/check-package.sh build

if ((sanitizers)); then
    banner "Waiting for build-asan/ to be built"
    if ! wait "$asan_build"; then
        cat "$asan_log"
        echo "run-tests.sh: configuring or building build-asan/ failed" >&2
        exit 1
    fi
    tail -n 3 "$asan_log"
fi

# Only the fuzzers and the libraries they test are built; without the tests, nor the programs and windows. They are
# compiled meanwhile too, while the sanitizer tests wait on the protocol.
banner "Configuring and building the fuzzers in build-fuzz/ (clang, libFuzzer; compiled, not run) in the background"
(cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DSUITE_FUZZ=ON -DBUILD_TESTING=OFF \
    -DSUITE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo && nice -n 19 cmake --build build-fuzz -j "$jobs" \
    --target fuzzers) >"$fuzz_log" 2>&1 &
background+=($!)
fuzz_build=$!

if ((sanitizers)); then
    banner "Running the tests in build-asan/ under ASan/UBSan"
    ctest --test-dir build-asan --output-on-failure -j6
fi

banner "Waiting for the fuzzers in build-fuzz/ to be built"
if ! wait "$fuzz_build"; then
    cat "$fuzz_log"
    echo "run-tests.sh: configuring or building build-fuzz/ failed" >&2
    exit 1
fi
tail -n 3 "$fuzz_log"

if ((sanitizers)); then
    banner "$release: all tests passed in build/ and build-asan/, the package is lintian-clean, and the fuzzers compile"
else
    banner "$release: all tests passed in build/ (build-asan/ left out), the package is lintian-clean, and the fuzzers compile"
fi
