#!/bin/sh
# Regenerates data/english_words.txt: 20,000 English words of 2 to 5 ASCII
# lower-case letters, sorted byte-wise, one per line.
#
# Source: the word lists of Debian's wamerican packages (SCOWL), which grade
# words by how common they are: american-english (SCOWL size 50) holds the
# common words, -large (70), -huge (80) and -insane (95) add rarer ones.
# Words are taken level by level, commonest first; within the level that
# fills the list, shorter words come first, then byte order.
# Needs: apt-get install wamerican wamerican-large wamerican-huge wamerican-insane
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
dict=/usr/share/dict
export LC_ALL=C
for level in american-english american-english-large american-english-huge american-english-insane; do
  [ -f "$dict/$level" ] || { echo "missing $dict/$level" >&2; exit 1; }
done
{
  rank=1
  for level in american-english american-english-large american-english-huge american-english-insane; do
    grep -E '^[a-z]{2,5}$' "$dict/$level" | awk -v r=$rank '{ print r, length($0), $0 }'
    rank=$((rank + 1))
  done
} | sort -k3,3 -k1,1n | awk '$3 != last { print; last = $3 }' \
  | sort -k1,1n -k2,2n -k3,3 | head -n 20000 | awk '{ print $3 }' | sort -u > "$root/data/english_words.txt.tmp"
count=$(wc -l < "$root/data/english_words.txt.tmp")
[ "$count" -eq 20000 ] || { echo "got $count words, want 20000" >&2; exit 1; }
mv "$root/data/english_words.txt.tmp" "$root/data/english_words.txt"
