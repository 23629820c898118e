#!/usr/bin/env bash
# The screenshot tour: runs the game's screen_tour program in a real X window under Xvfb
# and writes one PNG of the display for each screen and window, for a person to look at.
#
#   tools/screen-tour.sh [OUT_FOLDER] [BUILD_FOLDER] [-- screen_tour options]
#
# OUT_FOLDER defaults to "screen-tour" in the working folder, BUILD_FOLDER to build/release
# (the program and the data set sit in its bin folder; build it with
# "cmake --build BUILD_FOLDER --target screen_tour game_data"). The pictures are X
# screenshots of the whole 800x600 display, so they show what a player sees. Options after
# "--" go to screen_tour, for instance "--only trophy". Exits non-zero when Xvfb does not
# start or a stop of the tour was not reached. Needs xvfb and imagemagick.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-screen-tour}
build=${2:-$here/build/release}
shift $(($# > 2 ? 2 : $#))
[ "${1:-}" = "--" ] && shift
program=$build/bin/screen_tour
[ -x "$program" ] || { echo "screen-tour.sh: $program is not built" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "screen-tour.sh: Xvfb is missing (apt-get install xvfb)" >&2; exit 1; }
command -v import >/dev/null || { echo "screen-tour.sh: import is missing (apt-get install imagemagick)" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/screen-tour.XXXXXX")
xpid=""
cleanup() {
  if [ -n "$xpid" ]; then kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb on a free display, known to be ready once it writes its number (-displayfd).
disp=""
for _ in 1 2 3 4 5 6 7 8 9 10; do
  n=$((100 + RANDOM % 900))
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  : >"$work/displayfd"
  Xvfb ":$n" -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset -br \
    3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
  xpid=$!
  deadline=$((SECONDS + 30))
  while [ ! -s "$work/displayfd" ] && kill -0 "$xpid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  if [ -s "$work/displayfd" ] && kill -0 "$xpid" 2>/dev/null; then disp=:$(head -n1 "$work/displayfd"); break; fi
  kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; xpid=""
done
[ -n "$disp" ] || { cat "$work/xvfb.log" >&2; echo "screen-tour.sh: Xvfb did not start" >&2; exit 1; }

# The program's own runtime folder keeps a single-instance lock elsewhere from handing the
# run over to another copy.
mkdir -m 700 "$work/run"
DISPLAY=$disp SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$work/run \
  "$program" --out "$out" --shot-command "import -display $disp -silent -window root %s" "$@"
echo "screen-tour.sh: pictures in $out"
