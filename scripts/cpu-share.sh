#!/usr/bin/env bash
# The CPU share of the sample application and of the game under Xvfb: one core is 100 %.
#   scripts/cpu-share.sh BUILD_DIR [SECONDS] [all|sample|game]
# Runs build/bin/sample_app in six ways (moving rectangle and still screen; software, 3D
# as the start-up test allows, and 3D forced past the test) on its own Xvfb, waits for the
# window and a settling second, then counts the process's user and system time over
# SECONDS (default 10) of wall time; then the two software runs headless, on SDL's dummy
# video driver. Then the game in a window, as build/bin/screens_demo opens it: the main
# menu, and the play screen on level 7 for a new player (its how-to-play window open).
# The third word picks the sample's runs or the game's alone. PIN=N runs the programs on
# core N alone (taskset).
set -euo pipefail
build=${1:?build directory}; secs=${2:-10}; what=${3:-all}
app=$build/bin/sample_app
game=$build/bin/screens_demo
case $what in
  all) need="$app $game" ;;
  sample) need=$app ;;
  game) need=$game ;;
  *) echo "unknown: $what (all, sample or game)" >&2; exit 64 ;;
esac
for program in $need; do [ -x "$program" ] || { echo "no $program" >&2; exit 1; }; done
ticks=$(getconf CLK_TCK)
work=$(mktemp -d "${TMPDIR:-/tmp}/cpushare.XXXXXX")
xpid=""; apid=""
cleanup() {
  [ -n "$apid" ] && kill "$apid" 2>/dev/null && wait "$apid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

disp=""
for _ in 1 2 3 4 5 6 7 8 9 10; do
  n=$((100 + RANDOM % 900))
  [ -e "/tmp/.X$n-lock" ] && continue
  : >"$work/fd"
  Xvfb ":$n" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/fd" >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 300); do [ -s "$work/fd" ] && break; kill -0 "$xpid" 2>/dev/null || break; sleep 0.1; done
  if [ -s "$work/fd" ]; then disp=:$(head -n1 "$work/fd"); break; fi
  xpid=""
done
[ -n "$disp" ] || { echo "Xvfb did not start" >&2; exit 1; }

cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
run() { # name, program, window title, switches...
  local name=$1 program=$2 title=$3; shift 3
  local pin=()
  [ -n "${PIN:-}" ] && pin=(taskset -c "$PIN")
  if [ "${HEADLESS:-0}" = 1 ]; then
    HOME=$work/home TMPDIR=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "${pin[@]}" "$program" "$@" >"$work/log" 2>&1 &
    apid=$!
  else
    HOME=$work/home TMPDIR=$work DISPLAY=$disp SDL_AUDIODRIVER=dummy "${pin[@]}" "$program" "$@" >"$work/log" 2>&1 &
    apid=$!
    for _ in $(seq 600); do
      DISPLAY=$disp xwininfo -root -tree 2>/dev/null | grep -q "\"$title" && break
      kill -0 "$apid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  sleep "${SETTLE:-3}"
  local c0 t0 c1 t1
  c0=$(cpu "$apid"); t0=$(date +%s.%N)
  sleep "$secs"
  c1=$(cpu "$apid"); t1=$(date +%s.%N)
  kill "$apid" 2>/dev/null; wait "$apid" 2>/dev/null || true; apid=""
  awk -v n="$name" -v c="$((c1 - c0))" -v hz="$ticks" -v a="$t0" -v b="$t1" \
    'BEGIN { printf "%-22s %6.1f %% of a core\n", n, 100 * c / hz / (b - a) }'
}
sample() { run "$1" "$app" "Quenmoor Sample" -windowed "${@:2}"; }
mkdir -p "$work/home"
if [ "$what" != game ]; then
  sample "software, moving"
  sample "software, still" -idle
  sample "3d, moving" -3d
  sample "3d, still" -3d -idle
  sample "3d forced, moving" -force3d
  sample "3d forced, still" -force3d -idle
  HEADLESS=1 sample "headless, moving"
  HEADLESS=1 sample "headless, still" -idle
fi
if [ "$what" != sample ]; then
  # The game loads its data first: the measuring starts once its screen has come.
  SETTLE=${GAME_SETTLE:-12} run "game, menu" "$game" "Quenmoor" -windowed menu 3
  SETTLE=${GAME_SETTLE:-12} run "game, play level 7" "$game" "Quenmoor" -windowed play 6
fi
