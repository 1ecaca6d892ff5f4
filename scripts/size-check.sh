#!/usr/bin/env bash
# Checks that the program fits its size limit (256 KiB), and when it does not, names the
# largest contributors from the linker map that the Windows build writes beside it:
#   scripts/size-check.sh BUILD_FOLDER [LIMIT_IN_BYTES]
set -euo pipefail
dir=$1
limit=${2:-262144}
exe=$dir/Oxmere.exe
map=$dir/Oxmere.map
size=$(stat -c %s "$exe")
if [ "$size" -le "$limit" ]; then
  echo "Oxmere.exe: $size bytes, within the limit of $limit"
  exit 0
fi
echo "Oxmere.exe: $size bytes, over the limit of $limit by $((size - limit))." >&2
if [ ! -f "$map" ]; then
  echo "No linker map at $map to say what grew." >&2
  exit 1
fi
echo "Largest contributors (bytes of code and data the linker kept):" >&2
python3 - "$map" >&2 <<'PY'
import re, sys, collections
sizes = collections.Counter()
in_map = False
pending = None  # an input section whose name filled its line; its figures follow
def add(section, size, obj):
    if not section.startswith(".debug"):
        sizes[obj.rsplit("/", 1)[-1]] += size
line_re = re.compile(r"^ (\S+)?\s+0x[0-9a-fA-F]+\s+0x([0-9a-fA-F]+)\s+(\S.*)$")
for line in open(sys.argv[1], errors="replace"):
    if not in_map:
        in_map = line.startswith("Linker script and memory map")
        continue
    line = line.rstrip("\n")
    if pending is not None:
        m = re.match(r"^\s+0x[0-9a-fA-F]+\s+0x([0-9a-fA-F]+)\s+(\S.*)$", line)
        if m:
            add(pending, int(m.group(1), 16), m.group(2))
        pending = None
        continue
    if re.match(r"^ \S+$", line) and not line.startswith(" *"):
        pending = line.strip()
        continue
    m = line_re.match(line)
    if m and m.group(1) and not m.group(1).startswith("*"):
        add(m.group(1), int(m.group(2), 16), m.group(3))
libraries = collections.Counter()
for obj, n in sizes.items():
    libraries[obj.split("(", 1)[0]] += n
print("By library:")
for lib, n in libraries.most_common(8):
    print(f"{n:>9}  {lib}")
print("By object file:")
for obj, n in sizes.most_common(20):
    print(f"{n:>9}  {obj}")
PY
exit 1
