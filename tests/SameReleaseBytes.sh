#!/usr/bin/env bash
# Builds the Windows release a second time, later, from a copy of the sources
# in another folder and in another build folder, and fails unless the DLL,
# its debug file and the zip are byte for byte those of the first build.
#   SameReleaseBytes.sh SOURCE_DIR FIRST_BUILD WORK_DIR
set -euo pipefail
source=$1 first=$2 work=$3
rm -rf "$work"
mkdir -p "$work/copy"
# The sources as they stand: tracked and new files, not the ignored build trees.
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$source" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$source/$file" ] && printf '%s\0' "$file"; done |
    tar -C "$source" --null -T - -cf - | tar -C "$work/copy" -xf -
else
  tar -C "$source" --exclude=./build -cf - . | tar -C "$work/copy" -xf -
fi
# The copy is no checkout: it gets the first build's time for the zip.
cd "$work/copy"
SOURCE_DATE_EPOCH=$(cat "$first/release-time.txt") cmake --preset windows-i686 -DCURVETALLY_BENCH=OFF >/dev/null
cmake --build --preset windows-i686 -j 4 --target package-win32 >build.log 2>&1 || { cat build.log; exit 1; }
second=$work/copy/build/windows-i686
status=0
for file in bin/curvetally.p bin/curvetally.p.debug "$(cd "$first" && ls curvetally-*-win32.zip)"; do
  if cmp "$first/$file" "$second/$file"; then
    echo "the same bytes: $file"
  else
    status=1
    command -v diffoscope >/dev/null && diffoscope --max-report-size 20000 "$first/$file" "$second/$file" || true
  fi
done
exit $status
