#!/usr/bin/env bash
# Makes each change of scripts/mutants.txt, one at a time, to a scratch copy
# of the working tree, builds it and runs the fast tests (the native ctest
# without the validation and Wine cases); prints which tests caught each
# change and fails when a change was not caught, does not build, or its
# text is not found exactly once. Run by hand; it takes a few minutes.
#
#   scripts/mutants.sh [LIST]      # LIST defaults to scripts/mutants.txt
#
# JOBS sets the build and test parallelism (default 4); KEEP=1 keeps the
# scratch copy.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages "${NATIVE_PACKAGES[@]}"
list=$(realpath "${1:-scripts/mutants.txt}")
jobs=${JOBS:-4}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/curvetally-mutants.XXXXXX")
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$scratch"' EXIT

# The tree as it is now, committed or not, without build trees.
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
  [ -e "$f" ] && printf '%s\0' "$f"
done | xargs -0 cp --parents -t "$scratch"

# mutation COMMAND [INDEX]: "count" prints how many changes the list holds
# and checks each one's text occurs exactly once; "name", "file", "apply"
# act on change INDEX (from 0).
mutation() {
  python3 - "$list" "$scratch" "$@" <<'EOF'
import sys
list_path, root, command = sys.argv[1:4]
changes, current = [], {}
for number, line in enumerate(open(list_path, encoding="utf-8"), 1):
    line = line.rstrip("\n")
    if line.startswith("#"):
        continue
    if not line.strip():
        if current:
            changes.append(current)
        current = {}
        continue
    key, sep, value = line.partition(":")
    if not sep or key not in ("name", "file", "find", "replace") or key in current:
        sys.exit(f"{list_path}:{number}: expected name:, file:, find: or replace:")
    current[key] = value[1:] if value.startswith(" ") else value
    current.setdefault("line", number)
if current:
    changes.append(current)
for c in changes:
    if set(c) != {"name", "file", "find", "replace", "line"}:
        sys.exit(f"{list_path}:{c['line']}: a change needs name, file, find and replace")
def text_of(c):
    with open(f"{root}/{c['file']}", encoding="utf-8") as f:
        return f.read()
if command == "count":
    bad = 0
    for c in changes:
        try:
            found = text_of(c).count(c["find"])
        except FileNotFoundError:
            found = "no file"
        if found != 1:
            print(f"{list_path}:{c['line']}: '{c['name']}': the text of find: occurs {found} times "
                  f"in {c['file']}, not once:\n    {c['find']}", file=sys.stderr)
            bad += 1
    if bad:
        sys.exit(1)
    print(len(changes))
    sys.exit(0)
c = changes[int(sys.argv[4])]
if command in ("name", "file"):
    print(c[command])
elif command == "apply":
    text = text_of(c)
    with open(f"{root}/{c['file']}", "w", encoding="utf-8") as f:
        f.write(text.replace(c["find"], c["replace"], 1))
EOF
}

count=$(mutation count) || { echo "mutants: the list does not match the code; retarget the changes above" >&2; exit 1; }
cd "$scratch"
build() { cmake --build --preset native -j "$jobs" >build.log 2>&1; }
fast_tests() { ctest --preset native -j "$jobs" -LE 'validation|wine' --timeout 600 >ctest.log 2>&1; }

echo "== baseline: the unchanged tree in $scratch"
cmake --preset native -DCURVETALLY_TESTS=ON -DCURVETALLY_WINDOWS_BUILD= >/dev/null
build || { tail -n 30 build.log; echo "mutants: the unchanged tree does not build" >&2; exit 1; }
fast_tests || { grep -A 50 'tests FAILED' ctest.log; echo "mutants: the unchanged tree fails its tests" >&2; exit 1; }
grep -E 'tests passed' ctest.log

missed=0
for ((i = 0; i < count; i++)); do
  name=$(mutation name "$i")
  file=$(mutation file "$i")
  cp "$file" "$file.unchanged"
  mutation apply "$i"
  if ! build; then
    result="DOES NOT BUILD (fix the change)"
    missed=$((missed + 1))
  elif fast_tests; then
    result="NOT CAUGHT"
    missed=$((missed + 1))
  else
    caught=$(sed -n '/tests FAILED/,$ s/^[[:space:]]*[0-9]* - \([^ ]*\).*/\1/p' ctest.log)
    result="caught by $(echo "$caught" | paste -sd ' ')"
  fi
  mv "$file.unchanged" "$file" && touch "$file"  # newer than the changed build
  printf '%-70s %s\n' "$name ($file)" "$result"
done
build >/dev/null || true
echo "mutants: $((count - missed)) of $count changes caught"
[ "$missed" -eq 0 ]
