#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test. Exits non-zero on any failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-packages.sh"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cmake -S "$here" -B "$here/build/sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVA_SANITIZE=ON >/dev/null
cmake --build "$here/build/sanitize"
cd "$here/build/sanitize"
ctest --output-on-failure -j "$(nproc)"
