#!/usr/bin/env bash
# End-to-end run of kelvanor.exe under Wine and Xvfb with a window manager,
# in a Wine prefix of its own: the window tests, then a first run whose
# library folder is chosen in the folder chooser and stored in the user's
# ldraw.ini, the model chosen in the open dialog, the save dialog answered
# with a path of spaces and non-ASCII letters, the report compared and shown
# in Notepad; the parts list with pictures through the second file type; and
# "File not found!" for a missing model. Screenshots go to $KELVANOR_SHOTS
# when it is set.
# Usage: windows_desktop_run.sh KELVANOR.EXE KELVANOR-CLI.EXE UI_TESTS.EXE EXAMPLES_DIR [LINUX_KELVANOR_CLI]
# (the Linux kelvanor-cli also from $KELVANOR_LINUX_CLI)
set -euo pipefail
kelvanor=$1 cli=$2 ui_tests=$3 examples=$4 linux_cli=${5:-${KELVANOR_LINUX_CLI:-}}
wine_run=$(cd "$(dirname "$0")/../.." && pwd)/scripts/wine-run.sh
. "$(dirname "$0")/x_windows.sh"

tmp=$(mktemp -d /tmp/kelvanor-e2e.XXXXXX)
xvfb_pid= wm_pid=
cleanup() {
  WINEPREFIX=$tmp/prefix wineserver -k 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  shot failure
  exit 1
}
shot() { [ -n "${KELVANOR_SHOTS:-}" ] && import -window root "$KELVANOR_SHOTS/windows-$1.png" 2>/dev/null || true; }

start_display "$tmp" || fail "Xvfb did not start"
openbox >/dev/null 2>&1 &
wm_pid=$!
# Booted with the display up, or Wine shows no windows.
export KELVANOR_WINEPREFIX=$tmp/prefix HOME=$tmp/home
mkdir -p "$HOME"
"$wine_run" "$ui_tests" --gtest_brief=1 || fail "the window tests failed"

