#!/usr/bin/env bash
# The installer under Wine, in a prefix of its own: installed silently for the
# user, kelvanor-cli.exe run from the installed place and from PATH, then
# uninstalled silently with nothing of it left behind.
# Usage: windows_installer.sh SETUP.EXE BUILT_KELVANOR-CLI.EXE EXAMPLES_DIR
set -euo pipefail
setup=$1 built_cli=$2 examples=$3
wine_run=$(cd "$(dirname "$0")/../.." && pwd)/scripts/wine-run.sh
. "$(dirname "$0")/x_windows.sh"

tmp=$(mktemp -d /tmp/kelvanor-setup.XXXXXX)
export KELVANOR_WINEPREFIX=$tmp/prefix WINEPREFIX=$tmp/prefix HOME=$tmp/home
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mkdir -p "$HOME"
wine() { "$wine_run" "$@"; }
# What the user's registry holds of ours, as text.
ours_in_registry() {
  rm -f "$tmp/hkcu.reg"
  wine reg export HKCU "$(winepath -w "$tmp/hkcu.reg" 2>/dev/null)" /y >/dev/null 2>&1
  [ -s "$tmp/hkcu.reg" ] || fail "the registry could not be exported"
  iconv -f UTF-16 -t UTF-8 "$tmp/hkcu.reg" | tr -d '\r' | grep -i kelvanor || true
}
path_value() { wine reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_EXPAND_SZ *//p'; }

# The user already has a folder of their own on PATH.
wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d 'C:\tools' /f >/dev/null
[ -z "$(ours_in_registry)" ] || fail "the fresh prefix already mentions Kelvanor"

wine "$(winepath -w "$setup" 2>/dev/null)" /S || fail "the installer failed"
user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
installed="$user_dir/AppData/Local/Programs/Kelvanor"
for f in kelvanor.exe kelvanor-cli.exe LICENSE.txt Uninstall.exe; do
  [ -f "$installed/$f" ] || fail "not installed: $f ($(ls "$installed" 2>&1))"
done
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Kelvanor.lnk"
[ -f "$shortcut" ] || fail "no Start menu entry"
install_win='C:\users\'"$(id -un)"'\AppData\Local\Programs\Kelvanor'
[ "$(path_value)" = "C:\\tools;$install_win" ] || fail "PATH after installing: $(path_value)"
registry=$(ours_in_registry)
[ -n "${KELVANOR_VERBOSE:-}" ] && echo "$registry"
for key in '\.ldr\OpenWithList\kelvanor.exe' '\.mpd\OpenWithList\kelvanor.exe' '\.dat\OpenWithList\kelvanor.exe' \
  '\Applications\kelvanor.exe\shell\open\command' '\Uninstall\Kelvanor'; do
  grep -qiF "$key]" <<<"$registry" || fail "no registry key ending $key"
done
# Offered in "Open with", never made the default program.
! wine reg query 'HKCU\Software\Classes\.ldr' /ve 2>/dev/null | grep -qi kelvanor || fail ".ldr now opens with Kelvanor"

model=$(winepath -w "$examples/models/lighthouse.ldr" 2>/dev/null)
library=$(winepath -w "$examples/library" 2>/dev/null)
wine "$installed/kelvanor-cli.exe" --library "$library" "$model" >"$tmp/installed.txt" || fail "the installed kelvanor-cli failed"
wine "$built_cli" --library "$library" "$model" >"$tmp/built.txt"
diff <(sed 2,5d "$tmp/installed.txt") <(sed 2,5d "$tmp/built.txt") || fail "the installed kelvanor-cli writes another report"
wine cmd /c kelvanor-cli --version >"$tmp/version.txt" 2>&1 || fail "kelvanor-cli is not on PATH: $(cat "$tmp/version.txt")"
grep -q "^kelvanor-cli " "$tmp/version.txt" || fail "kelvanor-cli --version from PATH: $(cat "$tmp/version.txt")"
echo "installer: installed for the user, kelvanor-cli runs from its place and from PATH"

# The uninstaller returns at once and works on from a copy of itself.
wine "$installed/Uninstall.exe" /S || fail "the uninstaller failed"
absent() { [ ! -e "$1" ]; }
await 60 absent "$installed" || fail "still installed: $(ls "$installed")"
[ -e "$shortcut" ] && fail "the Start menu entry is left"
[ -z "$(ours_in_registry)" ] || fail "left in the registry: $(ours_in_registry)"
[ "$(path_value)" = 'C:\tools' ] || fail "PATH after uninstalling: $(path_value)"
echo "installer: uninstalled, nothing left behind"
