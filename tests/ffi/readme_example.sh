#!/usr/bin/env bash
# The README's host loop is host_example.c, shown whole: the C block of its
# section "A host loop" holds the file byte for byte.
set -euo pipefail
readme="$1"
example="$2"

shown="$(mktemp)"
trap 'rm -f "$shown"' EXIT
awk '/^### A host loop$/ { section = 1 }
     section && block && /^```$/ { exit }
     block { print }
     section && /^```c$/ { block = 1 }' "$readme" >"$shown"
if ! diff -u "$example" "$shown" >&2; then
  echo "the README's host loop differs from $example" >&2
  exit 1
fi
