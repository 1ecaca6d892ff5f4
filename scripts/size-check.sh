#!/usr/bin/env bash
# Checks that the program fits its size limit (256 KiB), and when it does not, names the
# largest contributors from the linker map that the Windows build writes beside it:
#   scripts/size-check.sh BUILD_FOLDER [LIMIT_IN_BYTES]
# With --runtime-share first, links the program again, in a temporary folder, without each of
# the program's replacements for parts of the C++ runtime (src/win32/RuntimeErrors.cpp), and
# says what the file would be (three more links of the program, about a minute each):
#   scripts/size-check.sh --runtime-share BUILD_FOLDER
set -euo pipefail

runtime_share() {
  local dir=$1 tmp obj line size
  obj=$(find "$dir/CMakeFiles/oxruntime.dir" -name 'RuntimeErrors.cpp.obj' | head -n 1)
  [ -n "$obj" ] || { echo "No RuntimeErrors.cpp.obj under $dir: build the Oxmere target first." >&2; exit 1; }
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/oxmere-share.XXXXXX")
  trap 'rm -rf "$tmp"' RETURN
  # The object as a plain one (its optimiser's form dropped), so that its symbols can be made
  # local: the library's own versions are then the ones linked.
  x86_64-w64-mingw32-objcopy -R '.gnu.lto_*' -R '.gnu.debuglto_*' "$obj" "$tmp/plain.obj"
  # The program's link line as CMake wrote it, into the temporary folder.
  line=$(grep -- ' -o Oxmere.exe' "$dir/CMakeFiles/Oxmere.dir/link.txt")
  line=${line//CMakeFiles\/Oxmere.dir\/objects.a/$tmp/objects.a}
  line=${line//-o Oxmere.exe/-o $tmp/Oxmere.exe}
  line=$(sed -e 's/-Wl,-Map=[^ ]*//' -e 's/-Wl,--out-implib,[^ ]*//' <<<"$line")
  mapfile -t others < <(sed 's/^"\(.*\)"$/\1/' "$dir/CMakeFiles/Oxmere.dir/objects1" | tr ' ' '\n' |
                         grep -v 'RuntimeErrors\.cpp\.obj$' | grep .)
  link_without() {  # what is taken out; objcopy's options for the object, or "file"
    local what=$1
    shift
    rm -f "$tmp/objects.a" "$tmp/Oxmere.exe"
    if [ "$what" = file ]; then
      (cd "$dir" && x86_64-w64-mingw32-ar qc "$tmp/objects.a" "${others[@]}")
    else
      x86_64-w64-mingw32-objcopy "$@" "$tmp/plain.obj" "$tmp/variant.obj"
      (cd "$dir" && x86_64-w64-mingw32-ar qc "$tmp/objects.a" "${others[@]}" "$tmp/variant.obj")
    fi
    (cd "$dir" && eval "$line" >/dev/null 2>&1) || { echo "The link without $what failed." >&2; exit 1; }
    stat -c %s "$tmp/Oxmere.exe"
  }
  size=$(stat -c %s "$dir/Oxmere.exe")
  echo "Oxmere.exe: $size bytes. The same program"
  echo "  without the std::__throw_* replacements: $(link_without 'the __throw_* replacements' -w -L '_ZSt*__throw_*') bytes"
  echo "  without the terminate handler:           $(link_without 'the terminate handler' -L _ZN9__gnu_cxx27__verbose_terminate_handlerEv) bytes"
  echo "  without either (no RuntimeErrors.cpp):   $(link_without file) bytes"
}

if [ "${1:-}" = --runtime-share ]; then
  runtime_share "$2"
  exit 0
fi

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
if any(".ltrans" in obj for obj in sizes):
    print("(The program's own code was optimised at link time and shows as one unit: a build\n"
          " configured with -DOXMERE_LTO=OFF gives it by source file.)")
PY
exit 1
