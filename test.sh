#!/usr/bin/env bash
# Installs what is missing, checks that every file includes what it uses, builds optimised
# (as the game ships) and runs every test, then builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them again: some faults show only in one of the two.
# Last, the readers of outside files are fuzzed for a few seconds each. Exits non-zero on
# any failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-packages.sh"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
status=0

# The release build comes first: the benchmarks and examples are built there only, warnings
# that need the optimiser show only there, and its data set serves both builds.
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVA_UNITY_BUILD=ON \
      -DZORVA_LIGHT_TEST_OPTIMISATION=ON >/dev/null
# The builds compile their sources in batches, which would hide a file that does not include
# what it uses: each source and header is compiled alone here, syntax only.
"$here/scripts/check-includes.sh" "$here/build/release" || status=1
cmake --build "$here/build/release"
(cd "$here/build/release" && ctest --output-on-failure -j "$(nproc)") || status=1

# Line tables are all the debug information the sanitizers' reports need, and far cheaper.
cmake -S "$here" -B "$here/build/sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVA_SANITIZE=ON \
      -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
      -DZORVA_UNITY_BUILD=ON -DZORVA_BUILD_BENCH=OFF -DZORVA_BUILD_EXAMPLES=OFF -DZORVA_DATA_FROM="$here/build/release/bin" >/dev/null
cmake --build "$here/build/sanitize"
(cd "$here/build/sanitize" && ctest --output-on-failure -j "$(nproc)") || status=1

# The fuzz targets (fuzz/): clang builds only the libraries the readers need, with libFuzzer
# and the sanitizers, and each target runs a few seconds from its seeds.
cmake -S "$here" -B "$here/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
      -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
      -DCMAKE_CXX_COMPILER=clang++ -DZORVA_FUZZ=ON -DZORVA_UNITY_BUILD=ON -DZORVA_BUILD_TESTS=OFF \
      -DZORVA_BUILD_BENCH=OFF -DZORVA_BUILD_EXAMPLES=OFF -DZORVA_DATA_FROM="$here/build/release/bin" >/dev/null
"$here/scripts/check-includes.sh" "$here/build/fuzz" fuzz || status=1
cmake --build "$here/build/fuzz" --target fuzz
"$here/fuzz/run.sh" "$here/build/fuzz" 4 "$(nproc)" || status=1

exit "$status"
