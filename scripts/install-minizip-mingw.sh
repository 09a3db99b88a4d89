#!/usr/bin/env bash
# Builds zlib's unzip library (minizip) for the Windows build from Debian's
# own source package of it (with Debian's fixes), the one Debian's
# libminizip comes from, and installs it, static, into the mingw-w64 tree
# beside Debian's libz-mingw-w64. Runs as root; does nothing when it is there already.
set -euo pipefail
prefix=/usr/x86_64-w64-mingw32
[ -f "$prefix/lib/libminizip.a" ] && [ -f "$prefix/include/minizip/unzip.h" ] && exit 0

# Debian's source packages come from the same mirror as its binary ones.
if ! apt-get source --print-uris minizip 2>/dev/null | grep -q orig; then
  cat >/etc/apt/sources.list.d/kelvanor-src.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  apt-get update -qq
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# apt checks what it fetches against the signed source index.
apt-get source -qq minizip >/dev/null 2>&1
src=$(find . -maxdepth 1 -type d -name 'minizip-*' | head -n1)
objects=()
for c in ioapi unzip iowin32; do
  x86_64-w64-mingw32-gcc-posix -O2 -c "$src/$c.c" -o "$c.o"
  objects+=("$c.o")
done
x86_64-w64-mingw32-ar rcs libminizip.a "${objects[@]}"
install -d "$prefix/include/minizip"
install -m 644 libminizip.a "$prefix/lib/"
install -m 644 "$src"/{ioapi,unzip,iowin32,crypt}.h "$prefix/include/minizip/"
