# Waiting in the end-to-end runs (windows and processes under Xvfb and Wine),
# sourced by them. Every wait asks again until a deadline generous enough
# for a loaded machine, rather than trusting one try or a few short sleeps.

# await SECONDS COMMAND...: runs COMMAND until it succeeds; fails once
# SECONDS have passed.
await() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# ended_process PID: whether the process has ended.
ended_process() { ! kill -0 "$1" 2>/dev/null; }

# start_display FOLDER: starts Xvfb, its display number written in FOLDER,
# and exports DISPLAY; xvfb_pid is its process.
start_display() {
  rm -f "$1/display"
  Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp 9>"$1/display" 2>/dev/null &
  xvfb_pid=$!
  await 30 test -s "$1/display" || return 1
  export DISPLAY=":$(cat "$1/display")"
}

# await_window PATTERN WHAT [SECONDS]: prints the id of the first window
# whose title matches PATTERN, once there is one; else says which window
# was awaited, and for how long, and fails. A window that closes while
# xdotool walks the window tree (a dialog just answered, as the next one
# opens) ends xdotool with an X error such as BadWindow: it is asked again.
await_window() {
  local pattern=$1 what=$2 seconds=${3:-60} id=
  local deadline=$((SECONDS + seconds))
  while :; do
    id=$(xdotool search --name "$pattern" 2>/dev/null | head -n 1) || true
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    ((SECONDS < deadline)) || break
    sleep 0.1
  done
  echo "no window \"$what\" (title matching $pattern) within ${seconds} s" >&2
  return 1
}

# focus_window ID: gives the window the keyboard, once it can take it: a
# window the window manager has not shown yet refuses the focus with an X
# error, so it is asked again until the deadline.
focus_window() {
  await 30 timeout 10 xdotool windowactivate --sync "$1" 2>/dev/null || return 1
  sleep 0.2  # its controls ready for keys
}

# no_window PATTERN: whether no window's title matches PATTERN.
no_window() { [ -z "$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)" ]; }

# noise_model FOLDER COLOURS: a library in FOLDER/lib whose one part,
# noise.dat, draws noise that takes a while, and FOLDER/noise.ldr, that
# part in COLOURS colours: a parts list with pictures that takes seconds.
noise_model() {
  mkdir -p "$1/lib/parts"
  awk 'BEGIN {
    print "0 Noise"; seed = 1
    for (i = 0; i < 192; i++) for (j = 0; j < 192; j++) {
      seed = (seed * 1103515245 + 12345) % 2147483648
      printf "4 0x2%06X %d 0 %d %d 0 %d %d 0 %d %d 0 %d\n", seed % 16777216, i * 10, j * 10, i * 10 + 10, j * 10,
        i * 10 + 10, j * 10 + 10, i * 10, j * 10 + 10
    }
  }' > "$1/lib/parts/noise.dat"
  awk -v n="$2" 'BEGIN { print "0 Noise"; for (k = 0; k < n; k++) printf "1 0x2%06X 0 0 0 1 0 0 0 1 0 0 0 1 noise.dat\n", k }' \
    > "$1/noise.ldr"
}

# await_exit PID [SECONDS]: waits until the process has ended; kills it and
# fails if it is still running at the deadline.
await_exit() {
  await "${2:-60}" ended_process "$1" && return 0
  kill "$1" 2>/dev/null
  return 1
}

# clipboard_holds TEXT: whether the clipboard serves TEXT.
clipboard_holds() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }

# set_clipboard TEXT: puts TEXT on the clipboard and returns once it is
# served there (xclip may take the selection after it returns).
set_clipboard() {
  printf '%s' "$1" | xclip -selection clipboard
  await 10 clipboard_holds "$1"
}