win() { winepath -w "$1" 2>/dev/null; }
export WINEPREFIX=$KELVANOR_WINEPREFIX
user_ini="$WINEPREFIX/drive_c/users/$(id -un)/ldraw.ini"
mkdir -p "$tmp/My Réports" "$tmp/models"
cp "$examples"/models/*.ldr "$tmp/models/"
library=$(win "$examples/library")
model=$(win "$tmp/models/lighthouse.ldr")

# Waits for the program to end and checks its exit status.
ended() {
  local pid=$1 want=$2 status=0
  await_exit "$pid" 60 || { shot not-ended; fail "kelvanor.exe did not end"; }
  wait "$pid" || status=$?
  [ "$status" = "$want" ] || fail "kelvanor.exe exited with status $status, not $want"
}
# Types text through the clipboard: typed keys lose non-ASCII letters in Wine.
paste() {
  set_clipboard "$1" || fail "the clipboard did not take: $1"
  xdotool key --delay 50 Home shift+End ctrl+v
}

# First run: no ldraw.ini. The chooser opens on LDRAWDIR, selected; OK.
LDRAWDIR=$library "$wine_run" "$kelvanor" >"$tmp/out" 2>&1 &
pid=$!
chooser=$(await_window "^Browse for Folder$" "folder chooser") || fail "no folder chooser appeared"
sleep 1
shot folder-chooser
focus_window "$chooser" || fail "chooser took no focus"
xdotool key Return
open=$(await_window "^Browse for Model to Generate Parts List For\.\.\.$" "open dialog") || fail "no open dialog appeared"
[ "$(cat "$user_ini")" = "$(printf '[LDraw]\r\nBaseDirectory=%s\r' "$library")" ] ||
  fail "ldraw.ini holds: $(cat "$user_ini")"
focus_window "$open" || fail "open took no focus"
paste "$model"
shot open-dialog
xdotool key Return
save=$(await_window "^Save Parts List As\.\.\.$" "save dialog") || fail "no save dialog appeared"
focus_window "$save" || fail "save took no focus"
report_win="$(win "$tmp/My Réports")\\parts lïst"
paste "$report_win"
shot save-dialog
xdotool key Return
ended "$pid" 0
report="$tmp/My Réports/parts lïst.txt"
[ -f "$report" ] || fail "no report at $report: $(ls "$tmp/My Réports")"
viewer=$(await_window "^parts lïst\.txt - Notepad$" "Notepad") || fail "Notepad did not open the report"
shot notepad
xdotool windowclose "$viewer" 2>/dev/null || true

"$wine_run" "$cli" --library "$library" "$model" >"$tmp/cli.txt" || fail "kelvanor-cli.exe failed"
diff <(sed 2,5d "$report") <(sed 2,5d "$tmp/cli.txt") || fail "the report differs from kelvanor-cli.exe's"
if [ -n "$linux_cli" ]; then
  # The same report but for the header's date and program lines, the model's
  # path in line 1 spelled the Windows way.
  "$linux_cli" --library "$examples/library" "$tmp/models/lighthouse.ldr" >"$tmp/linux.txt"
  first=$(head -n 1 "$tmp/linux.txt")
  [ "$(head -n 1 "$report")" = "${first/"$tmp/models/lighthouse.ldr"/"$model"}" ] ||
    fail "line 1 differs from Linux kelvanor-cli's: $(head -n 1 "$report")"
  diff <(sed 1,5d "$report") <(sed 1,5d "$tmp/linux.txt") || fail "the report differs from Linux kelvanor-cli's"
fi
echo "windows desktop run: library chosen and stored, report written and shown"

# Second run, the model on the command line, the library from ldraw.ini:
# the second file type, a name typed without extension.
"$wine_run" "$kelvanor" "$model" >"$tmp/out" 2>&1 &
pid=$!
save=$(await_window "^Save Parts List As\.\.\.$" "save dialog") || fail "no save dialog appeared the second time"
focus_window "$save" || fail "save took no focus"
xdotool key --delay 100 alt+t Down Return
xdotool key --delay 100 alt+n
paste "$(win "$tmp/My Réports")\\with pictures"
shot save-html
xdotool key Return
ended "$pid" 0
list="$tmp/My Réports/with pictures.html"
[ -f "$list" ] || fail "no parts list at $list: $(ls "$tmp/My Réports")"
head -c 15 "$list" | grep -q '^<!DOCTYPE html>' || fail "the parts list is not HTML"
grep -q 'src="data:image/png;base64,iVBORw0KGgo' "$list" || fail "the parts list has no pictures"
# Closed before the next run: a viewer that comes up late would take the
# next dialog's keys (a larger page takes longer to load).
viewer=$(await_window "^with pictures\.html - Notepad$" "the viewer of the parts list") ||
  fail "the parts list was not shown"
xdotool windowclose "$viewer" 2>/dev/null || true
echo "windows desktop run: parts list with pictures written"

# The third file type: the BrickLink wanted list.
"$wine_run" "$kelvanor" "$model" >"$tmp/out" 2>&1 &
pid=$!
save=$(await_window "^Save Parts List As\.\.\.$" "save dialog") || fail "no save dialog appeared the third time"
focus_window "$save" || fail "save took no focus"
xdotool key --delay 100 alt+t Down Down Return
xdotool key --delay 100 alt+n
paste "$(win "$tmp/My Réports")\\wanted"
shot save-wanted-list
xdotool key Return
ended "$pid" 0
wanted="$tmp/My Réports/wanted.xml"
[ "$(head -n 1 "$wanted" 2>/dev/null)" = "<INVENTORY>" ] || fail "no wanted list at $wanted: $(ls "$tmp/My Réports")"
"$wine_run" "$cli" --library "$library" -f bricklink "$model" 2>/dev/null | cmp -s - "$wanted" ||
  fail "the wanted list differs from kelvanor-cli.exe's"
echo "windows desktop run: BrickLink wanted list written"

# Closed while the pictures are drawn (a part of noise in 3,000 colours
# takes seconds): the run stops, and a file of the chosen name, made while
# it draws, stays as it is; nothing is left behind.
noise_model "$tmp/noise" 3000
printf '[LDraw]\r\nBaseDirectory=%s\r\n' "$(win "$tmp/noise/lib")" > "$user_ini"
"$wine_run" "$kelvanor" "$(win "$tmp/noise/noise.ldr")" >"$tmp/out" 2>&1 &
pid=$!
save=$(await_window "^Save Parts List As\.\.\.$" "save dialog") || fail "no save dialog appeared for the noise"
focus_window "$save" || fail "save took no focus"
xdotool key --delay 100 alt+t Down Return
xdotool key --delay 100 alt+n
paste "$(win "$tmp/noise")\\list.html"
xdotool key Return
await 30 no_window "^Save Parts List As\.\.\.$" || fail "the save dialog did not close"
progress=$(await_window "^Processing LDraw file\.\.\.$" "progress window") || fail "no progress window while drawing"
printf 'old list' > "$tmp/noise/list.html"
sleep 1
shot drawing
focus_window "$progress" || fail "progress took no focus"
xdotool key alt+F4
ended "$pid" 0
[ "$(cat "$tmp/noise/list.html")" = "old list" ] || fail "the old file was changed"
[ "$(ls "$tmp/noise")" = "$(printf 'lib\nlist.html\nnoise.ldr')" ] || fail "left behind: $(ls "$tmp/noise")"
echo "windows desktop run: closing the window while pictures are drawn keeps the old file"

# A model that is not there: the message, then status 1.
"$wine_run" "$kelvanor" "$(win "$tmp/models")\\missing.ldr" >"$tmp/out" 2>&1 &
pid=$!
box=$(await_window "^Kelvanor$" "message box") || fail "no message box for a missing model"
sleep 0.5
shot file-not-found
focus_window "$box" || fail "box took no focus"
xdotool key Return
ended "$pid" 1
echo "windows desktop run: File not found! for a missing model"
