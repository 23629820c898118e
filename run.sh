#!/usr/bin/env bash
# Installs what is missing, builds in release mode and starts the program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-packages.sh"
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build/release"
exec "$here/build/release/bin/sample_app" "$@"
