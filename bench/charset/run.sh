#!/usr/bin/env bash
# Whole-run timing of zvn-charset against iconv on 20 MB of Vietnamese text:
#   decode: VISCII file -> UTF-8      (zvn-charset --from viscii --file F)
#   encode: UTF-8 file  -> VISCII     (zvn-charset --to viscii --file F)
# Usage: bench/charset/run.sh [path/to/zvn-charset] [megabytes]
# Uses hyperfine when installed, else a loop timed with date +%s%N.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../build/tools/charset/zvn-charset}
mb=${2:-20}
runs=${RUNS:-7}
[ -x "$bin" ] || { echo "zvn-charset not found: $bin" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A Vietnamese paragraph (NFC) with letters of every tone and mark, repeated.
python3 - "$work/text.utf8" "$mb" <<'PY'
import sys, unicodedata
para = ("Tiếng Việt là ngôn ngữ của người Việt và là ngôn ngữ chính thức tại Việt Nam. "
        "Chữ Quốc ngữ dùng bảng chữ cái Latinh với các dấu thanh: sắc, huyền, hỏi, ngã, nặng. "
        "Những đường phố Hà Nội buổi sáng thường đông đúc; người ta uống cà phê, đọc báo, "
        "trò chuyện về thời tiết, giá cả và chuyện học hành của con cháu. "
        "Ở đồng bằng sông Cửu Long, ruộng lúa trải dài xanh mướt, kênh rạch chằng chịt. "
        "Ấy vậy mà ĐƯỜNG LÊN ĐỈNH NÚI vẫn còn xa, ỐNG khói nhà ai ửng hồng dưới nắng chiều.\n")
para = unicodedata.normalize("NFC", para)
target = int(sys.argv[2]) * 1000 * 1000
data = para.encode("utf-8")
out = data * (target // len(data) + 1)
open(sys.argv[1], "wb").write(out[: target - target % len(data)] or data)
PY
iconv -f UTF-8 -t VISCII "$work/text.utf8" > "$work/text.viscii"

# The tool's own result must match iconv's before it is timed.
"$bin" --from viscii --file "$work/text.viscii" | cmp -s - "$work/text.utf8" \
  || { echo "decode result differs from the source text" >&2; exit 1; }
"$bin" --to viscii --file "$work/text.utf8" | cmp -s - "$work/text.viscii" \
  || { echo "encode result differs from iconv" >&2; exit 1; }

printf 'files: %s bytes UTF-8, %s bytes VISCII\n' \
  "$(stat -c %s "$work/text.utf8")" "$(stat -c %s "$work/text.viscii")"

mean_of() {  # mean seconds of a command, output discarded
  if command -v hyperfine >/dev/null; then
    hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/h.json" --style none "$1" >/dev/null 2>&1
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' "$work/h.json"
  else
    local total=0 t0 t1 i
    for ((i = 0; i < runs; i++)); do
      t0=$(date +%s%N); sh -c "$1" >/dev/null; t1=$(date +%s%N)
      total=$((total + t1 - t0))
    done
    python3 -c "print($total / $runs / 1e9)"
  fi
}

compare() {  # name, tool command, iconv command
  local t i
  t=$(mean_of "$2")
  i=$(mean_of "$3")
  python3 -c "import sys; t,i=float(sys.argv[2]),float(sys.argv[3]); print(f'{sys.argv[1]:8} zvn-charset {t*1000:8.1f} ms   iconv {i*1000:8.1f} ms   ratio {t/i:5.2f}')" "$1" "$t" "$i"
}

compare decode "$bin --from viscii --file $work/text.viscii" "iconv -f VISCII -t UTF-8 $work/text.viscii"
compare encode "$bin --to viscii --file $work/text.utf8" "iconv -f UTF-8 -t VISCII $work/text.utf8"
