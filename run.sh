#!/usr/bin/env bash
# Installs what is missing, builds in release mode (the game, its data set and the
# examples) and starts the game. Arguments go to the game (for example
# set_start_level=level001).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-packages.sh"
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVA_UNITY_BUILD=ON >/dev/null
cmake --build "$here/build/release"
exec "$here/build/release/bin/quenmoor" "$@"
