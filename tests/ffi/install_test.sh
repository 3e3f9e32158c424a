#!/usr/bin/env bash
# Installs the build into a fresh prefix, runs the two programs from its
# bin/, and builds a C host against the installed library with pkg-config
# alone, then runs it.
set -euo pipefail
build_dir="$1"
c_compiler="$2"
source="$3"
shift 3
extra_flags=("$@")  # the sanitizer flags the library was built with, if any

prefix="$(mktemp -d /tmp/zvn-install-XXXXXX)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
pc_file="$(find "$prefix" -name zorvane.pc)"
test -f "$prefix/include/zorvane.h"
libdir="$(dirname "$(dirname "$pc_file")")"
test -L "$libdir/libzorvane.so"
test -L "$libdir/libzorvane.so.0"
test -f "$libdir/libzorvane.so.0.1.2"

# The two programs go to bin/ and run from there.
test "$("$prefix/bin/zvn-suggest" --limit 1 khong)" = "không"
test "$("$prefix/bin/zvn-charset" --remove-diacritics --text "Tiếng Việt")" = "Tieng Viet"

export PKG_CONFIG_PATH="$(dirname "$pc_file")"
test "$(pkg-config --modversion zorvane)" = 0.1.2
# shellcheck disable=SC2046
"$c_compiler" -std=c99 -pedantic -Wall -Wextra -Werror "${extra_flags[@]}" \
  -o "$prefix/host" "$source" $(pkg-config --cflags --libs zorvane)
LD_LIBRARY_PATH="$libdir" "$prefix/host"

# Or with the library's place recorded in the host, as the README shows.
# shellcheck disable=SC2046
"$c_compiler" -std=c99 "${extra_flags[@]}" -o "$prefix/host-rpath" "$source" $(pkg-config --cflags --libs zorvane) \
  -Wl,-rpath,"$(pkg-config --variable=libdir zorvane)"
"$prefix/host-rpath"
