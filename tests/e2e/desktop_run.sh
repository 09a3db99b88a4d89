#!/usr/bin/env bash
# End-to-end run of the desktop program under Xvfb: a model on the command
# line, the library from ldraw.ini, the save dialog answered by typing, and a
# stand-in viewer that records what it was asked to open.
# Usage: desktop_run.sh KELVANOR KELVANOR_CLI EXAMPLES_DIR
set -euo pipefail
kelvanor=$1 cli=$2 examples=$3
. "$(dirname "$0")/x_windows.sh"

tmp=$(mktemp -d)
xvfb_pid= wm_pid=
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Without a display it says so and points to kelvanor-cli.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kelvanor" x.ldr 2>"$tmp/nodisplay" || status=$?
[ "$status" = 2 ] || fail "without a display the exit status is $status, not 2"
grep -q "needs a display.*kelvanor-cli" "$tmp/nodisplay" || fail "without a display: $(cat "$tmp/nodisplay")"

start_display "$tmp" || fail "Xvfb did not start"
command -v openbox >/dev/null || fail "openbox is missing: run scripts/install-deps.sh"
openbox >/dev/null 2>&1 &  # a window manager, as on a desktop
wm_pid=$!

mkdir -p "$tmp/config" "$tmp/bin" "$tmp/my models"
printf '[LDraw]\r\nBaseDirectory=%s\r\n' "$examples/library" > "$tmp/config/ldraw.ini"
cp "$examples"/models/*.ldr "$tmp/my models/"
cat > "$tmp/bin/xdg-open" <<EOS
#!/bin/sh
printf '%s' "\$1" > "$tmp/viewer-argument"
EOS
chmod +x "$tmp/bin/xdg-open"

model="$tmp/my models/lighthouse.ldr"
report="$tmp/my models/parts list.txt"
export SOURCE_DATE_EPOCH=1733933109 TZ=UTC XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp"
PATH="$tmp/bin:$PATH" "$kelvanor" "$model" 2>"$tmp/stderr" &
pid=$!

dialog=$(await_window "^Save Parts List As\.\.\.$" "save dialog") || fail "no save dialog appeared"
focus_window "$dialog" || fail "dialog took no focus"
xdotool type --delay 5 "$report"
xdotool key Return

await_exit "$pid" 60 || fail "kelvanor did not end"
wait "$pid" || fail "kelvanor exited with status $?: $(cat "$tmp/stderr")"

[ -f "$report" ] || fail "no report at $report"
"$cli" --library "$examples/library" "$model" > "$tmp/expected.txt"
diff <(sed 2d "$report") <(sed 2d "$tmp/expected.txt") || fail "the report differs from kelvanor-cli's"

await 30 test -s "$tmp/viewer-argument" || true
[ "$(cat "$tmp/viewer-argument" 2>/dev/null)" = "$report" ] || fail "the viewer was not given the report path"
echo "desktop run: report written and viewer started"

# Answers the save dialog: the file type entry that so many Downs from the
# first choose, then the path, typed.
answer_save_dialog() {
  local downs=$1 path=$2
  dialog=$(await_window "^Save Parts List As\.\.\.$" "save dialog") || fail "no save dialog appeared for $path"
  focus_window "$dialog" || fail "dialog took no focus"
  # Files of type: the box along the dialog's foot.
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  xdotool mousemove --window "$dialog" $((WIDTH / 2)) $((HEIGHT - 27)) click 1
  sleep 0.3
  for _ in $(seq "$downs"); do xdotool key Down; done
  xdotool key --delay 50 Return alt+n
  xdotool type --delay 5 "$path"
  xdotool key Return
}

# Saves the model through the dialog as that type, the name typed without
# its extension.
save_as_type() {
  rm -f "$tmp/viewer-argument"
  PATH="$tmp/bin:$PATH" "$kelvanor" "$model" 2>"$tmp/stderr" &
  pid=$!
  answer_save_dialog "$1" "$tmp/my models/$2"
  await_exit "$pid" 60 || fail "kelvanor did not end"
  wait "$pid" || fail "kelvanor exited with status $?: $(cat "$tmp/stderr")"
}

# The second file type: the parts list with pictures, given ".html", opened
# by the viewer for its type.
save_as_type 1 "with pictures"
list="$tmp/my models/with pictures.html"
[ -f "$list" ] || fail "no parts list at $list: $(ls "$tmp/my models")"
head -c 15 "$list" | grep -q '^<!DOCTYPE html>' || fail "the parts list is not HTML"
grep -q 'src="data:image/png;base64,iVBORw0KGgo' "$list" || fail "the parts list has no pictures"
await 30 test -s "$tmp/viewer-argument" || true
[ "$(cat "$tmp/viewer-argument" 2>/dev/null)" = "$list" ] || fail "the viewer was not given the parts list"
echo "desktop run: parts list with pictures written and opened"

# The third: the BrickLink wanted list.
save_as_type 2 "wanted"
[ "$(head -n 1 "$tmp/my models/wanted.xml" 2>/dev/null)" = "<INVENTORY>" ] ||
  fail "no wanted list: $(ls "$tmp/my models")"
"$cli" --library "$examples/library" -f bricklink "$model" 2>/dev/null | cmp -s - "$tmp/my models/wanted.xml" ||
  fail "the wanted list differs from kelvanor-cli's"
echo "desktop run: BrickLink wanted list written"

# Closed while the pictures are drawn (a part of noise in 3,000 colours
# takes seconds): the run stops, and a file of the chosen name, made while
# it draws, stays as it is; nothing is left behind.
noise_model "$tmp/noise" 3000
mkdir -p "$tmp/noise/config"
printf '[LDraw]\r\nBaseDirectory=%s\r\n' "$tmp/noise/lib" > "$tmp/noise/config/ldraw.ini"
XDG_CONFIG_HOME="$tmp/noise/config" PATH="$tmp/bin:$PATH" "$kelvanor" "$tmp/noise/noise.ldr" 2>"$tmp/stderr" &
pid=$!
answer_save_dialog 1 "$tmp/noise/list.html"
await 30 no_window "^Save Parts List As\.\.\.$" || fail "the save dialog did not close"
progress=$(await_window "^Processing LDraw file\.\.\.$" "progress window") || fail "no progress window while drawing"
printf 'old list' > "$tmp/noise/list.html"
focus_window "$progress" || fail "progress took no focus"
xdotool key alt+F4
await_exit "$pid" 60 || fail "kelvanor did not stop when its window was closed"
wait "$pid" || fail "kelvanor exited with status $?: $(cat "$tmp/stderr")"
[ "$(cat "$tmp/noise/list.html")" = "old list" ] || fail "the old file was changed"
[ "$(ls "$tmp/noise")" = "$(printf 'config\nlib\nlist.html\nnoise.ldr')" ] || fail "left behind: $(ls "$tmp/noise")"
echo "desktop run: closing the window while pictures are drawn keeps the old file"
