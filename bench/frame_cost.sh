#!/usr/bin/env bash
# What each screen of the built game costs: CPU per thread group (the game's main thread, Mesa's
# renderer threads, the rest) while the game stays on a screen for a fixed time. The game runs
# under Xvfb (1024 x 768, Mesa's software renderer) and is taken from screen to screen with
# pointer events, as a player would; headless (SDL's offscreen driver) on its main menu, at the
# first start (the reminder question over it) and at the next (the menu alone).
# Not a test: it prints figures for a person to read.
#
#   bench/frame_cost.sh [seconds per screen]     (default 10)
#
# Needs the release build (cmake --preset release && cmake --build build/release), Xvfb and
# xdotool. FRAME_COST_GAME runs another build of the program (in a folder beside the bundle as
# built); FRAME_COST_DISPLAY picks the X display (by default Xvfb takes a free one itself);
# FRAME_COST_SHOTS=<folder> keeps a screenshot of each screen (ImageMagick's import);
# FRAME_COST_CIRCLE=1 moves the pointer round the middle of the window (no button held) while
# each screen under Xvfb is measured.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
game=${FRAME_COST_GAME:-$root/build/release/bin/nelotable}
seconds=${1:-10}
display=${FRAME_COST_DISPLAY:-}
shots=${FRAME_COST_SHOTS:-}
circling=${FRAME_COST_CIRCLE:-0}
# 1 while the game runs under Xvfb.
onx=0
ticks=$(getconf CLK_TCK)

[[ -x $game ]] || { echo "frame_cost: build the release preset first ($game)" >&2; exit 1; }
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "frame_cost: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb=
pid=
circler=
cleanup() {
  [[ -n $circler ]] && kill "$circler" 2>/dev/null && wait "$circler" 2>/dev/null
  [[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Per thread: "group ticks", the group from the thread's name. The main thread has the
# process's id; Mesa's rasterising threads are named llvmpipe-N.
threads() {
  local task stat name rest
  for task in /proc/"$pid"/task/*; do
    stat=$(cat "$task/stat" 2>/dev/null) || continue
    name=${stat#*(}
    name=${name%)*}
    rest=${stat##*) }
    # After the name: state ppid ... utime (12th) stime (13th).
    set -- $rest
    local group=other
    if [[ ${task##*/} == "$pid" ]]; then
      group=main
    elif [[ $name == llvmpipe* || $name == gallium* || $name == glthread* ]]; then
      group=renderer
    fi
    echo "${task##*/} $group $((${12} + ${13}))"
  done
}

# The pointer going round the middle of the window, 20 moves a second, until killed.
circle() {
  local step=0 point
  while true; do
    point=$(awk -v s=$step 'BEGIN { a = s * 0.25; printf "%d %d", 512 + 220 * cos(a), 384 + 160 * sin(a) }')
    DISPLAY=$display xdotool mousemove $point
    step=$((step + 1))
    sleep 0.05
  done
}

# Cores used per group over the given seconds, on one line after the screen's name; under Xvfb
# with FRAME_COST_CIRCLE=1 the pointer circles meanwhile.
measure() {
  local label=$1 before after
  if [[ $circling == 1 && $onx == 1 ]]; then
    circle &
    circler=$!
    label="$label, pointer circling"
  fi
  before=$(threads)
  sleep "$seconds"
  after=$(threads)
  if [[ -n $circler ]]; then
    kill "$circler" 2>/dev/null
    wait "$circler" 2>/dev/null || true
    circler=
  fi
  awk -v label="$label" -v seconds="$seconds" -v ticks="$ticks" '
    NR == FNR { start[$1] = $3; next }
    { used = $3 - ($1 in start ? start[$1] : 0); group[$2] += used; total += used }
    END {
      f = ticks * seconds
      printf "%-34s total %5.2f   main %5.2f   renderer %5.2f   other %5.2f\n", label,
             total / f, group["main"] / f, group["renderer"] / f, group["other"] / f
    }' <(echo "$before") <(echo "$after")
}

shot() {
  [[ -z $shots ]] && return 0
  mkdir -p "$shots"
  DISPLAY=$display import -window root "$shots/$1.png" 2>/dev/null || true
}

start_game() {
  mkdir -p "$work/$1"/{user,common,cache}
  KX_USER_DIR=$work/$1/user KX_COMMON_DIR=$work/$1/common KX_CACHE_DIR=$work/$1/cache \
    ALSOFT_DRIVERS=null "$game" >"$work/$1/log" 2>&1 &
  pid=$!
}

# Waits until the game's window is shown (at most a minute: a loaded machine starts it slowly),
# then the seconds given, for the first screen to settle; a press before the window is shown is
# lost.
await_window() {
  for _ in $(seq 600); do
    DISPLAY=$display xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep "$1"
}

stop_game() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

# A press and release at a point of the game's window (1024 x 768 at the screen's corner).
click() {
  DISPLAY=$display xdotool mousemove "$1" "$2" mousedown 1
  sleep 0.15
  DISPLAY=$display xdotool mouseup 1
  sleep "${3:-1}"
}

# The places of the buttons on the way, in the game's 1024 x 768 screen.
reminders_no=(392 515)
menu_play=(620 282)
name_ok=(512 515)
map_level1=(92 712)
map_play=(900 478)
comic_go=(884 701)
intro_play=(300 232)
skip_tutorial=(948 35)
game_pause=(120 145)
pause_resume=(512 296)

echo "frame_cost: $seconds s per screen; cores of CPU (1.00 = one core busy)"

echo "-- headless (SDL offscreen)"
SDL_VIDEODRIVER=offscreen start_game headless
sleep 8
measure "main menu, first start's question"
stop_game

if [[ -n $display ]]; then
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  sleep 1
else
  # The server writes the display it holds once it takes clients.
  exec {numberfd}>"$work/display"
  Xvfb -displayfd "$numberfd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  exec {numberfd}>&-
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
  [[ -s $work/display ]] || { echo "frame_cost: Xvfb named no display" >&2; exit 1; }
  display=:$(head -1 "$work/display")
fi
echo "-- under Xvfb $display"
DISPLAY=$display start_game xvfb
onx=1
await_window 8
# The first start asks about reminders over the menu.
click "${reminders_no[@]}" 4
shot menu
measure "main menu"
# Play asks the new player's name first; OK keeps "Guest".
click "${menu_play[@]}" 2
click "${name_ok[@]}" 5
shot map
measure "map"
click "${map_level1[@]}" 1
click "${map_play[@]}" 8
# A first level opens with the story's comic first.
click "${comic_go[@]}" 8
shot intro
measure "level intro waiting for its button"
click "${intro_play[@]}" 3
click "${skip_tutorial[@]}" 2
shot play
measure "level play"
click "${game_pause[@]}" 2
shot pause
measure "pause panel"
click "${pause_resume[@]}" 1
# Nobody serves the guests: the level ends once they have lost their patience and gone, and
# the game writes the lost day's score to the player's folder.
resumed=$work/resumed
touch "$resumed"
sleep 100
for _ in $(seq 1 60); do
  [[ -n $(find "$work/xvfb/user" -type f -newer "$resumed") ]] && break
  sleep 5
done
sleep 8
shot levelend
measure "level end card after its phases"
stop_game

# The menu itself, headless: the next start of the same player, the question answered.
onx=0
echo "-- headless (SDL offscreen), the next start"
SDL_VIDEODRIVER=offscreen start_game xvfb
sleep 8
measure "main menu"
stop_game
