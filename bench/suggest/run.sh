#!/bin/sh
# Whole-process timings of zvn-suggest with hyperfine: a completion, a fuzzy
# fallback, and a run with a 100,000-word user file. Prints the medians.
# Usage: bench/suggest/run.sh [BUILD_DIR]   (needs hyperfine and python3)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
bin=$build/tools/suggest/zvn-suggest
[ -x "$bin" ] || { echo "no $bin: build zvn-suggest first" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# 100,000 distinct two-syllable words, most with diacritics.
awk '{ s[n++] = $0 } END {
  for (i = 0; i < 100000; i++) {
    a = i % n; k = int(i / n)
    print s[a] s[(a * 7 + k * 4001) % n]
  }
}' "$root/data/vietnamese_syllables.txt" > "$tmp/user_words.txt"

hyperfine -N --warmup 20 --min-runs 100 --export-json "$tmp/fast.json" \
  "$bin viet" "$bin khonh"
hyperfine -N --warmup 3 --min-runs 20 --export-json "$tmp/user.json" \
  "$bin viet --user $tmp/user_words.txt"

python3 - "$tmp/fast.json" "$tmp/user.json" <<'PY'
import json, re, sys
print("\nmedians:")
for path in sys.argv[1:]:
    for r in json.load(open(path))["results"]:
        cmd = re.sub(r"\S*/", "", r["command"])
        print(f"  {r['median'] * 1000:8.2f} ms  {cmd}")
PY
