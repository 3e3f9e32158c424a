#!/usr/bin/env bash
# libzorvane.so exports exactly the functions zorvane.h declares.
set -euo pipefail
library="$1"
header="$2"

declared="$(grep -o 'zvn_[a-z0-9_]*(' "$header" | tr -d '(' | sort -u)"
exported="$(nm -D --defined-only "$library" | awk '{print $3}' | sort -u)"

if [[ "$declared" != "$exported" ]]; then
  diff <(echo "$declared") <(echo "$exported") | sed 's/^</declared only:/; s/^>/exported only:/' >&2 || true
  exit 1
fi
count="$(echo "$declared" | wc -l)"
if [[ "$count" != 37 ]]; then
  echo "expected 37 functions, found $count" >&2
  exit 1
fi
soname="$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')"
if [[ "$soname" != "libzorvane.so.0" ]]; then
  echo "soname is '$soname'" >&2
  exit 1
fi
echo "37 exported functions, soname $soname"
