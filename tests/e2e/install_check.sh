#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a user gets:
# both programs, the icon, a valid desktop entry, the MIME types and man
# pages that render without warnings. Usage: install_check.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/kelvanor bin/kelvanor-cli share/applications/kelvanor.desktop share/mime/packages/kelvanor.xml \
         share/icons/hicolor/48x48/apps/kelvanor.png share/icons/hicolor/256x256/apps/kelvanor.png \
         share/icons/hicolor/scalable/apps/kelvanor.svg share/man/man1/kelvanor.1.gz \
         share/man/man1/kelvanor-cli.1.gz share/doc/kelvanor/copyright; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/kelvanor-cli" ] || fail "kelvanor-cli is not executable"
"$prefix/bin/kelvanor-cli" --version | grep -q '^kelvanor-cli [0-9]' || fail "kelvanor-cli --version"

desktop-file-validate "$prefix/share/applications/kelvanor.desktop" || fail "the desktop entry is not valid"
grep -q '^Exec=kelvanor %f$' "$prefix/share/applications/kelvanor.desktop" || fail "Exec line"

for page in kelvanor kelvanor-cli; do
  warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man page $page: $warnings"
  MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1.gz" 2>/dev/null | grep -q 'EXIT STATUS' || fail "man page $page"
done
echo "install check: all files in place"
