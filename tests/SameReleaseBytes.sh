#!/usr/bin/env bash
# Builds the Windows release a second time as another builder would: from a
# copy of what git holds, in a folder whose name has spaces, an apostrophe,
# a backquote and letters beyond ASCII, in another time zone and locale,
# under another umask and with other file times and modes. Fails unless the
# DLL, its debug file and the zip are byte for byte those of the first build.
#   SameReleaseBytes.sh SOURCE_DIR FIRST_BUILD WORK_DIR
set -euo pipefail
source=$1 first=$2 work=$3
copy="$work/a builder's \`copy\`, é 模块"
rm -rf "$work"
mkdir -p "$copy"
# What git holds: the files it tracks, as they stand in the working tree;
# not a build folder of one's own or other files lying in the clone. A source
# tree that is no git checkout: everything but build/.
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$source" ls-files -z --cached |
    while IFS= read -r -d '' file; do [ -e "$source/$file" ] && printf '%s\0' "$file"; done |
    tar -C "$source" --null -T - -cf - >"$work/sources.tar"
else
  tar -C "$source" --exclude=./build -cf - . >"$work/sources.tar"
fi
# Another builder's settings. Modes from the umask, not the first tree's;
# every file dated 2001-02-03; a zone 5 h 45 min east of UTC (a POSIX rule,
# which needs no zone data); the locale other tests use, where it exists.
umask 077
tar -C "$copy" --no-same-permissions -xf "$work/sources.tar"
find "$copy" -exec touch -h -d '2001-02-03 04:05:06 UTC' {} +
# A temporary folder whose name has quotes and an apostrophe.
temporary="$work/a builder's \"temporary\" folder"
mkdir -p "$temporary"
builder=(env TZ=XYZ-5:45 TMPDIR="$temporary")
if locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then builder+=(LC_ALL=de_DE.UTF-8); fi
echo "second build: ${builder[*]:1}, umask $(umask), in $copy"
# The copy is no checkout: it gets the first build's time for the zip.
cd "$copy"
if ! { "${builder[@]}" SOURCE_DATE_EPOCH="$(cat "$first/release-time.txt")" \
         cmake --preset windows-i686 -DCURVETALLY_BENCH=OFF &&
       "${builder[@]}" cmake --build --preset windows-i686 -j 4 --target package-win32; } >"$work/build.log" 2>&1; then
  cat "$work/build.log"
  untracked=$(git -C "$source" ls-files --others --exclude-standard --directory --no-empty-directory 2>/dev/null || true)
  if [ -n "$untracked" ]; then
    printf '%s\n' "The copy leaves out what git does not hold (git add -N FILE makes git hold a new file):" \
      "$untracked"
  fi
  exit 1
fi
second=$copy/build/windows-i686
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
