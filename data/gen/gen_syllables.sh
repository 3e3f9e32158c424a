#!/bin/sh
# Regenerates data/vietnamese_syllables.txt from the project's syllable model.
# Usage: data/gen/gen_syllables.sh [BUILD_DIR]   (BUILD_DIR: a configured build tree)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-gen}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja -DZVN_BUILD_TESTS=OFF
cmake --build "$build" --target zvn-gen-syllables
"$build/tools/suggest/zvn-gen-syllables" "$root/data/vietnamese_syllables.txt"
